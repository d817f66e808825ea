#include "platform/window/display.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace zumbrix::platform::window {

namespace {

constexpr double kDefaultRefreshHz = 60.0;

// Whether the renderer is OpenGL done by the processor (no graphics card, as
// under a virtual X server or in many virtual machines).
bool RunsOnTheProcessor(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int kGlRenderer = 0x1F01;
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return false;
  const auto* name = reinterpret_cast<const char*>(getString(kGlRenderer));
  if (!name) return false;
  const std::string_view gl(name);
  return gl.find("llvmpipe") != gl.npos || gl.find("softpipe") != gl.npos ||
         gl.find("swrast") != gl.npos || gl.find("Software") != gl.npos;
}

// Whether the machine may have a graphics card the window system can draw
// with: a render or card node of the kernel's direct rendering, or NVIDIA's
// own device, that this process may open. Without one, OpenGL could only run
// on the processor.
bool MayHaveGraphicsCard() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    const std::string name = entry.path().filename().string();
    if ((name.starts_with("renderD") || name.starts_with("card")) &&
        access(entry.path().c_str(), R_OK | W_OK) == 0)
      return true;
  }
  return access("/dev/nvidiactl", R_OK | W_OK) == 0;
}

// SDL's own drawing straight into the window: for one small picture a
// fraction of what OpenGL on the processor costs, in time, memory and
// threads (which, once started, stay for the whole run).
SDL_Renderer* SoftwareRenderer(SDL_Window* window) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

}  // namespace

SDL_Rect PictureRect(int width, int height) {
  SDL_Rect rect{0, 0, width, height};
  if (width * 3 > height * 4) {
    rect.w = static_cast<int>(std::lround(height * 4.0 / 3.0));
  } else {
    rect.h = static_cast<int>(std::lround(width * 3.0 / 4.0));
  }
  rect.x = (width - rect.w) / 2;
  rect.y = (height - rect.h) / 2;
  return rect;
}

std::unique_ptr<Display> Display::Open(int scale, std::string& error, const std::string& title) {
  auto display = std::make_unique<Display>(Key{});
  // Each screen pixel becomes a sharp-edged block.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  display->window_.reset(SDL_CreateWindow(
      title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, scale * kScreenWidth,
      scale * kShownHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!display->window_) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(display->window_.get(), kScreenWidth / 2, kShownHeight / 2);
  // No vsync: the host paces frames itself, so presenting never holds the
  // program up (a covered or minimised window may not get vblanks at all).
  // A renderer the person asked for by SDL_RENDER_DRIVER is theirs.
  SDL_Window* window = display->window_.get();
  const bool chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  if (!chosen && !MayHaveGraphicsCard()) {
    display->renderer_.reset(SoftwareRenderer(window));
  } else {
    // Should OpenGL turn out to run on the processor after all (a virtual or
    // remote X server), its rasteriser gets one thread, not one a core.
    if (!chosen) setenv("LP_NUM_THREADS", "1", 0);
    display->renderer_.reset(SDL_CreateRenderer(window, -1, 0));
    if (display->renderer_ && !chosen && RunsOnTheProcessor(display->renderer_.get())) {
      display->renderer_.reset();
      display->renderer_.reset(SoftwareRenderer(window));
    }
  }
  if (!display->renderer_) {
    error = SDL_GetError();
    return nullptr;
  }
  display->texture_.reset(SDL_CreateTexture(display->renderer_.get(), SDL_PIXELFORMAT_RGB888,
                                            SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                                            kScreenHeight));
  if (!display->texture_) {
    error = SDL_GetError();
    return nullptr;
  }
  return display;
}

void Display::Show(std::span<const Rgb> pixels) {
  SDL_UpdateTexture(texture_.get(), nullptr, pixels.data(),
                    kScreenWidth * static_cast<int>(sizeof(Rgb)));
  Repaint();
}

void Display::Repaint() {
  repaint_ = false;
  SDL_Renderer* renderer = renderer_.get();
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer, &width, &height);
  const SDL_Rect rect = PictureRect(width, height);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture_.get(), nullptr, &rect);
  SDL_RenderPresent(renderer);
}

void Display::ToggleFullScreen() {
  SDL_Window* window = window_.get();
  const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  repaint_ = true;
}

double Display::FrameMs() const {
  SDL_DisplayMode mode{};
  const int index = SDL_GetWindowDisplayIndex(window_.get());
  double hz = kDefaultRefreshHz;
  if (index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0 && mode.refresh_rate > 0)
    hz = mode.refresh_rate;
  return 1000.0 / hz;
}

}  // namespace zumbrix::platform::window
