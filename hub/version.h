// The program's version, from the project's one version number: as
// --version says it ("1.0.0"), and as the program's own screens write it
// ("Zumbrix Version 1.00": the minor and patch numbers as two digits).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "version_number.h"

namespace zumbrix::hub {

static_assert(kVersionMajor >= 0 && kVersionMajor <= 9 && kVersionMinor >= 0 &&
                  kVersionMinor <= 9 && kVersionPatch >= 0 && kVersionPatch <= 9,
              "the screens have room for one digit of each number");

inline constexpr std::array<char, 4> kScreenVersionChars{
    static_cast<char>('0' + kVersionMajor), '.', static_cast<char>('0' + kVersionMinor),
    static_cast<char>('0' + kVersionPatch)};
// "1.00"
inline constexpr std::string_view kScreenVersion{kScreenVersionChars.data(),
                                                 kScreenVersionChars.size()};

// "1.0.0"
inline std::string FullVersion() {
  return std::to_string(kVersionMajor) + '.' + std::to_string(kVersionMinor) + '.' +
         std::to_string(kVersionPatch);
}

// "Zumbrix Version 1.00", the line the program's screens open with.
inline std::string VersionLine() {
  return "Zumbrix Version " + std::string(kScreenVersion);
}

}  // namespace zumbrix::hub
