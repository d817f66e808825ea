# Asyncify instruments every function that might be on the stack when the
# program gives the browser its turn (a keyboard read or a tone's wait in the
# web host), and takes any indirect call for one that might: so nearly all of
# the program is instrumented, which slows it. The functions listed in
# asyncify-remove.txt never reach the host's waits (the graphics and their
# failures, the renderer, the key script's reader, the C and C++ libraries'
# own) and are left as they are: the page's checkpoint tests fail if one does.
option(ZUMBRIX_ASYNCIFY_REMOVE "Leave the functions of asyncify-remove.txt uninstrumented" ON)
set(ZUMBRIX_ASYNCIFY_LISTS)
if(ZUMBRIX_ASYNCIFY_REMOVE)
  set(ZUMBRIX_ASYNCIFY_LISTS "-sASYNCIFY_REMOVE=@${CMAKE_CURRENT_LIST_DIR}/asyncify-remove.txt")
  set_property(TARGET zumbrix APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/asyncify-remove.txt)
endif()
