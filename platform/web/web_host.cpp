#include "platform/web/web_host.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/files/png.h"
#include "platform/headless/script.h"
#include "platform/pc/frame_pacing.h"
#include "platform/pc/key_codes.h"
#include "platform/pc/render.h"
#include "platform/pc/speaker.h"
#include "platform/web/page_calls.h"
#include "platform/window/square_wave.h"

namespace zumbrix::platform::web {

namespace {

using headless::MemoryDump;
using headless::Shot;
using headless::Step;
using headless::TextDump;
using headless::TypeAhead;
using headless::TypeKey;
using headless::WaitTicks;

// The harness's rules of a scripted run: an empty read moves the script's
// clock by a millisecond, and after this many empty polls in a row with the
// script used up the program is taken to be waiting for a key.
using headless::kEmptyReadMs;
using headless::kIdlePolls;
// While a script types, the browser gets its turn about this often (ms of
// real time): the page stays alive and shows the screen as it goes. The real
// clock is looked at every kReadsBetweenLooks reads.
constexpr double kScriptSliceMs = 100.0;
constexpr int kReadsBetweenLooks = 256;
// Paced as the window paces itself (FramePacing), the browser's turns its
// rests, with a frame every display refresh.
constexpr double kFrameMs = 1000.0 / 60.0;
// A program waiting for a key on a screen where nothing blinks is looked at
// this often all the same.
constexpr double kQuietWaitMs = 1000.0;

std::uint32_t Rgba(Rgb p) {
  // Bytes R, G, B, A in memory, as a canvas takes them.
  return 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
}

class WebHost final : public Host {
 public:
  explicit WebHost(std::string_view script)
      : typist_(script), scripted_(!script.empty()), tracing_(zumbrix_page_tracing() != 0) {
    realAtMs_ = zumbrix_page_now();
    lastTurnMs_ = realAtMs_;
  }

  void Attach(Machine& machine) { machine_ = &machine; }

  // Keys of a leading {ahead} are in the buffer before the program starts.
  void TypeLeadingAhead() { typist_.TypeLeadingAhead(machine_->keyboard()); }

  double NowMs() override {
    if (scripted_) return clockMs_;
    return clockMs_ + (zumbrix_page_now() - realAtMs_);
  }

  void WaitUntilMs(double ms) override {
    if (scripted_) {
      clockMs_ = std::max(clockMs_, ms);
      TakeTurnNowAndThen();
      return;
    }
    for (;;) {
      const double now = NowMs();
      if (now >= ms) return;
      if (pacing_.BusyFrameDue(now)) Frame(now);
      const double next = pacing_.nextFrameMs();
      Sleep(std::min(ms, next > now ? next : now + kFrameMs) - now);
    }
  }

  // A script's screens are those of the harness: the hidden half.
  bool CursorBlinkShown() override { return scripted_ ? false : BlinkPhaseAt(NowMs()).cursorShown; }

  void KeyboardRead() override {
    const bool keyThere = !machine_->keyboard().Empty();
    pacing_.Read(NowMs(), keyThere);
    if (keyThere) {
      typist_.KeyFound();
      pacing_.KeysCame();
    }
  }

  void KeyboardEmpty(KeyRead kind) override {
    if (scripted_) {
      Scripted(kind);
      return;
    }
    if (!firstFrame_) Frame(NowMs());
    const double now = NowMs();
    if (pacing_.FrameDue(now)) Frame(now);
    const bool rest = kind == KeyRead::kPoll && pacing_.EmptyPoll();
    if (!idleSaid_ && (kind == KeyRead::kWait || pacing_.emptyPolls() >= kIdlePolls)) SayIdle();
    // A program waiting for a key changes nothing on the screen by itself,
    // and one polling changes it only when its cursor blinks: the page
    // wakes it for that, or for a key.
    if (kind == KeyRead::kWait || rest)
      Sleep(std::max(1.0, UntilSomethingChanges(kind, now) - now));
  }

