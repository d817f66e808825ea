// The window the screen is shown in: the adapter's 640 x 200 picture drawn at
// the 4:3 shape of the monitor it was made for (each pixel 1 wide by 2.4
// tall), scaled with sharp edges, with black bars where the window's shape
// differs.
#pragma once

#include <SDL.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/pc/render.h"

namespace zumbrix::platform::window {

// Where the picture goes in an output of `width` x `height` pixels: the
// largest 4:3 rectangle, centred.
SDL_Rect PictureRect(int width, int height);

// The smallest the window may be made: the picture at one output pixel a
// pixel across.
inline constexpr int kLeastWindowWidth = kScreenWidth, kLeastWindowHeight = kShownHeight;

class Display {
  struct Key {
    explicit Key() = default;
  };

 public:
  // A window of `scale` x 640 by `scale` x 480; nullptr, with SDL's reason in
  // `error`, when none can be made (no display).
  static std::unique_ptr<Display> Open(int scale, std::string& error,
                                       const std::string& title = "Zumbrix");
  explicit Display(Key) {}

  // Shows a new 640 x 200 picture.
  void Show(std::span<const Rgb> pixels);
  // The window was uncovered, resized or changed to or from full screen: the
  // picture must be drawn again.
  void NeedRepaint() { repaint_ = true; }
  bool NeedsRepaint() const { return repaint_; }
  // Draws the picture shown last again, with the notices over it.
  void Repaint();

  // The notices drawn over the picture from now on, oldest first: each a
  // band of the character ROM's glyphs, light on dark in a light frame,
  // centred near the picture's bottom and scaled with it.
  void SetNotices(const std::vector<std::string>& notices);

  // Full screen and back. Where a window manager does full screen, it is
  // asked to; on an X display without one, the window itself is made to
  // cover the display, and put back where it was. False, with the window as
  // it was, when the display cannot do it.
  bool ToggleFullScreen();
  bool FullScreen() const;
  // The window's size changed to `width` x `height`: a size below the least
  // is put back up to it (a window manager keeps to the least size itself,
  // an X display without one does not).
  void SizeChanged(int width, int height);

  // The display's refresh interval.
  double FrameMs() const;
  Uint32 WindowId() const { return SDL_GetWindowID(window_.get()); }

 private:
  struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
  };
  struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
  };
  struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
  };

  void DrawNotices(const SDL_Rect& picture);

  // The renderer goes before its window, the textures before their renderer.
  std::unique_ptr<SDL_Window, WindowDeleter> window_;
  std::unique_ptr<SDL_Renderer, RendererDeleter> renderer_;
  std::unique_ptr<SDL_Texture, TextureDeleter> texture_;
  // The notices' bands, one under the other, each as wide as its text needs.
  std::unique_ptr<SDL_Texture, TextureDeleter> notices_;
  std::vector<int> noticeWidths_;
  bool repaint_ = true;
  // Full screen done by the window itself (no window manager): where it
  // was before.
  bool covering_ = false;
  SDL_Rect windowed_{};
};

}  // namespace zumbrix::platform::window
