/*
 * Gives callers one set of functions for number text, file times, renames and program starts, with
 * the implementation picked at compile time by feature macros. Where std::to_chars is missing,
 * Shortest builds the text from snprintf and strtof, and ReadDecimal turns away forms
 * std::from_chars would not take before it calls strtod. The functions share no state of their
 * own. Failure comes back as an empty optional, as false with errno, or as an error number.
 */
#include "platform/files/portable.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <version>

namespace zumbrix::platform {

#if defined(__cpp_lib_to_chars)

std::string ShortestDecimal(float value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::optional<double> ReadDecimal(std::string_view text) {
  double value = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing stops at the first character that does not fit, so "12x" yields 12 without an error;
  // only the end pointer shows the leftover.
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size())
    return std::nullopt;
  return value;
}

#else

namespace {

// The form std::to_chars picks: the fewest significant digits that read back
// as the value, written fixed or in exponent form, whichever is shorter (fixed
// when they tie).
std::string Shortest(float value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buffer[64];
  int precision = 0;
  // Tries one significant digit, then two, up to nine, which is enough for any finite float to
  // read back. 18.2f fails as 2e+01 and 1.8e+01 and stops at 1.82e+01.
  for (; precision < 9; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*e", precision, static_cast<double>(value));
    if (std::strtof(buffer, nullptr) == value) break;
  }
  // buffer: [-]D[.DDD]e(+|-)XX
  std::string_view text(buffer);
  std::string sign;
  if (text.front() == '-') {
    sign = "-";
    text.remove_prefix(1);
  }
  const std::size_t e = text.find('e');
  std::string digits;
  for (const char c : text.substr(0, e))
    if (c != '.') digits.push_back(c);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  if (digits == "0") return sign + "0";

  std::string scientific = digits.substr(0, 1);
  if (digits.size() > 1) scientific += "." + digits.substr(1);
  char power[16];
  std::snprintf(power, sizeof power, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  scientific += power;

  // The exponent places the point: digits 182 with exponent 1 give 18.2, and 5 with exponent -1
  // gives 0.5.
  std::string fixed;
  const int count = static_cast<int>(digits.size());
  if (exponent < 0) {
    fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  } else if (exponent + 1 >= count) {
    fixed = digits + std::string(static_cast<std::size_t>(exponent + 1 - count), '0');
  } else {
    fixed = digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
            digits.substr(static_cast<std::size_t>(exponent + 1));
  }
  // Only a strictly shorter exponent form wins: 0.001 and 1e-03 are both five characters, so 0.001
  // is kept.
  return sign + (scientific.size() < fixed.size() ? scientific : fixed);
}

}  // namespace

std::string ShortestDecimal(float value) {
  return Shortest(value);
}

std::optional<double> ReadDecimal(std::string_view text) {
  // What strtod takes beyond a plain decimal number: blanks, a plus sign,
  // hexadecimal.
  if (text.empty() || text.front() == '+' || text.find_first_of(" \t\n\v\f\rxX") != text.npos)
    return std::nullopt;
  // strtod needs a terminating null, which a string_view does not promise.
  const std::string whole(text);
  char* end = nullptr;
  // strtod never clears errno, so an old ERANGE would make a good number look out of range.
  errno = 0;
  const double value = std::strtod(whole.c_str(), &end);
  if (end != whole.c_str() + whole.size() || errno == ERANGE) return std::nullopt;
  return value;
}

#endif

std::uint32_t FloatBits(float value) {
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<std::uint32_t>(value);
#else
  static_assert(sizeof(std::uint32_t) == sizeof(float));
  std::uint32_t bits;
  // Copying the bytes avoids reading a float through an integer pointer, which the aliasing rules
  // forbid.
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
#endif
}

std::chrono::system_clock::time_point FileTimeToSystem(std::filesystem::file_time_type time) {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
  // This library's file clock counts from the system clock's epoch.
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(time.time_since_epoch()));
#else
  return std::chrono::time_point_cast<std::chrono::system_clock::duration>(
      std::chrono::file_clock::to_sys(time));
#endif
}

std::filesystem::file_time_type SystemToFileTime(std::int64_t seconds, std::int64_t nanoseconds) {
  // The sum is in nanoseconds: 1 and 500 give 1,000,000,500.
  const auto since = std::chrono::seconds(seconds) + std::chrono::nanoseconds(nanoseconds);
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
  // This library's file clock counts from the system clock's epoch.
  return std::filesystem::file_time_type(
      std::chrono::duration_cast<std::filesystem::file_time_type::duration>(since));
#else
  return std::chrono::file_clock::from_sys(std::chrono::sys_time<std::chrono::nanoseconds>(since));
#endif
}

bool RenameWithoutReplacing(const char* from, const char* to) {
#if defined(RENAME_NOREPLACE)
  // The kernel checks the name and renames in one step, so no file can appear in between.
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0;
#else
  // Without the atomic call: the one program that uses the folder (the web
  // page's drive) looks, then renames.
  if (::access(to, F_OK) == 0) {
    // The successful access call reports no error, so the one callers test for is set by hand.
    errno = EEXIST;
    return false;
  }
  return ::rename(from, to) == 0;
#endif
}

void CloseFromInChild(posix_spawn_file_actions_t& actions, int lowest) {
#if defined(__GLIBC__)
  // Closes `lowest` itself and everything above it. Actions run in the order they were added, so a
  // descriptor an earlier action put in that range is closed too.
  posix_spawn_file_actions_addclosefrom_np(&actions, lowest);
#else
  // Descriptors the program does not pass on are opened close-on-exec.
  (void)actions;
  (void)lowest;
#endif
}

int SpawnProgram(pid_t& child, const char* file, const posix_spawn_file_actions_t& actions,
                 char* const argv[], char* const environment[],
                 const posix_spawnattr_t* attributes) {
#if defined(__EMSCRIPTEN__)
  (void)child, (void)file, (void)actions, (void)argv, (void)environment, (void)attributes;
  return ENOSYS;
#else
  // The error number is the return value, not errno, and ENOSYS above follows the same convention.
  return ::posix_spawnp(&child, file, &actions, attributes, argv, environment);
#endif
}

}  // namespace zumbrix::platform