  void Trace(std::string_view event) override {
    if (!tracing_) return;
    const std::string text(event);
    zumbrix_page_trace(text.c_str(), NowMs());
  }

  void SpeakerChanged() override {
    // A script runs on its own clock, far faster than its tones: it is silent.
    if (scripted_) return;
    const double now = NowMs();
    const std::optional<Tone> tone = machine_->speaker().ToneAt(now);
    if (!tone) {
      zumbrix_page_tone(0, now, now, now, window::SquareWave::kRampMs);
      return;
    }
    const double hz = TimerFrequency(tone->frequency);
    zumbrix_page_tone(hz < window::SquareWave::kHearingHz ? hz : 0, tone->startMs, tone->endMs, now,
                      window::SquareWave::kRampMs);
  }

  void Bell() override {
    if (!scripted_) zumbrix_page_bell();
  }

  bool KeysFromScript() const override { return scripted_; }

  // As the window: the screen now, kept in sight a moment while keys go into
  // the buffer. A script's run, as the harness's, goes straight on.
  void ShowForAMoment() override {
    if (scripted_) return;
    Frame(NowMs());
    const double until = NowMs() + kMomentMs;
    for (double now = NowMs(); now < until; now = NowMs()) Sleep(until - now);
  }

  void Notice(std::string_view text) override {
    Host::Notice(text);
    ShowNotice(text);
  }

  // Keys a person typed: into the buffer (a full one drops them, as the PC's
  // does), or, while a script types, kept until it is used up.
  void PersonTyped(std::vector<std::string> keys) {
    for (auto& key : keys) {
      if (scripted_)
        held_.push_back(std::move(key));
      else
        machine_->keyboard().Type(std::move(key));
    }
  }

  const Adapter& Screen() const { return machine_->adapter(); }

  // The page is going away: the run stops as soon as the program has its turn.
  void Stop() { stopAsked_ = true; }

 private:
  // One empty read of a scripted run, by the harness's rules. When the script
  // is used up and the program waits for a key, the page's keys take over.
  void Scripted(KeyRead kind) {
    clockMs_ += kEmptyReadMs;
    TakeTurnNowAndThen();
    if (!typist_.EmptyRead(kind, clockMs_, machine_->keyboard(),
                           [this](const Step& step) { Dump(step); }))
      return;
    EndScript();
    // The page sees the screen as the harness's at-end dumps show it before
    // the program goes on.
    SleepFrame(NowMs());
  }

  // From here on the clock is real, going on from the script's time, and
  // the keys are the page's.
  void EndScript() {
    Trace("idle");
    scripted_ = false;
    realAtMs_ = zumbrix_page_now();
    pacing_.SetEmptyPolls(kIdlePolls);
    Frame(NowMs());
    SayIdle();
    for (auto& key : held_) machine_->keyboard().Type(std::move(key));
    held_.clear();
  }

  void SayIdle() {
    idleSaid_ = true;
    zumbrix_page_idle();
  }

  // While a script types: the browser's turn now and then, with the screen
  // as it is.
  void TakeTurnNowAndThen() {
    // Reading the page's clock costs a call out of the program: a look at
    // every so many reads is often enough.
    if (++readsSinceLook_ < kReadsBetweenLooks) return;
    readsSinceLook_ = 0;
    const double real = zumbrix_page_now();
    if (real - lastTurnMs_ < kScriptSliceMs) return;
    Frame(NowMs());
    Sleep(0);
    lastTurnMs_ = zumbrix_page_now();
  }

  // Until the next frame is due, or a key or the page wakes the program.
  void SleepFrame(double now) { Sleep(std::max(1.0, pacing_.nextFrameMs() - now)); }

