#include "platform/outside/session_processes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace zumbrix::platform {

namespace {

// An entry of a folder as getdents64 gives it.
struct FolderEntry {
  std::uint64_t inode;
  std::int64_t offset;
  unsigned short length;
  unsigned char type;
  char name[1];
};

// The number a name spells, or -1 when it is not all digits.
long Number(const char* text, const char* end) {
  if (text == end) return -1;
  long value = 0;
  for (; text != end; ++text) {
    if (*text < '0' || *text > '9' || value > 100'000'000) return -1;
    value = value * 10 + (*text - '0');
  }
  return value;
}

const char* End(const char* text) {
  while (*text) ++text;
  return text;
}

// From /proc/PID/stat ("PID (NAME) STATE PPID PGRP SESSION ..."; the name may
// hold anything, so the fields are read after its last ')'): the process's
// session and whether it has ended.
bool ReadStat(long pid, long& session, bool& ended) {
  char path[48] = "/proc/";
  char digits[24];
  int n = 0;
  for (long p = pid; p > 0 || n == 0; p /= 10) digits[n++] = static_cast<char>('0' + p % 10);
  int at = 6;
  while (n > 0) path[at++] = digits[--n];
  for (const char* s = "/stat"; *s;) path[at++] = *s++;
  path[at] = '\0';
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char stat[512];
  const ssize_t got = ::read(fd, stat, sizeof stat - 1);
  ::close(fd);
  if (got <= 0) return false;
  stat[got] = '\0';
  const char* close = nullptr;
  for (const char* s = stat; *s; ++s)
    if (*s == ')') close = s;
  if (!close || close[1] != ' ' || !close[2]) return false;
  const char state = close[2];
  // Past the state, the parent and the group, to the session.
  const char* field = close + 3;
  for (int skip = 0; skip < 3; ++skip) {
    while (*field == ' ') ++field;
    if (skip == 2) break;
    while (*field && *field != ' ') ++field;
  }
  const char* end = field;
  while (*end >= '0' && *end <= '9') ++end;
  session = Number(field, end);
  ended = state == 'Z' || state == 'X';
  return session >= 0;
}

}  // namespace

int SignalSession(pid_t session, int signal) noexcept {
  if (session <= 0) return 0;
  const int folder = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return 0;
  int found = 0;
  alignas(8) char entries[4096];
  for (;;) {
    const long got = ::syscall(SYS_getdents64, folder, entries, sizeof entries);
    if (got <= 0) break;
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const FolderEntry*>(entries + at);
      at += entry->length;
      const long pid = Number(entry->name, End(entry->name));
      long inSession = -1;
      bool ended = false;
      if (pid <= 0 || !ReadStat(pid, inSession, ended) || inSession != session || ended) continue;
      ++found;
      ::kill(static_cast<pid_t>(pid), signal);
    }
  }
  ::close(folder);
  return found;
}

}  // namespace zumbrix::platform
