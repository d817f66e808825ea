/*
 * Draws a terminal's screen into the adapter and packs requests and replies into single messages.
 * A request is a kind byte and its bytes; a reply is a fixed head, the bytes for the program and,
 * if flagged, a screen. Each encoder and its decoder share one layout and must change together.
 * DecodeReply refuses a screen whose cell count does not match its rows and columns, a match
 * DrawTerminalScreen relies on, as it indexes the cells without checking.
 */
#include "platform/outside/terminal_screen.h"

#include <algorithm>

#include "platform/pc/text_cells.h"

namespace zumbrix::platform {

namespace {

// A reply: 'r', the bells and the length of the bytes for the program (two
// bytes each, low first), whether a screen follows; the bytes for the program;
// then the screen: rows, columns, the cursor's row and column, its flags, and
// the cells.
constexpr char kReplyMark = 'r';
// Mark 1, bells 2, length 2, screen flag 1.
constexpr std::size_t kReplyHead = 6;
constexpr std::size_t kScreenHead = 5;
// Separate bits, 7 together, which is the highest flags value DecodeReply accepts.
constexpr std::uint8_t kCursorVisible = 1, kCursorShapeAsked = 2, kCursorBlock = 4;

// 300 is 0x012C and goes out as 2C 01. Bits above the sixteenth are lost, so callers limit the
// value first.
void PutTwo(std::string& out, std::size_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

// The casts keep bytes from 0x80 up from turning negative. The caller must know that at + 1 is
// within the message.
std::size_t Two(std::string_view in, std::size_t at) {
  return static_cast<unsigned char>(in[at]) | static_cast<unsigned char>(in[at + 1]) << 8;
}

}  // namespace

// Only the part common to both screens is drawn; what lies beyond the terminal's rows and columns
// stays as it was.
void DrawTerminalScreen(const TerminalScreen& screen, Adapter& adapter) {
  const int columns = TextColumns(adapter);
  for (int row = 0; row < screen.rows && row < kTextRows; ++row) {
    for (int column = 0; column < screen.columns && column < columns; ++column) {
      // Cells are counted by the terminal's width, adapter memory by its own: row 1, column 2 of
      // an 80-column terminal is cell byte 164, but byte 84 on a 40-column adapter.
      const std::size_t cell = 2 * (static_cast<std::size_t>(row) * screen.columns + column);
      const std::uint8_t ch = screen.cells[cell];
      if (adapter.mode == 0) {
        const int at = (row * columns + column) * 2;
        adapter.memory[at] = ch;
        adapter.memory[at + 1] = screen.cells[cell + 1];
      } else {
        DrawGlyphCell(adapter, row + 1, column + 1, ch, 3);
      }
    }
  }
  // The adapter counts rows and columns from 1, the terminal from 0.
  adapter.row = screen.cursorRow + 1;
  adapter.column = screen.cursorColumn + 1;
  adapter.cursorVisible = screen.cursorVisible;
  if (screen.blockCursor) {
    adapter.cursorFirst = *screen.blockCursor ? 0 : 6;
    adapter.cursorLast = 7;
  }
}

// Bytes past kMostRequestBytes are cut off without notice, so longer output must be split by the
// caller.
std::string EncodeRequest(TerminalRequest kind, std::string_view bytes) {
  std::string message(1, static_cast<char>(kind));
  message += bytes.substr(0, kMostRequestBytes);
  return message;
}

std::optional<std::pair<TerminalRequest, std::string_view>> DecodeRequest(
    std::string_view message) {
  if (message.empty() || message.size() > 1 + kMostRequestBytes) return std::nullopt;
  const auto kind = static_cast<TerminalRequest>(message[0]);
  if (kind != TerminalRequest::kOutput && kind != TerminalRequest::kKey) return std::nullopt;
  // The view points into the message and is valid only as long as the message's buffer.
  return std::pair{kind, message.substr(1)};
}

std::string EncodeReply(const TerminalReply& reply) {
  const std::string_view forProgram =
      std::string_view(reply.forProgram).substr(0, kMostAnswerBytes);
  std::string message(1, kReplyMark);
  // Held to 65535 so that a large count does not wrap in its two bytes.
  PutTwo(message, static_cast<std::size_t>(std::clamp(reply.bells, 0, 0xFFFF)));
  PutTwo(message, forProgram.size());
  message += static_cast<char>(reply.screen ? 1 : 0);
  message += forProgram;
  if (const auto& screen = reply.screen) {
    message += static_cast<char>(screen->rows);
    message += static_cast<char>(screen->columns);
    message += static_cast<char>(screen->cursorRow);
    message += static_cast<char>(screen->cursorColumn);
    // A visible underline is 1 + 2 = 3, a visible block 7; without a wish only the first bit can
    // be set.
    message += static_cast<char>((screen->cursorVisible ? kCursorVisible : 0) |
                                 (screen->blockCursor ? kCursorShapeAsked : 0) |
                                 (screen->blockCursor.value_or(false) ? kCursorBlock : 0));
    message.append(screen->cells.begin(), screen->cells.end());
  }
  return message;
}

std::optional<TerminalReply> DecodeReply(std::string_view message) {
  if (message.size() < kReplyHead || message[0] != kReplyMark) return std::nullopt;
  TerminalReply reply;
  reply.bells = static_cast<int>(Two(message, 1));
  const std::size_t answer = Two(message, 3);
  const char hasScreen = message[5];
  // The length is checked against the message before anything is cut out by it, so the substr
  // calls below stay in range.
  if (answer > kMostAnswerBytes || (hasScreen != 0 && hasScreen != 1) ||
      message.size() < kReplyHead + answer)
    return std::nullopt;
  reply.forProgram = message.substr(kReplyHead, answer);
  const std::string_view rest = message.substr(kReplyHead + answer);
  if (!hasScreen) {
    // Left-over bytes mean the lengths do not agree, so the whole message is refused.
    if (!rest.empty()) return std::nullopt;
    return reply;
  }
  if (rest.size() < kScreenHead) return std::nullopt;
  TerminalScreen screen;
  screen.rows = static_cast<unsigned char>(rest[0]);
  screen.columns = static_cast<unsigned char>(rest[1]);
  screen.cursorRow = static_cast<unsigned char>(rest[2]);
  screen.cursorColumn = static_cast<unsigned char>(rest[3]);
  const auto flags = static_cast<std::uint8_t>(rest[4]);
  // The size must match exactly: 25 by 80 needs 5 + 4000 = 4005 bytes. This also refuses a screen
  // that was cut short.
  if (screen.rows < 1 || screen.rows > kMostTerminalRows || screen.columns < 1 ||
      screen.columns > kMostTerminalColumns || screen.cursorRow >= screen.rows ||
      screen.cursorColumn >= screen.columns || flags > 7 ||
      rest.size() != kScreenHead + 2 * static_cast<std::size_t>(screen.rows * screen.columns))
    return std::nullopt;
  screen.cursorVisible = (flags & kCursorVisible) != 0;
  // The block bit counts only beside kCursorShapeAsked; flags of 2 mean an underline was asked
  // for.
  if (flags & kCursorShapeAsked) screen.blockCursor = (flags & kCursorBlock) != 0;
  screen.cells.assign(rest.begin() + kScreenHead, rest.end());
  reply.screen = std::move(screen);
  return reply;
}

}  // namespace zumbrix::platform
