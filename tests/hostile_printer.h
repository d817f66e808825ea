// A printer command as a hostile or careless user writes one, made by the
// test in its own folder, and a look at whether anything of it is left.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace zumbrix::testing {

// A script that writes its process id into the file named by its first
// argument, ignores HUP, INT and TERM, takes the page whole ("all"), a
// thousand bytes of it ("half") or nothing ("none"), as its second argument
// says, and never exits; the sleep it starts stays in its process group.
inline std::filesystem::path HostilePrinter(const std::filesystem::path& folder) {
  const std::filesystem::path script = folder / "hostile-printer";
  std::ofstream(script) << "#!/bin/sh\n"
                           "echo $$ > \"$1\"\n"
                           "trap '' HUP INT TERM\n"
                           "case \"$2\" in\n"
                           "  all) cat > /dev/null ;;\n"
                           "  half) dd of=/dev/null bs=1000 count=1 status=none ;;\n"
                           "esac\n"
                           "sleep 600 &\n"
                           "wait\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  return script;
}

// Whether any process of the group led by the process whose id is in `file`
// is alive (a process killed may stay a zombie a moment, until the system
// reaps it).
inline bool GroupAlive(const std::filesystem::path& file) {
  pid_t leader = 0;
  std::ifstream(file) >> leader;
  if (leader <= 0) return false;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid pgrp ...
    std::istringstream fields(line.substr(line.rfind(')') + 1));
    char state = 0;
    pid_t parent = 0, group = 0;
    if (fields >> state >> parent >> group && group == leader && state != 'Z') return true;
  }
  return false;
}

// Whether the group is still alive two seconds on, once the editor has ended
// it: a process sent SIGKILL dies when the system next runs it, which on a
// loaded machine can be a moment after the signal.
inline bool GroupRunning(const std::filesystem::path& file) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (GroupAlive(file)) {
    if (std::chrono::steady_clock::now() >= until) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Ends what a failing test may have left of the group: no test leaves a
// process behind either.
inline void EndGroup(const std::filesystem::path& file) {
  pid_t leader = 0;
  std::ifstream(file) >> leader;
  if (leader > 0) ::kill(-leader, SIGKILL);
}

}  // namespace zumbrix::testing
