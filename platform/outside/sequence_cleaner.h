// What a program writes to its terminal, remade into the few well-formed
// shapes the terminal library is given: whole UTF-8 characters, the harmless
// control characters, escape sequences of a short known list, and control
// sequences (ESC [) of at most 16 numbers, each at most 65535, with at most two
// intermediate characters. Whatever else comes is dropped: command, device
// control and other strings (ESC ] ESC P ESC X ESC ^ ESC _) whole, malformed or
// unknown sequences, controls without a meaning here. Broken UTF-8 and the C1
// controls written as characters become U+FFFD. A repeat of the preceding
// character (ESC [ n b) is handed over apart, for the terminal to carry out.
//
// Whatever the bytes and however they are split between calls, the pieces
// handed on are the same, and each call's work is linear in its bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zumbrix::platform {

class SequenceCleaner {
 public:
  // Where the cleaned bytes go.
  class Sink {
   public:
    // Characters, controls and whole sequences, in order.
    virtual void Emit(std::string_view bytes) = 0;
    // Repeat `count` times (1 to 65535) the character `glyph` (its UTF-8)
    // that came just before, nothing else between.
    virtual void Repeat(std::string_view glyph, int count) = 0;

   protected:
    ~Sink() = default;
  };

  static constexpr int kMostNumbers = 16;
  static constexpr int kLargestNumber = 65535;
  static constexpr int kMostIntermediates = 2;

  // Takes the next bytes; what they complete goes to `sink` before it returns.
  void Feed(std::string_view bytes, Sink& sink);

 private:
  enum class State : std::uint8_t { kGround, kEscape, kControl, kString };

  void Byte(unsigned char byte);
  void Ground(unsigned char byte);
  void Escape(unsigned char byte);
  void Control(unsigned char byte);
  void String(unsigned char byte);
  // A control character met anywhere but in a string: the harmless ones act.
  void ControlCharacter(unsigned char byte);
  void StartEscape();
  // An intermediate byte of a sequence; too many make it malformed.
  void Intermediate(unsigned char byte);
  void EndEscape(unsigned char final);
  void EndControl(unsigned char final);
  void Character(char32_t ch);
  void BrokenCharacter();
  void Put(std::string_view bytes);

  Sink* sink_ = nullptr;
  std::string out_;  // cleaned bytes not yet handed on
  State state_ = State::kGround;
  // A UTF-8 character under way.
  char32_t partial_ = 0;
  int partialLeft_ = 0;
  char32_t partialLeast_ = 0;
  // An escape or control sequence under way.
  std::string intermediates_;
  char leader_ = 0;
  std::array<int, kMostNumbers> numbers_{};  // -1: not given
  std::array<char, kMostNumbers> separators_{};
  int numberCount_ = 0;  // numbers begun
  bool malformed_ = false;
  // In a string: an ESC just came (the start of its end, ESC \).
  bool stringEscape_ = false;
  bool stringEndsAtBell_ = false;
  // The last character handed on, when nothing has come since; and, while a
  // sequence is under way, the one before it.
  std::string glyph_;
  std::string repeatable_;
};

}  // namespace zumbrix::platform
