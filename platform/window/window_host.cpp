#include "platform/window/window_host.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/files/trace_output.h"
#include "platform/outside/user_shell.h"
#include "platform/pc/frame_pacing.h"
#include "platform/pc/render.h"
#include "platform/process/stop_signals.h"
#include "platform/window/display.h"
#include "platform/window/keymap.h"
#include "platform/window/speaker_output.h"

namespace zumbrix::platform::window {

namespace {

using Clock = std::chrono::steady_clock;

// Events are looked at no more often than this while the program polls: a
// poll then costs a clock read, and a key still arrives well within a frame.
constexpr double kPumpMs = 1.0;

// The window's own notices, and how many show at once (a new one takes the
// place of the oldest).
constexpr std::string_view kFullScreenKey = "Full screen: Alt+Enter";
constexpr std::string_view kNoFullScreen = "Full screen is not available here";
constexpr std::size_t kMostNotices = 3;

// Whether there is anything a window could be shown on: an X or Wayland
// display, or the console's graphics devices.
bool DisplayInSight() {
  const auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
  };
  std::error_code error;
  return set("DISPLAY") || set("WAYLAND_DISPLAY") || std::filesystem::exists("/dev/dri", error);
}

// SDL's video for the run.
class SdlVideo {
 public:
  SdlVideo() {
    // The host handles SIGINT, SIGTERM and SIGHUP itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if ((!asked || !*asked) && !DisplayInSight()) {
      // Probing for one would only add the libraries' own complaints.
      SDL_SetError("no display");
      ok_ = false;
      return;
    }
    ok_ = SDL_Init(SDL_INIT_VIDEO) == 0;
    // With no display SDL falls back to drivers that show nothing: a window
    // there would wait for keys no one can type. Only asked for by name do
    // they count.
    const char* driver = ok_ ? SDL_GetCurrentVideoDriver() : nullptr;
    if (driver && (!asked || !*asked) &&
        (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy")) {
      SDL_SetError("no display");
      ok_ = false;
    }
  }
  ~SdlVideo() { SDL_Quit(); }
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

// The largest scale up to `scale` at which the window fits the display's
// usable area (at least 1).
int FittingScale(int scale) {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return scale;
  while (scale > 1 && (scale * kScreenWidth > usable.w || scale * kShownHeight > usable.h)) --scale;
  return scale;
}

class WindowHost final : public Host {
 public:
  WindowHost(Display& display, std::FILE* trace)
      : display_(display), trace_(trace), frameMs_(display.FrameMs()) {}

  Clock::time_point epoch() const { return epoch_; }

  void Attach(Machine& machine, SpeakerOutput* audio) {
    machine_ = &machine;
    audio_ = audio;
  }

  double NowMs() override {
    return std::chrono::duration<double, std::milli>(Clock::now() - epoch_).count();
  }

  // A program busy on tones shows its frames while it waits.
  void WaitUntilMs(double ms) override { StayAliveUntil(ms, true); }

  bool CursorBlinkShown() override { return BlinkPhaseAt(NowMs()).cursorShown; }

  void KeyboardRead() override {
    // A key is being taken: its effect is shown at the next empty read.
    pacing_.Read(NowMs(), !machine_->keyboard().Empty());
  }

  void KeyboardEmpty(KeyRead kind) override {
    StopIfAsked();
    const double now = pacing_.lastReadMs();
    if (now >= nextPumpMs_) {
      nextPumpMs_ = now + kPumpMs;
      Pump();
      StopIfAsked();
      if (TypeKeys()) return;
    }
    // The screen as the program shows it when it is ready for a key: a
    // drawing mode's cursor is on it now.
    if (pacing_.FrameDue(now)) Frame(now);
    if (kind == KeyRead::kWait || pacing_.EmptyPoll()) WaitUntilFrameOrEvent();
  }

  // Waiting on a program outside: the window stays alive, and a stop is let
  // through.
  void WaitingOutside() override {
    StopIfAsked();
    const double now = NowMs();
    if (now >= nextPumpMs_) {
      nextPumpMs_ = now + kPumpMs;
      Pump();
      StopIfAsked();
      TypeKeys();
    }
    if (now >= pacing_.nextFrameMs())
      Frame(now);
    else if (display_.NeedsRepaint())
      display_.Repaint();
  }

