// The screen and device services the program is written against. Every
// routine of the program reaches the display, keyboard, speaker, disk,
// printer and command interpreter only through these.
//
// Numbers arrive as reals where the program holds reals; each is rounded to
// the nearest integer, ties to the even one, where an integer is wanted, and a
// value outside -32768..32767 raises failure 6. Text rows and columns count
// from 1. An argument that may be left out is a std::optional.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "services/failure.h"

namespace zumbrix::platform {
class Machine;
}

namespace zumbrix::services {

using Opt = std::optional<double>;

struct Point {
  double x;
  double y;
};

// What DrawLine draws between its two points.
enum class LineKind { kLine = 0, kBox = 1, kFilledBox = 2 };

// PutBlock actions.
enum BlockAction { kOr = 0, kAnd = 1, kInvert = 2, kCopy = 3, kXor = 4 };

// A bit-image block: 16-bit elements, low byte first (width, height, rows).
using BlockSpan = std::span<std::int16_t>;
using ConstBlockSpan = std::span<const std::int16_t>;

// A bit-image block of N elements as the program declares it. A full-screen
// one holds 8112 (640 x 200 needs 8002). Its rows, from the third element on,
// start on a 64-byte boundary, a cache line: the block moves read and write
// whole rows fastest there.
template <std::size_t N>
class alignas(64) Block {
 public:
  using value_type = std::int16_t;
  std::int16_t* data() { return elements_.data(); }
  const std::int16_t* data() const { return elements_.data(); }
  static constexpr std::size_t size() { return N; }
  std::int16_t& operator[](std::size_t i) { return elements_[i]; }
  const std::int16_t& operator[](std::size_t i) const { return elements_[i]; }
  auto begin() { return elements_.begin(); }
  auto end() { return elements_.end(); }
  auto begin() const { return elements_.begin(); }
  auto end() const { return elements_.end(); }
  void fill(std::int16_t value) { elements_.fill(value); }
  bool operator==(const Block& other) const { return elements_ == other.elements_; }

 private:
  static constexpr std::size_t kLead = 64 / sizeof(std::int16_t) - 2;
  std::array<std::int16_t, kLead> lead_{};
  std::array<std::int16_t, N> elements_{};
};
using FullScreenBlock = Block<8112>;

// The graphics screen: pixels (0, 0) to (kLastX, kLastY).
inline constexpr int kScreenWidth = 640, kScreenHeight = 200;
inline constexpr int kLastX = kScreenWidth - 1, kLastY = kScreenHeight - 1;

// The clip rectangle of the graphics screen, corners included.
struct Viewport {
  int x1 = 0, y1 = 0, x2 = kLastX, y2 = kLastY;
};

class Services {
 public:
  explicit Services(platform::Machine& machine);

  // Display and text screen.
  void SetScreenMode(double mode, Opt colourSwitch = std::nullopt);
  void ClearScreen(Opt which = std::nullopt);
  void SetTextColour(Opt foreground, Opt background = std::nullopt, Opt border = std::nullopt);
  void MoveCursor(Opt row, Opt column = std::nullopt, Opt visible = std::nullopt,
                  Opt firstLine = std::nullopt, Opt lastLine = std::nullopt);
  void PrintText(std::string_view text);
  void PrintLine(std::string_view text);
  void TabTo(double column);
  void PrintNumber(double value, std::string_view format = {});
  int ReadScreenChar(double row, double column);
  // The screen as it is now is one the person is meant to see before the
  // next, however quickly the program goes on: the host keeps it in sight
  // for a moment (a headless run goes on at once).
  void ShowForAMoment();

  // Keyboard.
  std::string PollKey();
  std::string WaitKey();
  void FlushKeyboard();
  std::string ReadLine(std::string_view prompt, bool questionMark);

  // Speaker.
  void Sound(double frequency, double duration);
  void Beep();

  // Failures.
  void SetErrorHandler(std::function<void()> handler);
  const std::function<void()>& ErrorHandler() const { return handler_; }
  // Traces and throws failure `number`.
  [[noreturn]] void Fail(int number);

  // Graphics screen.
  void SetForegroundColour(double colour);
  void SetViewport(Point corner1, Point corner2);
  void SetPixel(Point p, Opt colour = std::nullopt);
  void DrawLine(Point p1, Point p2, Opt colour = std::nullopt, Opt style = std::nullopt,
                LineKind kind = LineKind::kLine);
  void DrawCircle(Point centre, double radius, Opt colour = std::nullopt,
                  Opt aspect = std::nullopt);
  void PatternFill(Point seed, std::string_view pattern, double borderColour);
  int ReadPixel(Point p);
  void GetBlock(Point p1, Point p2, BlockSpan array);
  void PutBlock(Point topLeft, ConstBlockSpan array, double action);

  // Files, printer, command interpreter.
  // True when the named file can be opened for reading; never fails.
  bool FileExists(std::string_view name);
  void SaveScreenImage(std::string_view name, double offset, double length);
  void LoadScreenImage(std::string_view name);
  void RunCommand(std::string_view commandLine);
  void PrinterNewLine();
  void PrintScreen();

  // Random numbers.
  double Random();
  void SeedRandom(double seed);
  double TimeOfDay();  // The time of day: seconds since midnight by the host's clock (clock.cpp).
  // Whether a cursor that blinks is in its shown half now, at the adapter's
  // cursor rate (the host's clock; one fixed half headless).
  bool CursorBlinkShown();

  // Program control. ResetProgram clears the program's state through the hook
  // the program registered; the other two unwind to the program's top.
  void SetResetHook(std::function<void()> hook) { resetHook_ = std::move(hook); }
  void ResetProgram();
  [[noreturn]] void RestartProgram();
  // Ends the program with exit code `code`: 0 when a person leaves, 1 for a
  // start-up that cannot go on (a script or a desktop then sees it failed).
  [[noreturn]] void EndProgram(int code = 0);

  // The limit PatternFill keeps its pending runs within (failure 7 past it).
  void SetFillStoreLimit(std::size_t runs) { fillStoreLimit_ = runs; }

  // Rounds to the nearest integer, ties to even; failure 6 outside 16 bits.
  int Integer(double value);

 private:
  void RequireGraphics();
  void PutChar(unsigned char code);
  void NewLine();
  void ScrollTextViewport();
  void RealModeSwitch(int mode, int columns);
  void ClearGraphicsScreen();
  std::string EditLine();
  void ShowInputCursor(bool on);

  platform::Machine& machine_;
  std::function<void()> handler_;
  std::function<void()> resetHook_;
  std::uint8_t attribute_ = 0x07;
  Viewport viewport_;
  bool viewportSet_ = false;
  std::optional<char> heldScanCode_;
  int scrollCount_ = 0;  // lets ReadLine follow its line when the screen scrolls
  std::uint32_t randomState_ = 0x50000;
  std::size_t fillStoreLimit_ = 1u << 20;
};

}  // namespace zumbrix::services
