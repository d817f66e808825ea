// What the display's window manager does for the window. On X11 a display
// may run without one (a bare X server, a kiosk): whatever a window manager
// would do there, such as full screen, the window must do itself.
#pragma once

#include <SDL.h>

namespace zumbrix::platform::window {

// Whether putting `window` into full screen is the window manager's to do:
// on X11, when a window manager runs that says it does full screen (it names
// its check window on the root window and lists _NET_WM_STATE_FULLSCREEN
// among what it supports); on every other display system, always.
bool ManagerDoesFullScreen(SDL_Window* window);

}  // namespace zumbrix::platform::window
