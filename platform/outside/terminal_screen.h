// The terminal's screen as the adapter shows it (each cell's character of code
// page 437 and its attribute byte, the cursor), drawn on the adapter's screen;
// and the messages that carry it, with the bytes for the program, between the
// editor and the terminal's own process (terminal_process.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/adapter.h"

namespace zumbrix::platform {

struct TerminalScreen {
  int rows = 0;
  int columns = 0;
  std::vector<std::uint8_t> cells;  // row by row: character, attribute
  int cursorRow = 0;                // from 0
  int cursorColumn = 0;
  bool cursorVisible = true;
  // Asked for by the program: a block (true) or an underline; else the
  // cursor keeps the shape the screen had.
  std::optional<bool> blockCursor;

  bool operator==(const TerminalScreen&) const = default;
};

// Shows the cells on the screen: on the text screen the characters with their
// attributes, on a graphics screen the glyphs alone; the text position and the
// cursor follow the terminal's.
void DrawTerminalScreen(const TerminalScreen& screen, Adapter& adapter);

// The editor's requests, one message each.
enum class TerminalRequest : char {
  kOutput = 'o',  // what the program wrote
  kKey = 'k',     // a key string of the keyboard buffer
};

// The largest screen a message carries, and the most bytes of a request.
inline constexpr int kMostTerminalRows = 25;
inline constexpr int kMostTerminalColumns = 80;
inline constexpr std::size_t kMostRequestBytes = 4096;
// The most bytes for the program one answer carries; answers past them are
// dropped whole.
inline constexpr std::size_t kMostAnswerBytes = 4096;

std::string EncodeRequest(TerminalRequest kind, std::string_view bytes);
// Empty when the message is no request.
std::optional<std::pair<TerminalRequest, std::string_view>> DecodeRequest(std::string_view message);

// The terminal's answer to a request (and its first message, unasked).
struct TerminalReply {
  std::string forProgram;  // bytes the program reads: keys, answers to its questions
  int bells = 0;
  std::optional<TerminalScreen> screen;  // when it changed

  bool operator==(const TerminalReply&) const = default;
};

std::string EncodeReply(const TerminalReply& reply);
// Empty when the message is no reply.
std::optional<TerminalReply> DecodeReply(std::string_view message);

// The largest message either way.
inline constexpr std::size_t kMostMessageBytes =
    16 + kMostAnswerBytes + 2 * kMostTerminalRows * kMostTerminalColumns;

}  // namespace zumbrix::platform