  void Trace(std::string_view event) override {
    if (!trace_) return;
    std::fprintf(trace_, "%.1f %.*s\n", NowMs(), static_cast<int>(event.size()), event.data());
    std::fflush(trace_);
  }

  void Bell() override {
    if (audio_) audio_->Bell(NowMs());
  }

  void ShowForAMoment() override {
    StopIfAsked();
    Frame(NowMs());
    StayAliveUntil(NowMs() + kMomentMs, false);
  }

  void Notice(std::string_view text) override {
    Host::Notice(text);
    if (notices_.size() == kMostNotices) notices_.erase(notices_.begin());
    notices_.push_back({std::string(text), std::nullopt});
    ShowNotices();
  }

 private:
  // Until `until`, the window alive, the keys taken and a stop let through:
  // the frames as they fall due (`whenBusy`: only those of a program busy on
  // tones), else a repaint the window asks for.
  void StayAliveUntil(double until, bool whenBusy) {
    for (;;) {
      StopIfAsked();
      const double now = NowMs();
      if (now >= until) return;
      Pump();
      StopIfAsked();
      TypeKeys();
      if (whenBusy ? pacing_.BusyFrameDue(now) : now >= pacing_.nextFrameMs()) {
        Frame(now);
      } else if (display_.NeedsRepaint()) {
        display_.Repaint();
      }
      const double left = std::min(until, pacing_.nextFrameMs()) - NowMs();
      if (left >= 1.0) {
        WaitForEvents(static_cast<int>(left));
      } else if (left > 0) {
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(left));
      }
    }
  }

  // A notice on the screen, until its time is up once it has shown.
  struct ShownNotice {
    std::string text;
    std::optional<double> untilMs;
  };

  void ShowNotices() {
    std::vector<std::string> texts;
    for (const ShownNotice& notice : notices_) texts.push_back(notice.text);
    display_.SetNotices(texts);
  }

  // Notices whose time is up go; those that show from now on get theirs.
  void KeepNotices(double now) {
    const auto over = [now](const ShownNotice& n) { return n.untilMs && *n.untilMs <= now; };
    if (std::erase_if(notices_, over) > 0) ShowNotices();
  }
  void NoticesShown(double now) {
    for (ShownNotice& notice : notices_)
      if (!notice.untilMs) notice.untilMs = now + kNoticeMs;
  }

  void ToggleFullScreen() {
    if (!display_.ToggleFullScreen()) Notice(kNoFullScreen);
  }

  // Told once a run: the window can fill the screen without its frame.
  void Maximised() {
    display_.NeedRepaint();
    if (toldFullScreen_) return;
    toldFullScreen_ = true;
    Notice(kFullScreenKey);
  }

  void StopIfAsked() {
    if (closed_) throw RunStopped{0, true};
    if (StopSignals::Asked() != 0) {
      StopSignals::Seen();
      throw RunStopped{0, true};
    }
  }

