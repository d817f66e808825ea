#include "platform/window/display.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "platform/pc/glyphs.h"
#include "platform/window/window_manager.h"

namespace zumbrix::platform::window {

namespace {

constexpr double kDefaultRefreshHz = 60.0;

// A notice's band in glyph pixels: the text's 8 x 8 cells inside a frame
// one pixel wide, with room around the text; bands stand this many pixels
// apart and above the picture's bottom edge.
constexpr int kGlyphSize = 8;
constexpr int kBandFrame = 1, kBandSideRoom = 7, kBandRoom = 2;
constexpr int kBandHeight = kGlyphSize + 2 * (kBandFrame + kBandRoom);
constexpr int kBandGap = 2, kBandMargin = 6;
constexpr Rgb kBandColour = 0x000000, kBandInk = 0xFFFFFF;
// A glyph pixel is a square of window pixels, one on a side for every 240
// rows of the picture's height (two in the least window), at least one.
constexpr int kLeastNoticeDot = 1, kPictureRowsPerNoticeDot = 240;

int BandWidth(std::size_t characters) {
  return static_cast<int>(characters) * kGlyphSize + 2 * (kBandFrame + kBandSideRoom);
}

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
  SDL_SetWindowMinimumSize(display->window_.get(), kLeastWindowWidth, kLeastWindowHeight);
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
  DrawNotices(rect);
  SDL_RenderPresent(renderer);
}

void Display::SetNotices(const std::vector<std::string>& notices) {
  repaint_ = true;
  notices_.reset();
  noticeWidths_.clear();
  if (notices.empty()) return;
  int width = 0;
  for (const std::string& text : notices) {
    noticeWidths_.push_back(BandWidth(text.size()));
    width = std::max(width, noticeWidths_.back());
  }
  const int height = kBandHeight * static_cast<int>(notices.size());
  std::vector<Rgb> pixels(static_cast<std::size_t>(width) * height, kBandColour);
  const auto& rom = CharacterRom();
  for (std::size_t n = 0; n < notices.size(); ++n) {
    const int top = static_cast<int>(n) * kBandHeight, bandWidth = noticeWidths_[n];
    const auto at = [&](int x, int y) -> Rgb& {
      return pixels[static_cast<std::size_t>(top + y) * width + x];
    };
    for (int x = 0; x < bandWidth; ++x) at(x, 0) = at(x, kBandHeight - 1) = kBandInk;
    for (int y = 0; y < kBandHeight; ++y) at(0, y) = at(bandWidth - 1, y) = kBandInk;
    for (std::size_t c = 0; c < notices[n].size(); ++c) {
      const Glyph& glyph = rom[static_cast<unsigned char>(notices[n][c])];
      const int left = kBandFrame + kBandSideRoom + static_cast<int>(c) * kGlyphSize;
      for (int y = 0; y < kGlyphSize; ++y)
        for (int x = 0; x < kGlyphSize; ++x)
          if (glyph[y] & (0x80 >> x)) at(left + x, kBandFrame + kBandRoom + y) = kBandInk;
    }
  }
  notices_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB888,
                                   SDL_TEXTUREACCESS_STATIC, width, height));
  if (notices_)
    SDL_UpdateTexture(notices_.get(), nullptr, pixels.data(),
                      width * static_cast<int>(sizeof(Rgb)));
}

void Display::DrawNotices(const SDL_Rect& picture) {
  if (!notices_) return;
  const int widest = *std::max_element(noticeWidths_.begin(), noticeWidths_.end());
  // As large as the picture's size gives, as long as the widest fits across.
  const int dot =
      std::max(kLeastNoticeDot, std::min(picture.h / kPictureRowsPerNoticeDot, picture.w / widest));
  const int count = static_cast<int>(noticeWidths_.size());
  int bottom = picture.y + picture.h - kBandMargin * dot;
  for (int n = count - 1; n >= 0; --n) {
    const SDL_Rect from{0, n * kBandHeight, noticeWidths_[n], kBandHeight};
    const SDL_Rect to{picture.x + (picture.w - noticeWidths_[n] * dot) / 2,
                      bottom - kBandHeight * dot, noticeWidths_[n] * dot, kBandHeight * dot};
    SDL_RenderCopy(renderer_.get(), notices_.get(), &from, &to);
    bottom = to.y - kBandGap * dot;
  }
}

bool Display::FullScreen() const {
  return covering_ || (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

bool Display::ToggleFullScreen() {
  SDL_Window* window = window_.get();
  repaint_ = true;
  if (covering_) {
    covering_ = false;
    SDL_SetWindowSize(window, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window, windowed_.x, windowed_.y);
    return true;
  }
  if (FullScreen()) return SDL_SetWindowFullscreen(window, 0) == 0;
  if (ManagerDoesFullScreen(window))
    return SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
  // No window manager to ask: the window covers its display itself. (Asked
  // for full screen, SDL would take the window to be as large as the display
  // while it stays as it was, and draw for a size it does not have.)
  SDL_Rect bounds{};
  const int index = SDL_GetWindowDisplayIndex(window);
  if (index < 0 || SDL_GetDisplayBounds(index, &bounds) != 0) return false;
  SDL_GetWindowPosition(window, &windowed_.x, &windowed_.y);
  SDL_GetWindowSize(window, &windowed_.w, &windowed_.h);
  covering_ = true;
  SDL_SetWindowPosition(window, bounds.x, bounds.y);
  SDL_SetWindowSize(window, bounds.w, bounds.h);
  SDL_RaiseWindow(window);
  return true;
}

void Display::SizeChanged(int width, int height) {
  repaint_ = true;
  if (FullScreen() || (width >= kLeastWindowWidth && height >= kLeastWindowHeight)) return;
  SDL_SetWindowSize(window_.get(), std::max(width, kLeastWindowWidth),
                    std::max(height, kLeastWindowHeight));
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
