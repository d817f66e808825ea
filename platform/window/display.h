// The window the screen is shown in: the adapter's 640 x 200 picture drawn at
// the 4:3 shape of the monitor it was made for (each pixel 1 wide by 2.4
// tall), scaled with sharp edges, with black bars where the window's shape
// differs.
#pragma once

#include <SDL.h>

#include <memory>
#include <span>
#include <string>

#include "platform/pc/render.h"

namespace zumbrix::platform::window {

// Where the picture goes in an output of `width` x `height` pixels: the
// largest 4:3 rectangle, centred.
SDL_Rect PictureRect(int width, int height);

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
  // Draws the picture shown last again.
  void Repaint();
  void ToggleFullScreen();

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

  // The renderer goes before its window, the texture before its renderer.
  std::unique_ptr<SDL_Window, WindowDeleter> window_;
  std::unique_ptr<SDL_Renderer, RendererDeleter> renderer_;
  std::unique_ptr<SDL_Texture, TextureDeleter> texture_;
  bool repaint_ = true;
};

}  // namespace zumbrix::platform::window