  // When what the program shows may next change without a key: the text
  // screen's blink, or a cursor the polling program blinks itself; a
  // graphics screen waiting for a key, never.
  double UntilSomethingChanges(KeyRead kind, double now) const {
    if (kind == KeyRead::kWait && machine_->adapter().mode != 0) return now + kQuietWaitMs;
    const BlinkPhase phase = BlinkPhaseAt(now);
    for (double at = std::floor(now / kFrameMs) + 1;; ++at) {
      const BlinkPhase next = BlinkPhaseAt(at * kFrameMs);
      if (next.cursorShown != phase.cursorShown || next.charactersShown != phase.charactersShown)
        return at * kFrameMs;
    }
  }

  // The browser's turn. The page being closed ends the run there, as a
  // person closing the window does: a picture not saved is kept.
  void Sleep(double ms) {
    zumbrix_page_sleep(ms);
    if (stopAsked_) throw RunStopped{0, true};
  }

  void Dump(const Step& step) {
    const Adapter& adapter = machine_->adapter();
    if (const auto* shot = std::get_if<Shot>(&step)) {
      std::vector<Rgb> pixels(kScreenWidth * kScreenHeight);
      RenderScreen(adapter, BlinkPhaseAt(clockMs_),
                   std::span<Rgb, kScreenWidth * kScreenHeight>(pixels));
      const std::vector<std::uint8_t> png = EncodePng(pixels, kScreenWidth, kScreenHeight);
      zumbrix_page_dump(shot->file.c_str(), png.data(), png.size());
    } else if (const auto* mem = std::get_if<MemoryDump>(&step)) {
      zumbrix_page_dump(mem->file.c_str(), adapter.memory.data(), adapter.memory.size());
    } else if (const auto* text = std::get_if<TextDump>(&step)) {
      const std::string screen = ScreenText(adapter);
      zumbrix_page_dump(text->file.c_str(), reinterpret_cast<const std::uint8_t*>(screen.data()),
                        screen.size());
    }
  }

  // The screen to the page when it differs from the one there.
  void Frame(double now) {
    const Adapter& adapter = machine_->adapter();
    const BlinkPhase phase = BlinkPhaseAt(now);
    // Only the text screen blinks.
    const bool blinks = adapter.mode == 0;
    if (!rendered_ || !SameScreen(adapter, *rendered_) ||
        (blinks && (phase.charactersShown != renderedPhase_.charactersShown ||
                    phase.cursorShown != renderedPhase_.cursorShown))) {
      RenderScreen(adapter, phase, std::span<Rgb, kScreenWidth * kScreenHeight>(rgb_));
      rendered_ = adapter;
      renderedPhase_ = phase;
      if (rgb_ != shown_ || !firstFrame_) {
        shown_ = rgb_;
        std::transform(rgb_.begin(), rgb_.end(), rgba_.begin(), Rgba);
        zumbrix_page_present(reinterpret_cast<const std::uint8_t*>(rgba_.data()));
        firstFrame_ = true;
      }
    }
    pacing_.Framed(now, kFrameMs);
    // Nothing else drops the tones that have ended.
    machine_->speaker().ToneAt(now);
  }

