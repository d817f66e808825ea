# The machine's sources (pc/, dos/, outside/, files/) by what they need of the
# host, for every build that makes the machine: the native one and a web
# page's, which leaves out the parts on libvterm, libpng and GraphicsMagick
# and has stand-ins of its own for them. process/ and the hosts are not among
# them.
set(ZUMBRIX_PLATFORM_DIR ${CMAKE_CURRENT_LIST_DIR})
# The user's shell on its terminal (a pseudo-terminal, child processes): the
# editor's side.
set(ZUMBRIX_USER_SHELL_SOURCES ${ZUMBRIX_PLATFORM_DIR}/outside/user_shell.cpp
    ${ZUMBRIX_PLATFORM_DIR}/outside/terminal_process.cpp
    ${ZUMBRIX_PLATFORM_DIR}/outside/terminal_screen.cpp
    ${ZUMBRIX_PLATFORM_DIR}/outside/session_processes.cpp)
# The terminal itself (libvterm), which runs in a process of its own, the
# program zumbrix-terminal (its main the last source here); never in the
# machine.
set(ZUMBRIX_TERMINAL_SOURCES ${ZUMBRIX_PLATFORM_DIR}/outside/terminal.cpp
    ${ZUMBRIX_PLATFORM_DIR}/outside/sequence_cleaner.cpp
    ${ZUMBRIX_PLATFORM_DIR}/outside/terminal_service.cpp)
set(ZUMBRIX_TERMINAL_PROGRAM_SOURCE ${ZUMBRIX_PLATFORM_DIR}/outside/terminal_program.cpp)
# PNG files (libpng).
set(ZUMBRIX_PNG_SOURCES ${ZUMBRIX_PLATFORM_DIR}/files/png.cpp)
# Images of every kind read (GraphicsMagick), for zumbrix-convert alone.
set(ZUMBRIX_IMAGE_SOURCES ${ZUMBRIX_PLATFORM_DIR}/files/image_file.cpp)
# The rest: the C++ library and POSIX alone.
file(GLOB ZUMBRIX_MACHINE_SOURCES CONFIGURE_DEPENDS ${ZUMBRIX_PLATFORM_DIR}/pc/*.cpp
     ${ZUMBRIX_PLATFORM_DIR}/dos/*.cpp ${ZUMBRIX_PLATFORM_DIR}/outside/*.cpp
     ${ZUMBRIX_PLATFORM_DIR}/files/*.cpp)
list(REMOVE_ITEM ZUMBRIX_MACHINE_SOURCES ${ZUMBRIX_USER_SHELL_SOURCES} ${ZUMBRIX_TERMINAL_SOURCES}
     ${ZUMBRIX_TERMINAL_PROGRAM_SOURCE} ${ZUMBRIX_PNG_SOURCES} ${ZUMBRIX_IMAGE_SOURCES})
