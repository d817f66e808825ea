// Fuzzes the terminal of the user's shell as its own process runs it, with
// the bytes a program writes. The sequence cleaner hands on the same bytes
// however the input is split, and what it hands on comes through it again
// unchanged; the terminal's service, given the input in pieces as the
// shell's reads bring them with a key after each, answers every request with
// a reply the editor takes, and its screens draw on the text and graphics
// screens. Nothing hangs (libFuzzer's time limit) and the sanitizers find
// nothing.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/outside/sequence_cleaner.h"
#include "platform/outside/terminal_screen.h"
#include "platform/outside/terminal_service.h"

namespace {

using zumbrix::platform::SequenceCleaner;

// What the cleaner hands on, a repeat written as the sequence it came as.
struct Recorder final : SequenceCleaner::Sink {
  void Emit(std::string_view bytes) override { out += bytes; }
  void Repeat(std::string_view glyph, int count) override {
    if (glyph.empty() || count < 1 || count > SequenceCleaner::kLargestNumber) __builtin_trap();
    out += "\x1b[" + std::to_string(count) + "b";
  }
  std::string out;
};

// The lengths of the pieces: 1 to 4096 bytes, varied, the same for the same input.
std::size_t PieceLength(std::size_t index, std::size_t size) {
  return 1 + (index * 7919 + size * 31) % (index % 3 == 0 ? 4096 : 17);
}

void Check(const std::string& message, zumbrix::platform::Adapter& text,
           zumbrix::platform::Adapter& graphics) {
  const auto reply = zumbrix::platform::DecodeReply(message);
  if (!reply) __builtin_trap();
  if (reply->screen) {
    DrawTerminalScreen(*reply->screen, text);
    DrawTerminalScreen(*reply->screen, graphics);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace p = zumbrix::platform;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  Recorder whole, pieces, again;
  SequenceCleaner one, many, twice;
  one.Feed(bytes, whole);
  for (std::size_t at = 0, index = 0; at < size; ++index) {
    const std::size_t length = PieceLength(index, size);
    many.Feed(bytes.substr(at, length), pieces);
    at += length;
  }
  if (pieces.out != whole.out) __builtin_trap();
  twice.Feed(whole.out, again);
  if (again.out != whole.out) __builtin_trap();

  p::TerminalService service(p::kMostTerminalRows, p::kMostTerminalColumns);
  p::Adapter text, graphics;
  graphics.mode = 2;
  Check(service.Hello(), text, graphics);
  for (std::size_t at = 0, index = 0; at < size; ++index) {
    const std::string_view piece = bytes.substr(at, PieceLength(index, size));
    at += piece.size();
    Check(service.Answer(p::EncodeRequest(p::TerminalRequest::kOutput, piece)), text, graphics);
    // A character key, or an extended one (character 0 and a scan code).
    const std::string key =
        piece[0] & 1 ? std::string{'\0', piece.back()} : std::string(1, piece[0]);
    Check(service.Answer(p::EncodeRequest(p::TerminalRequest::kKey, key)), text, graphics);
  }
  return 0;
}
