#include "platform/process/kept_pictures.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace zumbrix::platform {

namespace fs = std::filesystem;

namespace {

// A record: the kept picture's name, a blank, the drive's real path, a NUL
// (which no path holds).
constexpr char kEnd = '\0';

fs::path RealPath(const fs::path& drive) {
  std::error_code error;
  const fs::path real = fs::canonical(drive, error);
  return error ? fs::path() : real;
}

// FNV-1a: the same name for the same drive in every build.
std::string NameFor(const fs::path& real) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : real.native()) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  char name[17];
  std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
  return name;
}

fs::path KeptFolder() {
  const fs::path state = StateFolder();
  return state.empty() ? state : state / "kept";
}

// One write on a file opened for appending: records of runs at the same
// time do not mix.
void Append(const fs::path& file, const std::string& records) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  [[maybe_unused]] const ssize_t written = ::write(fd, records.data(), records.size());
  ::close(fd);
}

}  // namespace

fs::path StateFolder() {
  // Only an absolute path counts, as the XDG base directories have it.
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && fs::path(state).is_absolute()) return fs::path(state) / "zumbrix";
  const char* home = std::getenv("HOME");
  if (home && fs::path(home).is_absolute()) return fs::path(home) / ".local" / "state" / "zumbrix";
  return {};
}

void RememberKeptPicture(const fs::path& drive, std::string_view name) {
  const fs::path folder = KeptFolder(), real = RealPath(drive);
  if (folder.empty() || real.empty()) return;
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return;
  fs::permissions(folder, fs::perms::owner_all, error);
  Append(folder / NameFor(real), std::string(name) + ' ' + real.native() + kEnd);
}

std::vector<std::string> TakeKeptPictures(const fs::path& drive) {
  std::vector<std::string> names;
  const fs::path folder = KeptFolder(), real = RealPath(drive);
  if (folder.empty() || real.empty()) return names;
  const fs::path file = folder / NameFor(real);
  // Taken whole by one rename, so that a run remembering one meanwhile
  // starts a new file, and two starts do not both tell the same one.
  const fs::path taken = file.string() + ".taken." + std::to_string(::getpid());
  if (::rename(file.c_str(), taken.c_str()) != 0) return names;
  std::ifstream in(taken, std::ios::binary);
  const std::string records((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  ::unlink(taken.c_str());
  std::string others;
  for (std::size_t at = 0; at < records.size();) {
    std::size_t end = records.find(kEnd, at);
    if (end == std::string::npos) end = records.size();
    const std::string record = records.substr(at, end - at);
    at = end + 1;
    const std::size_t blank = record.find(' ');
    if (blank == std::string::npos) continue;
    if (record.compare(blank + 1, std::string::npos, real.native()) == 0) {
      names.push_back(record.substr(0, blank));
    } else {
      // Another drive of the same hash: its records stay.
      others += record + kEnd;
    }
  }
  if (!others.empty()) Append(file, others);
  return names;
}

}  // namespace zumbrix::platform
