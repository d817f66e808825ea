#include "platform/headless/harness.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/files/png.h"
#include "platform/files/trace_output.h"
#include "platform/headless/script.h"
#include "platform/outside/user_shell.h"
#include "platform/pc/render.h"
#include "platform/pc/speaker.h"
#include "platform/process/stop_signals.h"

namespace zumbrix::platform::headless {

namespace {

// Writes a dump, or says that it could not: a full disk may show only when
// the file is closed.
void WriteDump(const std::string& file, std::string_view bytes, std::ostream& errors) {
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) errors << "zumbrix: cannot write " << file << "\n";
}

bool HasDumps(const std::vector<Step>& steps) {
  for (const Step& s : steps)
    if (!std::holds_alternative<WaitTicks>(s)) return true;
  return false;
}

class HeadlessHost final : public Host {
 public:
  // `script` has been checked and outlives the host.
  HeadlessHost(std::string_view script, std::vector<Step> atEnd, std::FILE* trace,
               std::ostream& errors)
      : typist_(script),
        atEnd_(std::move(atEnd)),
        keepSeen_(HasDumps(atEnd_)),
        trace_(trace),
        errors_(errors) {}

  void Attach(Machine& machine) {
    machine_ = &machine;
    Remember();
  }

  // Keys of a leading {ahead} are in the buffer before the program starts.
  void TypeLeadingAhead() { typist_.TypeLeadingAhead(machine_->keyboard()); }

  double NowMs() override { return clockMs_.load(std::memory_order_relaxed); }
  void WaitUntilMs(double ms) override {
    StopIfAsked();
    SetClock(std::max(NowMs(), ms));
  }
  // Headless, time passes outside the simulated clock; a stop is let through.
  void WaitingOutside() override { StopIfAsked(); }
  // Always the hidden half: a dump shows the picture as painted, never a
  // cursor caught at one moment of its blink.
  bool CursorBlinkShown() override { return false; }

  void KeyboardRead() override {
    lastRead_.store(std::chrono::steady_clock::now().time_since_epoch().count());
    if (!machine_->keyboard().Empty()) typist_.KeyFound();
    Remember();
  }

  void KeyboardEmpty(KeyRead kind) override {
    StopIfAsked();
    SetClock(NowMs() + kEmptyReadMs);
    const bool idle = typist_.EmptyRead(kind, NowMs(), machine_->keyboard(), [this](const Step& s) {
      double clockMs = NowMs();
      Dump(s, machine_->adapter(), clockMs);
    });
    if (!idle) return;
    Trace("idle");
    // The screen as the program shows it while it waits, before the run
    // unwinds: a drawing mode's cursor is on it.
    RunAtEnd();
    throw RunStopped{0};
  }

  void Trace(std::string_view event) override { WriteEvent(event); }

  bool KeysFromScript() const override { return true; }

  // The run has ended on this thread: the machine is as the program left it.
  // Once, at whatever ended the run.
  void RunAtEnd() {
    if (atEndRun_.exchange(true)) return;
    double clockMs = NowMs();
    for (const Step& step : atEnd_) Dump(step, machine_->adapter(), clockMs);
  }

  // On the watchdog's thread, while the program's may still be running: the
  // trace ends with "hang" and takes no more events, and the dumps show the
  // machine as it was at the program's last keyboard read (the program
  // stops at its next one). False when the trace could not be had: the
  // program is held in a write to it (a pipe no one reads).
  bool EndHung() {
    std::lock_guard guard(seenLock_);
    // A second at most, a try at a time.
    std::unique_lock trace(traceLock_, std::defer_lock);
    for (int tries = 0; tries < 100 && !trace.try_lock(); ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (trace.owns_lock()) WriteEvent("hang", /*last=*/true, trace);
    if (!atEndRun_.exchange(true)) {
      double clockMs = seenClockMs_;
      for (const Step& step : atEnd_) Dump(step, seen_, clockMs);
    }
    return trace.owns_lock();
  }

  // Real time since the program last asked for a key.
  double SecondsSinceRead() const {
    const auto then = std::chrono::steady_clock::duration(lastRead_.load());
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now - then).count();
  }

 private:
  // A stop signal ends the run as a person ends it: the picture is kept.
  static void StopIfAsked() {
    if (StopSignals::Asked() == 0) return;
    StopSignals::Seen();
    throw RunStopped{0, true};
  }

  // What a dump after a hang shows; the copy is made only when there are
  // dumps to show it.
  void Remember() {
    if (!keepSeen_) return;
    std::lock_guard guard(seenLock_);
    seenClockMs_ = NowMs();
    seen_ = machine_->adapter();
  }

  void SetClock(double ms) { clockMs_.store(ms, std::memory_order_relaxed); }

  // Events come from the program's thread and, at a hang, the watchdog's;
  // the time is read under the lock, so the trace stays in time order.
  void WriteEvent(std::string_view event, bool last = false) {
    std::unique_lock guard(traceLock_);
    WriteEvent(event, last, guard);
  }
  void WriteEvent(std::string_view event, bool last, const std::unique_lock<std::mutex>&) {
    if (trace_ && !traceStopped_)
      std::fprintf(trace_, "%.1f %.*s\n", NowMs(), static_cast<int>(event.size()), event.data());
    traceStopped_ = traceStopped_ || last;
  }

