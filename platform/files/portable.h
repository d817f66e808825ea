// Small stand-ins for calls that some C++ and C libraries lack (the web
// page's libc++ and C library among them): each takes the library's own call
// where there is one, else does the same with what every library has.
#pragma once

#include <spawn.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zumbrix::platform {

// The shortest decimal form that reads back as `value`, as std::to_chars
// writes it: "0.5", "18.2", "1e+10".
std::string ShortestDecimal(float value);

// `text` read whole as a decimal number, as std::from_chars reads one ("12",
// "0.5", "1e3", no blanks, no sign "+"); nothing when it is not one or is
// out of range.
std::optional<double> ReadDecimal(std::string_view text);

// The bits of a single-precision number.
std::uint32_t FloatBits(float value);

// A file's time on the system clock.
std::chrono::system_clock::time_point FileTimeToSystem(std::filesystem::file_time_type time);
// The other way: a time of the system clock (seconds and nanoseconds since
// its epoch, as stat gives a file's) as a file's time.
std::filesystem::file_time_type SystemToFileTime(std::int64_t seconds, std::int64_t nanoseconds);

// Renames `from` to `to` unless a file of that name is there; false, with
// errno (EEXIST when the name is taken), when it is not done.
bool RenameWithoutReplacing(const char* from, const char* to);

// A spawned program starts with no open file above `lowest` but those the
// actions give it.
void CloseFromInChild(posix_spawn_file_actions_t& actions, int lowest);

// posix_spawnp, or ENOSYS where programs cannot be started (a web page).
int SpawnProgram(pid_t& child, const char* file, const posix_spawn_file_actions_t& actions,
                 char* const argv[], char* const environment[],
                 const posix_spawnattr_t* attributes = nullptr);

}  // namespace zumbrix::platform
