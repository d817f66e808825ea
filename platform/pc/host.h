// What runs the stand-in PC: the SDL window or the headless harness. The host
// owns the clock, decides what happens when the program finds the keyboard
// empty, and hears about everything a person would see or hear.
#pragma once

#include <string>
#include <string_view>

namespace zumbrix::platform {

enum class KeyRead { kPoll, kWait };

// How long a host with a screen keeps a screen the program shows for a
// moment (ShowForAMoment), and a notice over the picture (Notice).
inline constexpr double kMomentMs = 400;
inline constexpr double kNoticeMs = 4000;

// Thrown by a host to stop the run from inside a keyboard read (the headless
// script is used up, the window was closed). Not a failure of the program.
// `byPerson` when a person ended the run before the program did (the window
// closed, a stop signal): a picture not saved is then kept.
struct RunStopped {
  int status;
  bool byPerson = false;
};

class Host {
 public:
  virtual ~Host() = default;

  // The run's clock in milliseconds: real time in the window, simulated time headless.
  virtual double NowMs() = 0;
  // Returns when the clock has reached `ms` (a tone that must end first).
  virtual void WaitUntilMs(double ms) = 0;
  // Whether a blinking cursor the program draws itself is in its shown half
  // now: the window follows the adapter's cursor rate; the harness keeps one
  // fixed half, so the same script gives the same screens.
  virtual bool CursorBlinkShown() = 0;
  // A keyboard read is about to look at the buffer: the program is alive.
  virtual void KeyboardRead() {}
  // A keyboard read found the buffer empty; the host may type keys, let
  // time pass, present a frame, or throw RunStopped.
  virtual void KeyboardEmpty(KeyRead kind) = 0;
  // One event of the run, in the words of the trace ("tone 50 1", "mode 0 80").
  virtual void Trace(std::string_view event) = 0;
  // The speaker's queue changed (a tone started, or silence); the window's
  // audio follows it.
  virtual void SpeakerChanged() {}
  // The standard bell.
  virtual void Bell() {}
  // Whether keys come from a script, which types the next one as soon as a
  // read finds the buffer empty, rather than from a person. A program that
  // runs beside ours (a shell) then lets its output settle before each read.
  virtual bool KeysFromScript() const { return false; }
  // The screen as it is now is one the person is meant to see before the
  // next (the inverted picture after F4 on the menu), however quickly the
  // program goes on. A host with a screen shows it now and keeps it in sight
  // for kMomentMs, handling events meanwhile (keys go into the buffer, a
  // stop request throws RunStopped). The harness does nothing: no event, and
  // its clock stays where it is.
  virtual void ShowForAMoment() {}
  // A short notice for the person, in the host's own words ("Page printed:
  // ZUMBP001.PNG"), not the program's: a host with a screen draws it over
  // the picture for kNoticeMs from when it first shows, never into display
  // memory. Every host traces it as `notice "TEXT"`.
  virtual void Notice(std::string_view text) { Trace("notice \"" + std::string(text) + "\""); }
};

}  // namespace zumbrix::platform
