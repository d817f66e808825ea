// The answers of the program's Y/N questions: either case counts.
#pragma once

#include <string>

namespace zumbrix {

inline bool IsYes(const std::string& key) {
  return key == "Y" || key == "y";
}
inline bool IsNo(const std::string& key) {
  return key == "N" || key == "n";
}

}  // namespace zumbrix
