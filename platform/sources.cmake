# The machine's sources (pc/, dos/, outside/, files/) by what they need of the
# host, for every build that makes the machine: the native one and a web
# page's, which leaves out the parts on libvterm, libpng and GraphicsMagick
# and has stand-ins of its own for them. process/ and the hosts are not among
# them.
set(ZUMBRIX_PLATFORM_DIR ${CMAKE_CURRENT_LIST_DIR})
# The user's shell on its terminal (libvterm, a pseudo-terminal).
set(ZUMBRIX_USER_SHELL_SOURCES ${ZUMBRIX_PLATFORM_DIR}/outside/user_shell.cpp
    ${ZUMBRIX_PLATFORM_DIR}/outside/terminal.cpp)
# PNG files (libpng).
set(ZUMBRIX_PNG_SOURCES ${ZUMBRIX_PLATFORM_DIR}/files/png.cpp)
# Images of every kind read (GraphicsMagick), for zumbrix-convert alone.
set(ZUMBRIX_IMAGE_SOURCES ${ZUMBRIX_PLATFORM_DIR}/files/image_file.cpp)
# The rest: the C++ library and POSIX alone.
file(GLOB ZUMBRIX_MACHINE_SOURCES CONFIGURE_DEPENDS ${ZUMBRIX_PLATFORM_DIR}/pc/*.cpp
     ${ZUMBRIX_PLATFORM_DIR}/dos/*.cpp ${ZUMBRIX_PLATFORM_DIR}/outside/*.cpp
     ${ZUMBRIX_PLATFORM_DIR}/files/*.cpp)
list(REMOVE_ITEM ZUMBRIX_MACHINE_SOURCES ${ZUMBRIX_USER_SHELL_SOURCES} ${ZUMBRIX_PNG_SOURCES}
     ${ZUMBRIX_IMAGE_SOURCES})
