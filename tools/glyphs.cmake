# Placeholder until the font converter lands: defines zumbrix_glyph_rom.
file(WRITE ${ZUMBRIX_GENERATED}/glyph_rom_placeholder.cpp "")
add_library(zumbrix_glyph_rom STATIC ${ZUMBRIX_GENERATED}/glyph_rom_placeholder.cpp)
