// The key tables of every screen: rows of data tested in their order against
// the key that PollKey or WaitKey delivered (empty, one character, or
// character 0 followed by a scan code). A row names its test, an optional
// further condition, its action, a step the action is given (a move, say),
// and what follows the action. What an action does with its row is in the
// action itself: SetDrawColour<1>, CycleTool<-1>.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace zumbrix {

// The keys that have a character, by name.
inline constexpr std::string_view kEnter = "\r", kEsc = "\x1b", kTab = "\t", kBackspace = "\b",
                                  kSpace = " ";

// The scan codes of the extended keys, the second character of their key
// strings; each is also the plain character that the tests "ends in" let
// act as the key.
namespace scan {
inline constexpr char kShiftTab = '\x0f';
inline constexpr char kF1 = ';', kF2 = '<', kF3 = '=', kF4 = '>';
inline constexpr char kHome = 'G', kUp = 'H', kPgUp = 'I', kLeft = 'K', kRight = 'M', kEnd = 'O',
                      kDown = 'P', kPgDn = 'Q', kIns = 'R', kDel = 'S';
}  // namespace scan

// How a row recognises its key.
enum class KeyTest {
  kIs,           // the key is one character, one of `chars`
  kEndsIn,       // the key's last character is `ch`: the extended key whose
                 // scan code it is, and the plain character typed alone
  kExtended,     // the key is extended (two characters) with the scan code `ch`
  kAnyExtended,  // the key is extended, whatever its scan code
  kNotExtended,  // the key is not extended: one character (or none)
};

struct KeyMatch {
  KeyTest test;
  std::string_view chars;  // kIs
  char ch = 0;             // kEndsIn, kExtended
  char orEndsIn = 0;       // a second test, "or the key ends in", when not 0

  // The same test, or else the key's last character `c`: Is("8").OrEndsIn('H').
  constexpr KeyMatch OrEndsIn(char c) const {
    KeyMatch either = *this;
    either.orEndsIn = c;
    return either;
  }
};

constexpr KeyMatch Is(std::string_view anyOf) {
  return {KeyTest::kIs, anyOf};
}
constexpr KeyMatch EndsIn(char ch) {
  return {KeyTest::kEndsIn, {}, ch};
}
constexpr KeyMatch Extended(char scanCode) {
  return {KeyTest::kExtended, {}, scanCode};
}
constexpr KeyMatch AnyExtended() {
  return {KeyTest::kAnyExtended, {}};
}
constexpr KeyMatch NotExtended() {
  return {KeyTest::kNotExtended, {}};
}

// The key as the tests look at it.
struct KeyShape {
  explicit constexpr KeyShape(const std::string& key)
      : length(key.size()), last(key.empty() ? '\0' : key.back()) {}
  std::size_t length;
  char last;
};

constexpr bool MatchesTest(const KeyMatch& match, KeyShape key) {
  switch (match.test) {
    case KeyTest::kIs:
      if (key.length != 1) return false;
      for (const char c : match.chars)
        if (c == key.last) return true;
      return false;
    case KeyTest::kEndsIn:
      return key.length != 0 && key.last == match.ch;
    case KeyTest::kExtended:
      return key.length == 2 && key.last == match.ch;
    case KeyTest::kAnyExtended:
      return key.length == 2;
    case KeyTest::kNotExtended:
      return key.length != 2;
  }
  return false;
}

constexpr bool Matches(const KeyMatch& match, KeyShape key) {
  return MatchesTest(match, key) ||
         (match.orEndsIn != 0 && key.length != 0 && key.last == match.orEndsIn);
}

constexpr bool Matches(const KeyMatch& match, const std::string& key) {
  return Matches(match, KeyShape(key));
}

// What follows a row's action.
enum class Then {
  kNextRow,   // the following rows are tested with the same key
  kEnd,       // the handling of this key ends here
  kNextPass,  // the handling ends, and the mode's next pass begins at once,
              // without the end of this one (key_loop.h)
  kLeave,     // the handling ends, and so does the screen's loop
};

// A move a row hands its action: of a cursor, a star, a frame.
struct Step {
  int dx = 0;
  int dy = 0;
};

constexpr Step operator*(Step step, int times) {
  return {step.dx * times, step.dy * times};
}

// The directions of the numeric keypad, y growing downward: the digit keys
// 1-9 with Num Lock on, and End, Down, PgDn, Left, Right, Home, Up and PgUp
// with it off.
inline constexpr Step kDownLeft{-1, 1}, kDown{0, 1}, kDownRight{1, 1}, kLeft{-1, 0}, kRight{1, 0},
    kUpLeft{-1, -1}, kUp{0, -1}, kUpRight{1, -1};

// What a row's action is given: the key, and the row's move.
struct KeyHit {
  const std::string& key;
  Step step;
};

template <typename Context>
struct KeyRow {
  KeyMatch key;
  bool (*when)(const Context&) = nullptr;  // a further condition, or none
  void (*action)(Context&, const KeyHit&) = nullptr;
  Step step{};
  Then then = Then::kNextRow;
};

// The rows of a table, whatever its length.
template <typename Context>
using KeyRows = std::span<const KeyRow<Context>>;

// An action that runs a routine of the context alone: .action = Calls<MenuHelp>.
template <auto Routine, typename Context>
void Calls(Context& context, const KeyHit&) {
  Routine(context);
}

// A table put together from pieces, their rows in order: a piece several
// tables share (the cursor keys, say) is written once.
template <typename Context, std::size_t... N>
constexpr std::array<KeyRow<Context>, (N + ...)> JoinRows(
    const std::array<KeyRow<Context>, N>&... pieces) {
  std::array<KeyRow<Context>, (N + ...)> rows{};
  std::size_t at = 0;
  ((std::copy(pieces.begin(), pieces.end(), rows.begin() + at), at += N), ...);
  return rows;
}

// Tests every row in order with the same key and runs the action of each row
// that applies, until one whose action ends the handling. Returns what that
// row says follows, or kNextRow when none ended it.
template <typename Context, typename Rows>
Then HandleKeyWith(const Rows& rows, Context& context, const std::string& key) {
  if (key.empty()) return Then::kNextRow;  // no row tests for the empty key
  const KeyShape shape(key);
  for (const KeyRow<Context>& row : rows) {
    if (!Matches(row.key, shape) || (row.when != nullptr && !row.when(context))) continue;
    if (row.action != nullptr) row.action(context, KeyHit{key, row.step});
    if (row.then != Then::kNextRow) return row.then;
  }
  return Then::kNextRow;
}

template <typename Context, std::size_t N>
Then HandleKey(const std::array<KeyRow<Context>, N>& rows, Context& context,
               const std::string& key) {
  return HandleKeyWith(rows, context, key);
}

template <typename Context>
Then HandleKey(std::type_identity_t<KeyRows<Context>> rows, Context& context,
               const std::string& key) {
  return HandleKeyWith(rows, context, key);
}

}  // namespace zumbrix
