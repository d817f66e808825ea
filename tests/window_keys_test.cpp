// The window's parts that work without a display: what today's keyboard types
// into the BIOS buffer, and the square wave the speaker's tones become.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/window/keymap.h"
#include "platform/window/speaker_output.h"
#include "platform/window/square_wave.h"

namespace zumbrix::platform::window {
namespace {

// Checks, without a display, how key presses and text become the program's key strings and how
// tone frequencies become samples. The keyboard tests first cover the two translators alone, then
// a KeyFeed that joins their results over a sequence of events, where a keypad press waits until
// text or Settle decides it. The speaker tests run one SquareWave through successive buffers, so
// its phase and fade carry from call to call. Extended keys are written as a NUL byte followed by
// a scan code, so Up is the two bytes 0 and 72.
std::string Ext(int scan) {
  return std::string{'\0', static_cast<char>(scan)};
}
// The parentheses matter: with braces, the 1 would become a character of its own and the string
// would have two bytes. Codes above 127, such as 130, keep their byte value even where char is
// signed.
std::string Chr(int code) {
  return std::string(1, static_cast<char>(code));
}

// One key press and what it must give. The key is empty where nothing is typed, and also for
// keypad 5, which has no editing key to fall back on. The modifiers may combine several bits.
struct KeyDownCase {
  const char* what;
  SDL_Scancode scancode;
  SDL_Keycode sym;
  Uint16 mod;
  KeyAction action;
  std::string key;
};

// Num Lock and Caps Lock must not disturb the editing and function keys, while Shift changes Tab
// into scan code 15. Ctrl with a letter gives the letter's place in the alphabet: A is 1, Z is 26.
TEST(WindowKeys, KeyPressesTypeThePcKeyStrings) {
  const KeyDownCase cases[] = {
      {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, KeyAction::kType, "\r"},
      {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, KeyAction::kType, "\r"},
      {"Alt+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, KeyAction::kToggleFullScreen, ""},
      {"Alt+keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_RALT,
       KeyAction::kToggleFullScreen, ""},
      {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, KeyAction::kType, Chr(27)},
      {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, KeyAction::kType, "\b"},
      {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, KeyAction::kType, "\t"},
      {"Shift-Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_RSHIFT, KeyAction::kType, Ext(15)},
      {"F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, KeyAction::kType, Ext(59)},
      {"F4 with Num Lock", SDL_SCANCODE_F4, SDLK_F4, KMOD_NUM, KeyAction::kType, Ext(62)},
      {"F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, KeyAction::kType, Ext(68)},
      {"Home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, KeyAction::kType, Ext(71)},
      {"Up", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, KeyAction::kType, Ext(72)},
      {"PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_NONE, KeyAction::kType, Ext(73)},
      {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, KeyAction::kType, Ext(75)},
      {"Right with Caps Lock", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_CAPS, KeyAction::kType,
       Ext(77)},
      {"Shift+Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_LSHIFT, KeyAction::kType, Ext(77)},
      {"End", SDL_SCANCODE_END, SDLK_END, KMOD_NONE, KeyAction::kType, Ext(79)},
      {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, KeyAction::kType, Ext(80)},
      {"PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, KeyAction::kType, Ext(81)},
      {"Ins", SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_NONE, KeyAction::kType, Ext(82)},
      {"Del", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, KeyAction::kType, Ext(83)},
      {"Ctrl-A", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, KeyAction::kType, Chr(1)},
      {"Ctrl-Z", SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL, KeyAction::kType, Chr(26)},
      {"Ctrl-Shift-C", SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL | KMOD_LSHIFT, KeyAction::kType, Chr(3)},
      // The layout's letter counts: the key in the place of Q on an AZERTY keyboard types A.
      {"Ctrl with the layout's A", SDL_SCANCODE_Q, SDLK_a, KMOD_LCTRL, KeyAction::kType, Chr(1)},
      // Printable keys come as text events.
      {"a", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, KeyAction::kNothing, ""},
      {"Shift+a", SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, KeyAction::kNothing, ""},
      {"AltGr+q (Ctrl+Alt)", SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL | KMOD_RALT, KeyAction::kNothing,
       ""},
      {"digit 1", SDL_SCANCODE_1, SDLK_1, KMOD_NONE, KeyAction::kNothing, ""},
      {"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, KeyAction::kNothing, ""},
      {"keypad /", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, KMOD_NUM, KeyAction::kNothing, ""},
      {"keypad *", SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, KMOD_NONE, KeyAction::kNothing, ""},
      {"keypad -", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, KMOD_NUM, KeyAction::kNothing, ""},
      {"keypad +", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, KMOD_NONE, KeyAction::kNothing, ""},
      // The keypad's editing keys, unless the press gives a digit as text.
      {"keypad 7", SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NONE, KeyAction::kTypeUnlessText, Ext(71)},
      {"keypad 8", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, KeyAction::kTypeUnlessText, Ext(72)},
      {"keypad 9", SDL_SCANCODE_KP_9, SDLK_KP_9, KMOD_NONE, KeyAction::kTypeUnlessText, Ext(73)},
      {"keypad 4", SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_NONE, KeyAction::kTypeUnlessText, Ext(75)},
      {"keypad 5", SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NONE, KeyAction::kTypeUnlessText, ""},
      {"keypad 6", SDL_SCANCODE_KP_6, SDLK_KP_6, KMOD_NONE, KeyAction::kTypeUnlessText, Ext(77)},
      {"keypad 1", SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_NONE, KeyAction::kTypeUnlessText, Ext(79)},
      {"keypad 2", SDL_SCANCODE_KP_2, SDLK_KP_2, KMOD_NONE, KeyAction::kTypeUnlessText, Ext(80)},
      {"keypad 3", SDL_SCANCODE_KP_3, SDLK_KP_3, KMOD_NONE, KeyAction::kTypeUnlessText, Ext(81)},
      {"keypad 0", SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NONE, KeyAction::kTypeUnlessText, Ext(82)},
      {"keypad .", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NONE, KeyAction::kTypeUnlessText,
       Ext(83)},
  };
  for (const auto& c : cases) {
    const KeyPress press = TranslateKeyDown(c.scancode, c.sym, c.mod);
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the streamed name
    // tells which row failed.
    EXPECT_EQ(press.action, c.action) << c.what;
    EXPECT_EQ(press.key, c.key) << c.what;
  }
}

// Each character becomes a string of its own, so one text event can type several keys. The bytes
// C3 A9 decode to U+00E9, which is code 130. A character without a code adds no entry, not an
// empty one.
TEST(WindowKeys, TextBecomesCodePage437Characters) {
  const struct {
    const char* utf8;
    std::vector<std::string> keys;
  } cases[] = {
      {"a", {"a"}},
      {"A", {"A"}},
      {" ", {" "}},
      {"{", {"{"}},
      {"\xC3\xA9", {Chr(130)}},        // é
      {"\xC3\x9C", {Chr(154)}},        // Ü
      {"\xC2\xBD", {Chr(171)}},        // ½
      {"\xE2\x96\x91", {Chr(176)}},    // ░
      {"\xE2\x82\xAC", {}},            // € has no code
      {"x\xE2\x82\xACy", {"x", "y"}},  // ... and only it is dropped
      {"\xFFz", {"z"}},                // a broken sequence is skipped
      {"\xF0\x9F\x98\x80", {}},        // an emoji
  };
  for (const auto& c : cases) EXPECT_EQ(TranslateText(c.utf8), c.keys) << c.utf8;
}

// Sequences of events as SDL delivers them, and the keys typed.
TEST(WindowKeys, FeedTypesEachKeyOnce) {
  struct Event {
    // A kDown event uses the scancode, sym and mod, a kText event only the text, and a kSettle
    // event none of them. The defaults let each event name just what it needs.
    enum { kDown, kText, kSettle } type;
    SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
    SDL_Keycode sym = 0;
    Uint16 mod = KMOD_NONE;
    const char* text = "";
  };
  // No modifier is given, so the press itself does not tell whether Num Lock is on. The same event
  // must end as "8" or as Up, depending only on whether text follows it.
  const Event kp8{Event::kDown, SDL_SCANCODE_KP_8, SDLK_KP_8};
  const Event kp2{Event::kDown, SDL_SCANCODE_KP_2, SDLK_KP_2};
  const Event kp5{Event::kDown, SDL_SCANCODE_KP_5, SDLK_KP_5};
  const Event kpPoint{Event::kDown, SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD};
  const Event settle{Event::kSettle};
  auto text = [](const char* t) { return Event{Event::kText, {}, 0, 0, t}; };
  // The keys are compared in order. With keypad 8 and 2 in one batch, the second press shows that
  // the first got no text, so Up must come out before Down.
  const struct {
    const char* what;
    std::vector<Event> events;
    std::vector<std::string> keys;
  } cases[] = {
      {"keypad 8 with Num Lock on", {kp8, text("8"), settle}, {"8"}},
      {"keypad 8 with Num Lock off", {kp8, settle}, {Ext(72)}},
      {"two keypad keys in one batch", {kp8, kp2, settle}, {Ext(72), Ext(80)}},
      {"a digit, then an editing key", {kp8, text("8"), kp2, settle}, {"8", Ext(80)}},
      {"keypad 5 with Num Lock off", {kp5, settle}, {}},
      {"the layout's decimal comma", {kpPoint, text(","), settle}, {","}},
      {"a letter: key press and text", {{Event::kDown, SDL_SCANCODE_A, SDLK_a}, text("a")}, {"a"}},
      {"auto-repeat of a held key",
       {{Event::kDown, SDL_SCANCODE_UP, SDLK_UP}, {Event::kDown, SDL_SCANCODE_UP, SDLK_UP}},
       {Ext(72), Ext(72)}},
      {"Alt+Enter", {{Event::kDown, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT}, settle}, {}},
  };
  for (const auto& c : cases) {
    // A fresh feed for each row keeps a waiting keypad key from spilling into the next one.
    KeyFeed feed;
    for (const Event& e : c.events) {
      if (e.type == Event::kDown) {
        feed.KeyDown(e.scancode, e.sym, e.mod);
      } else if (e.type == Event::kText) {
        feed.Text(e.text);
      } else {
        feed.Settle();
      }
    }
    // Rows that already end with a settle get a second one here, which must not type the key
    // again.
    feed.Settle();
    EXPECT_EQ(feed.TakeKeys(), c.keys) << c.what;
    // Taking the keys empties the feed, so a second call must find nothing.
    EXPECT_TRUE(feed.TakeKeys().empty()) << c.what;
  }
  // KeyDown returns true for the press that toggles full screen, and false for plain Enter, which
  // is typed.
  KeyFeed feed;
  EXPECT_TRUE(feed.KeyDown(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT));
  EXPECT_FALSE(feed.KeyDown(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE));
}

// ---- The speaker's wave ----

constexpr double kRate = 48000;
// The height to either side of zero, so the wave swings by 0.5 from bottom to top.
constexpr double kAmplitude = 0.25;

// The wave is passed by reference because a later call must continue its phase and fade. The
// buffer starts silent, so it holds this wave's output alone.
std::vector<float> Wave(SquareWave& wave, double frequency, std::size_t samples) {
  std::vector<float> out(samples, 0.0f);
  wave.Mix(frequency, out);
  return out;
}

// The amplitude of the component at `hz` (one-second windows: bins of 1 Hz).
double Component(const std::vector<float>& s, double hz) {
  // Correlates the samples with a cosine and a sine; taking the length of the pair makes the
  // result independent of phase. A sine of amplitude 0.25 over 48000 samples sums to 6000, and 2 x
  // 6000 / 48000 gives 0.25 back. Whole frequencies fit whole cycles into the second, so other
  // whole frequencies cancel out.
  double re = 0, im = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double x = 2 * std::numbers::pi * hz * static_cast<double>(i) / kRate;
    re += s[i] * std::cos(x);
    im += s[i] * std::sin(x);
  }
  return 2 * std::hypot(re, im) / static_cast<double>(s.size());
}

TEST(WindowSpeaker, HarmonicsAboveHalfTheSampleRateDoNotFoldBack) {
  // 5000 Hz: harmonics at 5, 15, 25, 35 kHz; sampled naively at 48 kHz, the
  // 7th (35 kHz) comes back at 13 kHz with a seventh of the fundamental.
  SquareWave wave(kRate, kAmplitude);
  Wave(wave, 5000, 480);  // past the fade-in
  const auto s = Wave(wave, 5000, 48000);
  const double fundamental = Component(s, 5000);
  // A square wave's fundamental is 4/pi times its height, here about 0.318, and its third harmonic
  // a third of that, about 0.106.
  EXPECT_NEAR(fundamental, kAmplitude * 4 / std::numbers::pi, 0.01);
  EXPECT_NEAR(Component(s, 15000), fundamental / 3, 0.01);
  // Folding mirrors a frequency about the sample rate: 48 - 35 = 13, 48 - 45 = 3 and 55 - 48 = 7
  // kHz.
  for (const double alias : {13000.0, 3000.0, 7000.0})  // 35, 45 (55) kHz folded
    EXPECT_LT(Component(s, alias), fundamental * 1e-4) << alias;
}

// 18500 and 20000 Hz lie below half the sample rate, so dropping harmonics that cannot be sampled
// would not silence them; the limit of hearing has to.
TEST(WindowSpeaker, TonesAboveHearingAreSilent) {
  for (const int hz : {18500, 20000, 24000, 30000, 32767}) {
    SquareWave wave(kRate, kAmplitude);
    const auto s = Wave(wave, SpeakerOutput::TimerFrequency(hz), 4800);
    // The samples must be exactly zero, not just faint. ASSERT ends the test at the first one that
    // is not, instead of reporting thousands.
    for (const float v : s) ASSERT_EQ(v, 0.0f) << hz;
  }
  SquareWave wave(kRate, kAmplitude);
  EXPECT_TRUE(wave.Audible(SpeakerOutput::TimerFrequency(50)));
  EXPECT_TRUE(wave.Audible(SpeakerOutput::TimerFrequency(13579)));
}

TEST(WindowSpeaker, TonesFadeInAndOutWithoutClicks) {
  SquareWave wave(kRate, kAmplitude);
  // The ramp's length in samples: each millisecond is 48 of them.
  const auto ramp = static_cast<std::size_t>(SquareWave::kRampMs * kRate / 1000);
  // A low tone, whose edges a naive square would start and stop at full height.
  auto on = Wave(wave, 100, 2 * ramp);
  // Frequency 0 ends the tone. The same wave object is used, so the fade starts from the level the
  // tone had reached.
  auto off = Wave(wave, 0, 2 * ramp);
  double largestStep = 0;
  float previous = 0;
  // The previous sample carries over from one buffer to the next, so the step at their join is
  // measured too, as is the first step up from silence.
  for (const auto* part : {&on, &off}) {
    for (const float v : *part) {
      largestStep = std::max(largestStep, std::abs(static_cast<double>(v - previous)));
      previous = v;
    }
  }
  // The wave itself steps by 2 x amplitude at its own edges (100 Hz: every
  // 240 samples, the first after the tone starts); the tone's start and end
  // must not: within the ramp every step is a small part of that.
  for (std::size_t i = 1; i < ramp / 2; ++i)
    EXPECT_LT(std::abs(on[i] - on[i - 1]), 0.05 * kAmplitude) << i;
  EXPECT_GT(std::abs(on[2 * ramp - 1]), 0.9 * kAmplitude);  // full height after the ramp
  EXPECT_GT(std::abs(off[0]), 0.5 * kAmplitude);            // fading, not cut
  for (std::size_t i = ramp + 1; i < off.size(); ++i) EXPECT_EQ(off[i], 0.0f) << i;
  // The full swing is 2 x amplitude, or 0.5; the bound of 0.55 leaves a tenth more.
  EXPECT_LE(largestStep, 2.2 * kAmplitude);
}

// The divisor is rounded to the nearest whole number. For 1000 Hz, 1193.18 goes down to 1193; for
// 30000 Hz, 39.77 goes up to 40, which really sounds at 29829.5 Hz. Cutting off the fraction would
// give 39 and fail the second check.
TEST(WindowSpeaker, TheTimerMakesWholeDivisorsOfItsClock) {
  EXPECT_NEAR(SpeakerOutput::TimerFrequency(1000), 1193180.0 / 1193, 1e-9);
  EXPECT_NEAR(SpeakerOutput::TimerFrequency(30000), 1193180.0 / 40, 1e-9);
  EXPECT_NEAR(SpeakerOutput::TimerFrequency(50), 1193180.0 / 23864, 1e-9);
}

}  // namespace
}  // namespace zumbrix::platform::window
