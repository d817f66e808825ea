/*
 * Both entry points end in Reply, which compares the screen with sent_, the last one encoded, so
 * replies build on each other.
 */
#include "platform/outside/terminal_service.h"

#include <algorithm>

namespace zumbrix::platform {

// A size of 0 or less becomes 1.
TerminalService::TerminalService(int rows, int columns)
    : terminal_(std::clamp(rows, 1, kMostTerminalRows),
                std::clamp(columns, 1, kMostTerminalColumns)) {}

std::string TerminalService::Hello() {
  return Reply();
}

std::string TerminalService::Answer(std::string_view message) {
  const auto request = DecodeRequest(message);
  if (!request) return {};
  if (request->first == TerminalRequest::kOutput)
    terminal_.Write(request->second);
  else
    terminal_.Key(std::string(request->second));
  return Reply();
}

std::string TerminalService::Reply() {
  TerminalReply reply;
  reply.forProgram = terminal_.TakeOutput();
  reply.bells = terminal_.TakeBells();
  TerminalScreen screen = terminal_.Screen();
  // An empty sent_ differs from every screen, so the first reply carries one; copy before the move
  // empties it.
  if (screen != sent_) {
    sent_ = screen;
    reply.screen = std::move(screen);
  }
  return EncodeReply(reply);
}

}  // namespace zumbrix::platform