  // A directive of --at-end on the machine as `adapter` shows it; a {wait}
  // there moves `clockMs`, the time a shot's blinking is seen at.
  void Dump(const Step& step, const Adapter& adapter, double& clockMs) {
    if (const auto* wait = std::get_if<WaitTicks>(&step)) {
      clockMs += TicksToMs(wait->ticks);
    } else if (const auto* shot = std::get_if<Shot>(&step)) {
      std::vector<Rgb> pixels(kScreenWidth * kScreenHeight);
      RenderScreen(adapter, BlinkPhaseAt(clockMs),
                   std::span<Rgb, kScreenWidth * kScreenHeight>(pixels));
      if (!WritePng(shot->file, pixels, kScreenWidth, kScreenHeight))
        errors_ << "zumbrix: cannot write " << shot->file << "\n";
    } else if (const auto* mem = std::get_if<MemoryDump>(&step)) {
      WriteDump(mem->file, {reinterpret_cast<const char*>(adapter.memory.data()), kDisplayBytes},
                errors_);
    } else if (const auto* text = std::get_if<TextDump>(&step)) {
      WriteDump(text->file, ScreenText(adapter), errors_);
    }
  }

  ScriptTypist typist_;
  std::vector<Step> atEnd_;
  const bool keepSeen_;
  std::FILE* trace_;
  std::ostream& errors_;
  std::mutex traceLock_;
  bool traceStopped_ = false;
  Machine* machine_ = nullptr;
  // Written only by the program's thread; read by the watchdog's for "hang".
  std::atomic<double> clockMs_ = 0;
  // Set by whichever thread runs the at-end dumps first.
  std::atomic<bool> atEndRun_ = false;
  std::atomic<std::chrono::steady_clock::rep> lastRead_{
      std::chrono::steady_clock::now().time_since_epoch().count()};
  // The machine at the program's last keyboard read.
  std::mutex seenLock_;
  Adapter seen_;
  double seenClockMs_ = 0;
};

// Ends a run whose program has stopped asking for keys: there is no way to
// unwind it, so `hung` writes what the run must leave and exits.
class HangWatchdog {
 public:
  HangWatchdog(const HeadlessHost& host, double seconds, std::function<void()> hung)
      : host_(host), seconds_(seconds), hung_(std::move(hung)) {
    thread_ = std::thread([this] { Watch(); });
  }
  ~HangWatchdog() {
    {
      std::lock_guard guard(lock_);
      done_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

 private:
  void Watch() {
    std::unique_lock guard(lock_);
    while (!wake_.wait_for(guard, std::chrono::milliseconds(100), [this] { return done_; }))
      if (host_.SecondsSinceRead() >= seconds_) hung_();
  }

  const HeadlessHost& host_;
  double seconds_;
  std::function<void()> hung_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread thread_;
};

// What a give-up that leaves without unwinding the program ends at once: the
// machine's programs outside and its unfinished files, and the user's shell.
void GiveUpEverything() {
  GiveUpAtOnce();
  EndUserShellNow();
}

bool DirectivesOnly(const std::vector<Step>& steps) {
  for (const Step& s : steps)
    if (std::holds_alternative<TypeKey>(s) || std::holds_alternative<TypeAhead>(s)) return false;
  return true;
}

}  // namespace

int RunHeadless(const Options& options, const Program& program, std::ostream& errors) {
  // A shell that holds the run lets go at the signal itself.
  StopSignals signals(GiveUpEverything, StopWaitingForUserShell);
  std::vector<Step> atEnd;
  try {
    CheckScript(options.keys);
  } catch (const ScriptError& e) {
    errors << "zumbrix: bad key script at " << DescribePosition(options.keys, e.position) << ": "
           << e.what() << "\n";
    return 2;
  }
  try {
    atEnd = ParseScript(options.atEnd);
  } catch (const ScriptError& e) {
    errors << "zumbrix: bad --at-end at " << DescribePosition(options.atEnd, e.position) << ": "
           << e.what() << "\n";
    return 2;
  }
  if (!DirectivesOnly(atEnd)) {
    errors << "zumbrix: --at-end takes only {shot}, {mem} and {text}\n";
    return 2;
  }

  // A FIFO is waited for its reader as long as the run for a key read.
  TraceOutput traceOutput;
  if (!traceOutput.Open(options.traceFile, errors, options.hangSeconds)) return 2;

  HeadlessHost host(options.keys, std::move(atEnd), traceOutput.get(), errors);
  Machine machine(host, Disk(options.drive, options.resources));
  machine.printer().PrintThrough(options.printer);
  host.Attach(machine);
  host.TypeLeadingAhead();
  int status;
  {
    HangWatchdog watchdog(host, options.hangSeconds, [&] {
      // Nothing of ours is left running or half written.
      GiveUpEverything();
      const bool traced = host.EndHung();
      std::fflush(stdout);
      std::_Exit(traced && traceOutput.Close(errors) ? 3 : 2);
    });
    status = RunToEnd(program, machine);
  }
  host.RunAtEnd();
  const bool traced = traceOutput.Close(errors);
  // Stopped by a signal, with the picture kept: the process ends as the
  // signal would have ended it.
  if (const int signal = StopSignals::Asked()) StopSignals::EndBy(signal);
  return traced ? status : 2;
}

}  // namespace zumbrix::platform::headless
