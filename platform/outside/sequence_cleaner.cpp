#include "platform/outside/sequence_cleaner.h"

#include <algorithm>
#include <string_view>

namespace zumbrix::platform {

namespace {

constexpr unsigned char kEsc = 0x1B, kCan = 0x18, kSub = 0x1A, kDel = 0x7F, kBell = 0x07;
constexpr char32_t kReplacement = 0xFFFD;
// The control characters that act on the terminal: bell, backspace, the tabs
// and line feeds, carriage return, the two shifts between character sets.
constexpr unsigned char kFirstActingControl = 0x07, kLastActingControl = 0x0F;
// Escape sequences without an intermediate that are handed on: save and
// restore the cursor, the keypad's two modes, the reset, index, next line,
// tab set, reverse index.
constexpr std::string_view kPlainEscapes = "78=>cDEHM";
// Character sets that may be designated into G0 to G3 (ESC ( ) * + and one of
// these): ASCII, the line-drawing set, the British set.
constexpr std::string_view kDesignators = "()*+";
constexpr std::string_view kCharacterSets = "B0A";

void AppendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

}  // namespace

void SequenceCleaner::Feed(std::string_view bytes, Sink& sink) {
  sink_ = &sink;
  for (const char byte : bytes) Byte(static_cast<unsigned char>(byte));
  if (!out_.empty()) sink.Emit(out_);
  out_.clear();
  sink_ = nullptr;
}

void SequenceCleaner::Byte(unsigned char byte) {
  if (state_ == State::kString) return String(byte);
  // A character left unfinished by anything but its own bytes is broken.
  if (partialLeft_ > 0 && (byte & 0xC0) != 0x80) BrokenCharacter();
  if (byte == kCan || byte == kSub) {
    // Ends any sequence under way, which is dropped.
    state_ = State::kGround;
    glyph_.clear();
    return;
  }
  if (byte == kEsc) return StartEscape();
  if (byte < 0x20) return ControlCharacter(byte);
  if (byte == kDel) return;
  switch (state_) {
    case State::kGround:
      return Ground(byte);
    case State::kEscape:
      return Escape(byte);
    case State::kControl:
      return Control(byte);
    case State::kString:
      return;
  }
}

void SequenceCleaner::Ground(unsigned char byte) {
  if (partialLeft_ > 0) {
    // A continuation byte (anything else ended the character in Byte).
    partial_ = (partial_ << 6) | (byte & 0x3F);
    if (--partialLeft_ > 0) return;
    if (partial_ < partialLeast_ || partial_ > 0x10FFFF ||
        (partial_ >= 0xD800 && partial_ <= 0xDFFF))
      return Character(kReplacement);
    return Character(partial_);
  }
  if (byte < 0x80) return Character(byte);
  const auto start = [this](char32_t bits, int left, char32_t least) {
    partial_ = bits;
    partialLeft_ = left;
    partialLeast_ = least;
  };
  if (byte >= 0xC2 && byte <= 0xDF) return start(byte & 0x1F, 1, 0x80);
  if (byte >= 0xE0 && byte <= 0xEF) return start(byte & 0x0F, 2, 0x800);
  if (byte >= 0xF0 && byte <= 0xF4) return start(byte & 0x07, 3, 0x10000);
  // A continuation byte with nothing to continue, or a byte UTF-8 never has.
  Character(kReplacement);
}

void SequenceCleaner::Character(char32_t ch) {
  // The C1 controls, and the two non-characters of the basic plane.
  if ((ch >= 0x80 && ch < 0xA0) || ch == 0xFFFE || ch == 0xFFFF) ch = kReplacement;
  glyph_.clear();
  AppendUtf8(glyph_, ch);
  Put(glyph_);
}

void SequenceCleaner::BrokenCharacter() {
  partialLeft_ = 0;
  Character(kReplacement);
}

void SequenceCleaner::ControlCharacter(unsigned char byte) {
  glyph_.clear();
  repeatable_.clear();
  if (byte >= kFirstActingControl && byte <= kLastActingControl)
    Put(std::string_view(reinterpret_cast<const char*>(&byte), 1));
}

void SequenceCleaner::StartEscape() {
  state_ = State::kEscape;
  intermediates_.clear();
  malformed_ = false;
  // What a repeat that this sequence may be would repeat.
  repeatable_ = std::move(glyph_);
  glyph_.clear();
}

void SequenceCleaner::Escape(unsigned char byte) {
  if (byte >= 0x80) {
    // Not a sequence after all: the byte starts a character.
    state_ = State::kGround;
    return Ground(byte);
  }
  if (byte < 0x30) return Intermediate(byte);
  if (intermediates_.empty() && !malformed_) {
    switch (byte) {
      case '[':
        state_ = State::kControl;
        leader_ = 0;
        numbers_.fill(-1);
        separators_.fill(';');
        numberCount_ = 0;
        return;
      case ']':
      case 'P':
      case 'X':
      case '^':
      case '_':
        state_ = State::kString;
        stringEscape_ = false;
        // An operating system command may end at a bell, as xterm lets it.
        stringEndsAtBell_ = byte == ']';
        return;
      default:
        break;
    }
  }
  EndEscape(byte);
}

void SequenceCleaner::Intermediate(unsigned char byte) {
  if (intermediates_.size() < kMostIntermediates)
    intermediates_ += static_cast<char>(byte);
  else
    malformed_ = true;
}

void SequenceCleaner::EndEscape(unsigned char final) {
  state_ = State::kGround;
  if (malformed_) return;
  const char ch = static_cast<char>(final);
  const bool plain = intermediates_.empty() && kPlainEscapes.find(ch) != std::string_view::npos;
  const bool designation = intermediates_.size() == 1 &&
                           kDesignators.find(intermediates_[0]) != std::string_view::npos &&
                           kCharacterSets.find(ch) != std::string_view::npos;
  const bool alignment = intermediates_ == "#" && ch == '8';
  if (!plain && !designation && !alignment) return;
  Put("\x1b");
  Put(intermediates_);
  Put(std::string_view(&ch, 1));
}

void SequenceCleaner::Control(unsigned char byte) {
  if (byte >= 0x80) {
    state_ = State::kGround;
    return Ground(byte);
  }
  if (byte >= 0x40) return EndControl(byte);
  if (byte < 0x30) return Intermediate(byte);
  // The parameter bytes: numbers, their separators, a leading private mark.
  if (!intermediates_.empty()) {
    malformed_ = true;
    return;
  }
  if (byte >= '0' && byte <= '9') {
    if (numberCount_ == 0) numberCount_ = 1;
    if (numberCount_ > kMostNumbers) return;
    int& number = numbers_[numberCount_ - 1];
    number = std::min(std::max(number, 0) * 10 + (byte - '0'), kLargestNumber);
  } else if (byte == ';' || byte == ':') {
    if (numberCount_ == 0) numberCount_ = 1;
    if (numberCount_ > kMostNumbers) return;
    // Past the last number kept, the rest are dropped.
    if (numberCount_ < kMostNumbers) separators_[numberCount_ - 1] = static_cast<char>(byte);
    ++numberCount_;
  } else if (numberCount_ == 0 && leader_ == 0) {
    leader_ = static_cast<char>(byte);
  } else {
    malformed_ = true;
  }
}

void SequenceCleaner::EndControl(unsigned char final) {
  state_ = State::kGround;
  if (malformed_) return;
  if (final == 'b' && leader_ == 0 && intermediates_.empty()) {
    // Repeat the preceding character: the terminal does it, with that
    // character, when there is one.
    if (repeatable_.empty()) return;
    if (!out_.empty()) sink_->Emit(out_);
    out_.clear();
    sink_->Repeat(repeatable_, std::max(numbers_[0], 1));
    glyph_ = repeatable_;
    return;
  }
  std::string sequence = "\x1b[";
  if (leader_) sequence += leader_;
  const int count = std::min(numberCount_, kMostNumbers);
  for (int i = 0; i < count; ++i) {
    if (i > 0) sequence += separators_[i - 1];
    if (numbers_[i] >= 0) sequence += std::to_string(numbers_[i]);
  }
  sequence += intermediates_;
  sequence += static_cast<char>(final);
  Put(sequence);
}

void SequenceCleaner::String(unsigned char byte) {
  if (stringEscape_) {
    stringEscape_ = false;
    if (byte == '\\') {
      state_ = State::kGround;
      return;
    }
    // Not its end: the string is dropped, and a new sequence begins.
    StartEscape();
    return Byte(byte);
  }
  if (byte == kEsc) {
    stringEscape_ = true;
  } else if (byte == kCan || byte == kSub || (byte == kBell && stringEndsAtBell_)) {
    state_ = State::kGround;
  }
}

void SequenceCleaner::Put(std::string_view bytes) {
  out_ += bytes;
}

}  // namespace zumbrix::platform
