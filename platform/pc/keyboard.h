// The keyboard buffer of the BIOS: up to 15 keys waiting, each held as the key
// string the services hand out (one character, or character 0 and a scan code).
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

namespace zumbrix::platform {

class Keyboard {
 public:
  static constexpr std::size_t kCapacity = 15;

  // Puts a key into the buffer; a full buffer drops it (returns false).
  bool Type(std::string key);
  std::optional<std::string> Take();
  void Flush() { keys_.clear(); }
  bool Empty() const { return keys_.empty(); }
  std::size_t Size() const { return keys_.size(); }

 private:
  std::deque<std::string> keys_;
};

// Script notation of a key string: "a", "{Enter}", "{Up}", "{chr 200}", "{ext 99}".
std::string KeyName(const std::string& key);

}  // namespace zumbrix::platform
