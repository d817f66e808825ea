# The character ROM: psf2glyphs converts a packaged 8 x 8 console font (Debian's
# console-setup-linux) into the C++ source of zumbrix_glyph_rom.
find_package(ZLIB REQUIRED)

set(ZUMBRIX_CONSOLE_FONT /usr/share/consolefonts/Uni2-VGA8.psf.gz
    CACHE FILEPATH "8 x 8 PSF console font with a Unicode table, source of the character ROM")
if(NOT EXISTS ${ZUMBRIX_CONSOLE_FONT})
  message(FATAL_ERROR "Console font ${ZUMBRIX_CONSOLE_FONT} not found "
                      "(install console-setup-linux or set ZUMBRIX_CONSOLE_FONT)")
endif()

add_executable(psf2glyphs ${CMAKE_CURRENT_LIST_DIR}/psf2glyphs.cpp
               ${CMAKE_SOURCE_DIR}/platform/pc/cp437.cpp)
target_include_directories(psf2glyphs PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(psf2glyphs PRIVATE ZLIB::ZLIB)

add_custom_command(
  OUTPUT ${ZUMBRIX_GENERATED}/glyph_rom.cpp
  COMMAND psf2glyphs ${ZUMBRIX_CONSOLE_FONT} ${ZUMBRIX_GENERATED}/glyph_rom.cpp
  DEPENDS psf2glyphs ${ZUMBRIX_CONSOLE_FONT}
  COMMENT "Converting ${ZUMBRIX_CONSOLE_FONT} into the character ROM"
  VERBATIM)

add_library(zumbrix_glyph_rom STATIC ${ZUMBRIX_GENERATED}/glyph_rom.cpp)
target_include_directories(zumbrix_glyph_rom PUBLIC ${CMAKE_SOURCE_DIR})