  void Pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
    feed_.Settle();
  }

  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_KEYDOWN:
        if (feed_.KeyDown(event.key.keysym.scancode, event.key.keysym.sym, event.key.keysym.mod))
          ToggleFullScreen();
        return;
      case SDL_TEXTINPUT:
        feed_.Text(event.text.text);
        return;
      case SDL_QUIT:
        closed_ = true;
        break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            closed_ = true;
            break;
          case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            frameMs_ = display_.FrameMs();
            display_.NeedRepaint();
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            display_.SizeChanged(event.window.data1, event.window.data2);
            break;
          case SDL_WINDOWEVENT_MAXIMIZED:
            Maximised();
            break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESIZED:
          case SDL_WINDOWEVENT_RESTORED:
            display_.NeedRepaint();
            break;
          default:
            break;
        }
        break;
      default:
        break;
    }
    feed_.Settle();
  }

  // Types what the keyboard gave into the BIOS buffer (a full buffer drops
  // keys, as the PC's does); true when there was anything.
  bool TypeKeys() {
    auto keys = feed_.TakeKeys();
    if (keys.empty()) return false;
    for (auto& key : keys) machine_->keyboard().Type(std::move(key));
    pacing_.KeysCame();
    return true;
  }

  void Frame(double now) {
    KeepNotices(now);
    // Rendering is skipped while nothing it reads has changed, and a picture
    // goes to the window only when it differs from the one there.
    const Adapter& adapter = machine_->adapter();
    const BlinkPhase phase = BlinkPhaseAt(now);
    if (!rendered_ || !SameScreen(adapter, *rendered_) ||
        phase.charactersShown != renderedPhase_.charactersShown ||
        phase.cursorShown != renderedPhase_.cursorShown) {
      RenderScreen(adapter, phase, std::span<Rgb, kScreenWidth * kScreenHeight>(next_));
      rendered_ = adapter;
      renderedPhase_ = phase;
      if (next_ != pixels_ || !shown_) {
        pixels_.swap(next_);
        display_.Show(pixels_);
        shown_ = true;
      }
    }
    if (display_.NeedsRepaint()) display_.Repaint();
    NoticesShown(now);
    pacing_.Framed(now, frameMs_);
    // Without a sound card nothing else drops the tones that have ended.
    if (!audio_) machine_->speaker().ToneAt(now);
  }

  void WaitUntilFrameOrEvent() {
    const double left = pacing_.nextFrameMs() - NowMs();
    WaitForEvents(std::max(1, static_cast<int>(std::ceil(left))));
    StopIfAsked();
    TypeKeys();
  }

  void WaitForEvents(int ms) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, ms)) {
      Handle(event);
      Pump();
    }
  }

  Display& display_;
  std::FILE* trace_;
  Machine* machine_ = nullptr;
  SpeakerOutput* audio_ = nullptr;
  KeyFeed feed_;
  const Clock::time_point epoch_ = Clock::now();
  std::vector<Rgb> pixels_ = std::vector<Rgb>(kScreenWidth * kScreenHeight);  // in the window
  std::vector<Rgb> next_ = std::vector<Rgb>(kScreenWidth * kScreenHeight);
  bool shown_ = false;
  std::optional<Adapter> rendered_;  // what pixels_ shows
  BlinkPhase renderedPhase_;
  double frameMs_;
  FramePacing pacing_;
  double nextPumpMs_ = 0;
  bool closed_ = false;
  std::vector<ShownNotice> notices_;
  bool toldFullScreen_ = false;
};

// What the last resort of a stop ends at once: the machine's programs
// outside and its unfinished files, and the user's shell.
void GiveUpEverything() {
  GiveUpAtOnce();
  EndUserShellNow();
}

void CannotOpen(std::ostream& errors, const std::string& reason) {
  errors << "zumbrix: cannot open a window (" << reason
         << "); use --headless to run without a display\n";
}

}  // namespace

int RunWindow(const Options& options, const Program& program, std::ostream& errors) {
  // Before the window shows: a stop asked for as soon as it can be seen is
  // taken at the program's first call, not as a kill.
  StopSignals signals(GiveUpEverything, StopWaitingForUserShell);
  SdlVideo video;
  if (!video.ok()) {
    CannotOpen(errors, SDL_GetError());
    return 1;
  }
  std::string error;
  auto display = Display::Open(FittingScale(options.scale), error, options.title);
  if (!display) {
    CannotOpen(errors, error);
    return 1;
  }

  TraceOutput traceOutput;
  if (!traceOutput.Open(options.traceFile, errors)) return 2;
  std::FILE* trace = traceOutput.get();

  WindowHost host(*display, trace);
  Machine machine(host, Disk(options.drive, options.resources));
  machine.printer().PrintThrough(options.printer);
  std::unique_ptr<SpeakerOutput> audio;
  if (!options.mute) {
    audio = SpeakerOutput::Open(machine.speaker(), host.epoch(), error);
    if (!audio) errors << "zumbrix: no sound (" << error << ")\n";
  }
  host.Attach(machine, audio.get());
  SDL_StartTextInput();
  const int status = RunToEnd(program, machine);
  // The audio thread stops before the speaker it reads goes away.
  audio.reset();
  return traceOutput.Close(errors) ? status : 2;
}

}  // namespace zumbrix::platform::window
