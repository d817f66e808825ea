#include "platform/window/window_manager.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <optional>
#include <vector>

namespace zumbrix::platform::window {

namespace {

// A window manager that has gone may leave its check window's id behind:
// asking about a window that no longer exists must not end the program (the
// default handler of X errors does).
int IgnoreError(Display*, XErrorEvent*) {
  return 0;
}

class ErrorsIgnored {
 public:
  explicit ErrorsIgnored(Display* display) : display_(display) {
    XSync(display_, False);
    old_ = XSetErrorHandler(&IgnoreError);
  }
  ~ErrorsIgnored() {
    XSync(display_, False);
    XSetErrorHandler(old_);
  }
  ErrorsIgnored(const ErrorsIgnored&) = delete;
  ErrorsIgnored& operator=(const ErrorsIgnored&) = delete;

 private:
  Display* display_;
  int (*old_)(Display*, XErrorEvent*);
};

// The 32-bit items of a property of `type`, or nothing when it is not set.
std::optional<std::vector<unsigned long>> Property(Display* display, ::Window of, Atom name,
                                                   Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  constexpr long kMostItems = 4096;
  if (XGetWindowProperty(display, of, name, 0, kMostItems, False, type, &actualType, &format,
                         &count, &left, &data) != Success) {
    return std::nullopt;
  }
  std::optional<std::vector<unsigned long>> items;
  if (data && actualType == type && format == 32) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    items.emplace(values, values + count);
  }
  if (data) XFree(data);
  return items;
}

bool ManagerOnX11DoesFullScreen(Display* display) {
  // Atoms no client has named yet: no window manager of this kind ever ran.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  const Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
  const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
  if (check == None || supported == None || fullScreen == None) return false;
  const ErrorsIgnored ignored(display);
  const ::Window root = DefaultRootWindow(display);
  const auto named = Property(display, root, check, XA_WINDOW);
  if (!named || named->size() != 1) return false;
  // The check window names itself while its manager runs.
  const auto self = Property(display, static_cast<::Window>(named->front()), check, XA_WINDOW);
  if (!self || *self != *named) return false;
  const auto atoms = Property(display, root, supported, XA_ATOM);
  if (!atoms) return false;
  for (const unsigned long atom : *atoms)
    if (atom == fullScreen) return true;
  return false;
}

}  // namespace

bool ManagerDoesFullScreen(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  return ManagerOnX11DoesFullScreen(info.info.x11.display);
}

}  // namespace zumbrix::platform::window