  headless::ScriptTypist typist_;
  bool scripted_;
  const bool tracing_;
  Machine* machine_ = nullptr;
  // The run's clock: the script's while it types; then clockMs_ plus the
  // real time since realAtMs_.
  double clockMs_ = 0;
  double realAtMs_ = 0;
  double lastTurnMs_ = 0;
  int readsSinceLook_ = 0;
  FramePacing pacing_;
  bool idleSaid_ = false;
  bool firstFrame_ = false;
  bool stopAsked_ = false;
  std::deque<std::string> held_;
  std::vector<Rgb> rgb_ = std::vector<Rgb>(kScreenWidth * kScreenHeight);
  std::vector<Rgb> shown_;  // on the page
  std::vector<std::uint32_t> rgba_ = std::vector<std::uint32_t>(kScreenWidth * kScreenHeight);
  std::optional<Adapter> rendered_;
  BlinkPhase renderedPhase_;
};

WebHost* running = nullptr;
Machine* runningMachine = nullptr;

// The text of a key event when it is one character (a printable key), else
// empty ("ArrowUp", "Shift").
std::string_view OneCharacter(std::string_view key) {
  if (key.empty()) return {};
  const auto lead = static_cast<unsigned char>(key[0]);
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return key.size() == length ? key : std::string_view{};
}

}  // namespace

int RunWeb(const Options& options, const Program& program) {
  try {
    headless::CheckScript(options.keys);
  } catch (const headless::ScriptError& e) {
    const std::string message = "bad key script at " +
                                headless::DescribePosition(options.keys, e.position) + ": " +
                                e.what();
    zumbrix_page_script_error(message.c_str());
    return RunWeb(Options{{}, options.drive, options.resources}, program);
  }
  WebHost host(options.keys);
  Machine machine(host, Disk(options.drive, options.resources));
  host.Attach(machine);
  host.TypeLeadingAhead();
  running = &host;
  runningMachine = &machine;
  const int status = RunToEnd(program, machine);
  running = nullptr;
  runningMachine = nullptr;
  return status;
}

Machine* RunningMachine() {
  return runningMachine;
}

void ShowNotice(std::string_view text) {
  const std::string line(text);
  zumbrix_page_notice(line.c_str(), kNoticeMs);
}

}  // namespace zumbrix::platform::web

using zumbrix::platform::KeyAction;
using zumbrix::platform::KeyModifiers;
using zumbrix::platform::KeyPress;

// A key pressed on the page, as its event names it (`code` the key's place,
// `key` its meaning in the layout); the key strings go into the keyboard.
// Returns 1 when the key belongs to the editor (the page keeps it from the
// browser), 3 when it asks for full screen (Alt+Enter), 0 for a key the
// editor has no use for (a modifier by itself).
extern "C" EMSCRIPTEN_KEEPALIVE int zumbrix_key(const char* code, const char* key, int shift,
                                                int ctrl, int alt) {
  using namespace zumbrix::platform;
  using web::running;
  const KeyModifiers modifiers{shift != 0, ctrl != 0, alt != 0};
  const std::string_view text = web::OneCharacter(key);
  KeyPress press;
  if (const int usage = UsageOfCodeName(code)) press = TranslateUsage(usage, modifiers);
  std::vector<std::string> keys;
  switch (press.action) {
    case KeyAction::kToggleFullScreen:
      return 3;
    case KeyAction::kType:
      keys.push_back(press.key);
      break;
    case KeyAction::kTypeUnlessText:
      // The keypad: Num Lock has decided, and says so by the key's text.
      if (!text.empty() && !modifiers.ctrl && !modifiers.alt)
        keys = TranslateText(text);
      else if (!press.key.empty())
        keys.push_back(press.key);
      break;
    case KeyAction::kNothing:
      if (modifiers.ctrl && !modifiers.alt) {
        // Ctrl with a letter or punctuation: the layout's key, in lower case.
        if (text.size() == 1) {
          const char c = text[0];
          press = TranslateCtrl(static_cast<char32_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
          if (press.action == KeyAction::kType) keys.push_back(press.key);
        }
      } else if (!text.empty()) {
        keys = TranslateText(text);
      }
      break;
  }
  const bool ours = !keys.empty() || press.action != KeyAction::kNothing;
  if (running && !keys.empty()) running->PersonTyped(std::move(keys));
  return ours ? 1 : 0;
}

// The page is being closed: the run ends at once (the page then lets the
// program have its turn), keeping a picture not saved as ZUMBRnnn.PIC.
extern "C" EMSCRIPTEN_KEEPALIVE void zumbrix_stop() {
  using zumbrix::platform::web::running;
  if (running) running->Stop();
}

// The 16384 bytes of display memory of the run in the page.
extern "C" EMSCRIPTEN_KEEPALIVE const std::uint8_t* zumbrix_memory() {
  using zumbrix::platform::web::running;
  return running ? running->Screen().memory.data() : nullptr;
}
