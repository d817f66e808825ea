// zumbrix-terminal ROWS COLUMNS: the terminal of the user's shell, in a
// process of its own, so that nothing a program writes can crash or hang the
// editor (terminal_process.h starts it). Its standard input is a socket of
// sequenced packets to the editor: the first message is its screen, then
// each request gets one reply (terminal_service.h). It ends when the editor
// closes the socket or goes.
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/outside/terminal_service.h"

namespace {

bool Send(const std::string& message) {
  for (;;) {
    if (::send(STDIN_FILENO, message.data(), message.size(), MSG_NOSIGNAL) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (argc != 3) return 2;
  zumbrix::platform::TerminalService service(std::atoi(argv[1]), std::atoi(argv[2]));
  if (!Send(service.Hello())) return 0;
  std::string message(zumbrix::platform::kMostMessageBytes, '\0');
  for (;;) {
    const ssize_t got = ::recv(STDIN_FILENO, message.data(), message.size(), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return 0;
    const std::string reply =
        service.Answer(std::string_view(message.data(), static_cast<std::size_t>(got)));
    if (reply.empty()) return 2;
    if (!Send(reply)) return 0;
  }
}
