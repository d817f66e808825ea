#include "platform/headless/harness.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/headless/script.h"
#include "platform/png.h"
#include "platform/render.h"
#include "platform/trace_output.h"

namespace zumbrix::platform::headless {

namespace {

// After this many empty polls in a row with the script used up, the program
// is taken to be waiting for a key.
constexpr int kIdlePolls = 2000;
constexpr double kEmptyReadMs = 1.0;

class HeadlessHost final : public Host {
 public:
  HeadlessHost(std::vector<Step> script, std::vector<Step> atEnd, std::FILE* trace)
      : script_(std::move(script)), atEnd_(std::move(atEnd)), trace_(trace) {}

  void Attach(Machine& machine) { machine_ = &machine; }

  // Keys of a leading {ahead} are in the buffer before the program starts.
  void TypeLeadingAhead() {
    while (next_ < script_.size() && std::holds_alternative<TypeAhead>(script_[next_]))
      RunDirective(script_[next_++]);
  }

  double NowMs() override { return clockMs_; }
  void WaitUntilMs(double ms) override { clockMs_ = std::max(clockMs_, ms); }
  // Always the hidden half: a dump shows the picture as painted, never a
  // cursor caught at one moment of its blink.
  bool CursorBlinkShown() override { return false; }

  void KeyboardRead() override {
    lastRead_.store(std::chrono::steady_clock::now().time_since_epoch().count());
    if (!machine_->keyboard().Empty()) emptyPolls_ = 0;
  }

  void KeyboardEmpty(KeyRead kind) override {
    clockMs_ += kEmptyReadMs;
    // While a {wait} lasts the program runs on; its reads are not idleness.
    if (waitingUntilMs_) {
      if (clockMs_ < *waitingUntilMs_) return;
      waitingUntilMs_.reset();
    } else if (kind == KeyRead::kPoll) {
      ++emptyPolls_;
    }
    // Directives run now, in order, then the next key is typed.
    while (next_ < script_.size()) {
      const Step& step = script_[next_++];
      if (const auto* key = std::get_if<TypeKey>(&step)) {
        machine_->keyboard().Type(key->key);
        emptyPolls_ = 0;
        return;
      }
      if (const auto* wait = std::get_if<WaitTicks>(&step); wait && wait->ticks > 0) {
        waitingUntilMs_ = clockMs_ + TicksToMs(wait->ticks);
        return;
      }
      RunDirective(step);
    }
    if (kind == KeyRead::kWait || emptyPolls_ >= kIdlePolls) {
      Trace("idle");
      // The screen as the program shows it while it waits, before the run
      // unwinds: a drawing mode's cursor is on it.
      RunAtEnd();
      throw RunStopped{0};
    }
  }

  void Trace(std::string_view event) override {
    if (!trace_) return;
    std::lock_guard guard(traceLock_);
    std::fprintf(trace_, "%.1f %.*s\n", clockMs_, static_cast<int>(event.size()), event.data());
  }

  bool KeysFromScript() const override { return true; }

  // Once, at whatever ended the run.
  void RunAtEnd() {
    if (atEndRun_) return;
    atEndRun_ = true;
    for (const Step& step : atEnd_) RunDirective(step);
  }

  void FlushTrace() {
    std::lock_guard guard(traceLock_);
    if (trace_) std::fflush(trace_);
  }

  // Real time since the program last asked for a key.
  double SecondsSinceRead() const {
    const auto then = std::chrono::steady_clock::duration(lastRead_.load());
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now - then).count();
  }

 private:
  void RunDirective(const Step& step) {
    if (const auto* ahead = std::get_if<TypeAhead>(&step)) {
      for (const auto& key : ahead->keys) machine_->keyboard().Type(key);
    } else if (const auto* wait = std::get_if<WaitTicks>(&step)) {
      // Only among the directives at the end, where nothing runs any more.
      clockMs_ += TicksToMs(wait->ticks);
    } else if (const auto* shot = std::get_if<Shot>(&step)) {
      std::vector<Rgb> pixels(kScreenWidth * kScreenHeight);
      RenderScreen(machine_->adapter(), BlinkPhaseAt(clockMs_),
                   std::span<Rgb, kScreenWidth * kScreenHeight>(pixels));
      if (!WritePng(shot->file, pixels, kScreenWidth, kScreenHeight))
        std::cerr << "zumbrix: cannot write " << shot->file << "\n";
    } else if (const auto* mem = std::get_if<MemoryDump>(&step)) {
      std::ofstream out(mem->file, std::ios::binary);
      out.write(reinterpret_cast<const char*>(machine_->adapter().memory.data()), kDisplayBytes);
      if (!out) std::cerr << "zumbrix: cannot write " << mem->file << "\n";
    } else if (const auto* text = std::get_if<TextDump>(&step)) {
      std::ofstream out(text->file, std::ios::binary);
      out << ScreenText(machine_->adapter());
      if (!out) std::cerr << "zumbrix: cannot write " << text->file << "\n";
    }
  }

  std::vector<Step> script_;
  std::size_t next_ = 0;
  std::vector<Step> atEnd_;
  std::FILE* trace_;
  std::mutex traceLock_;
  Machine* machine_ = nullptr;
  double clockMs_ = 0;
  // The end of the {wait} in force: until then empty reads let the program run on.
  std::optional<double> waitingUntilMs_;
  int emptyPolls_ = 0;
  bool atEndRun_ = false;
  std::atomic<std::chrono::steady_clock::rep> lastRead_{
      std::chrono::steady_clock::now().time_since_epoch().count()};
};

// Ends a run whose program has stopped asking for keys: there is no way to
// unwind it, so the watchdog writes what the run must leave and exits.
class HangWatchdog {
 public:
  HangWatchdog(HeadlessHost& host, double seconds) : host_(host), seconds_(seconds) {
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
    while (!wake_.wait_for(guard, std::chrono::milliseconds(100), [this] { return done_; })) {
      if (host_.SecondsSinceRead() >= seconds_) {
        host_.Trace("hang");
        host_.RunAtEnd();
        host_.FlushTrace();
        std::fflush(stdout);
        std::_Exit(3);
      }
    }
  }

  HeadlessHost& host_;
  double seconds_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread thread_;
};

bool DirectivesOnly(const std::vector<Step>& steps) {
  for (const Step& s : steps)
    if (std::holds_alternative<TypeKey>(s) || std::holds_alternative<TypeAhead>(s)) return false;
  return true;
}

}  // namespace

int RunHeadless(const Options& options, const Program& program, std::ostream& errors) {
  std::vector<Step> script, atEnd;
  try {
    script = ParseScript(options.keys);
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

  TraceOutput traceOutput;
  if (!traceOutput.Open(options.traceFile, errors)) return 2;
  std::FILE* trace = traceOutput.get();

  HeadlessHost host(std::move(script), std::move(atEnd), trace);
  Machine machine(host, Disk(options.drive, options.resources));
  machine.printer().PrintThrough(options.printer);
  host.Attach(machine);
  host.TypeLeadingAhead();
  int status;
  {
    HangWatchdog watchdog(host, options.hangSeconds);
    try {
      status = program(machine);
      host.Trace("end " + std::to_string(status));
    } catch (const RunStopped& stop) {
      status = stop.status;
    }
  }
  host.RunAtEnd();
  host.FlushTrace();
  return status;
}

}  // namespace zumbrix::platform::headless
