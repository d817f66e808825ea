#include "platform/outside/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/files/png.h"
#include "platform/files/portable.h"
#include "platform/files/whole_file.h"
#include "platform/pc/text_cells.h"

extern char** environ;

namespace zumbrix::platform {

namespace {

namespace fs = std::filesystem;

constexpr int kTextLineRows = 8;  // one line of the printer: a text row of the screen
constexpr int kLastPage = 999;

// Where a page went, for the notice.
constexpr std::string_view kPrintedNotice = "Page printed: ";
constexpr std::string_view kSentNotice = "Page sent to the printer";

// The screen as the person saw it: every character shown, no cursor.
constexpr BlinkPhase kPrinted{.charactersShown = true, .cursorShown = false};

// The screen's dots, a byte a pixel: 1 wherever something shows on the colour
// underneath (black on the graphics screens, the cell's background on the
// text screen).
std::vector<std::uint8_t> ScreenDots(const Adapter& screen) {
  std::vector<Rgb> shown(kScreenWidth * kScreenHeight);
  RenderScreen(screen, kPrinted, std::span<Rgb, kScreenWidth * kScreenHeight>(shown));
  const int columns = TextColumns(screen);
  const int cellWidth = kScreenWidth / columns;
  std::vector<std::uint8_t> dots(shown.size());
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      Rgb underneath = 0x000000;
      if (screen.mode == 0) {
        const int cell = (y / kTextLineRows) * columns + x / cellWidth;
        underneath = kPalette[(screen.memory[cell * 2 + 1] >> 4) & 7];
      }
      dots[y * kScreenWidth + x] = shown[y * kScreenWidth + x] != underneath;
    }
  }
  return dots;
}

using Clock = std::chrono::steady_clock;

// How long one wait for a command lasts before the host is let act again.
constexpr int kWaitSliceMs = 5;

std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : line) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

}  // namespace

std::string PageFileName(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "ZUMBP%03d.PNG", number);
  return name;
}

Page PrintedPage(std::span<const PrinterOutput> job) {
  // The paper at the screen's resolution first, a byte a dot.
  std::vector<std::uint8_t> paper;
  for (const PrinterOutput& output : job) {
    if (output.screen) {
      const std::vector<std::uint8_t> dots = ScreenDots(output.image);
      paper.insert(paper.end(), dots.begin(), dots.end());
    } else {
      paper.resize(paper.size() + kTextLineRows * kScreenWidth, 0);
    }
  }
  // Then stretched to the monitor's shape, each page row showing the paper
  // row it falls on.
  const int rows = static_cast<int>(paper.size() / kScreenWidth);
  Page page;
  page.width = kScreenWidth;
  page.height = (rows * kShownHeight + kScreenHeight - 1) / kScreenHeight;
  page.pixels.resize(static_cast<std::size_t>(page.width) * page.height);
  for (int y = 0; y < page.height; ++y) {
    const std::uint8_t* dots = &paper[(y * kScreenHeight / kShownHeight) * kScreenWidth];
    for (int x = 0; x < kScreenWidth; ++x)
      page.pixels[y * kScreenWidth + x] = dots[x] ? kInk : kPaper;
  }
  return page;
}

Printer::Printer(const Disk& disk, Host& host) : disk_(disk), host_(host) {}

Printer::~Printer() {
  if (child_) {
    Abandon();
    return;
  }
  EndJob();
}

void Printer::PrintThrough(std::string_view commandLine) {
  EndJob();
  command_ = Words(commandLine);
}

DosError Printer::NewLine() {
  return Output({false, {}}, true);
}

void Printer::PrintScreen(const Adapter& screen) {
  Output({true, screen}, false);
}

DosError Printer::Output(PrinterOutput output, bool reports) {
  if (job_.empty() && !broken_ && !OpenDestination()) {
    Abandon();
    broken_ = untold_ = true;
  }
  if (broken_) {
    // No output of the job is taken; an empty line tells so, or else the
    // job's end does.
    if (!reports) return DosError::kNone;
    untold_ = false;
    return DosError::kWriteFault;
  }
  const bool screen = output.screen;
  job_.push_back(std::move(output));
  if (screen) {
    screenSeen_ = true;
    linesAfter_ = 0;
  } else {
    ++(screenSeen_ ? linesAfter_ : linesBefore_);
  }
  // Fed on past the screen as far as before it: the page is out.
  if (!screen && screenSeen_ && linesAfter_ == linesBefore_) return PutThePageOut();
  return DosError::kNone;
}

bool Printer::OpenDestination() {
  if (command_.empty()) {
    // The page is written beside its final place, so the rename is whole;
    // a page left by a killed run is a leftover the drive never shows.
    fs::path made;
    fd_ = CreateTemporaryFile(disk_.DriveFolder(), made);
    if (fd_ < 0) return false;
    temporary_ = made.string();
    return true;
  }
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  std::vector<char*> argv;
  for (std::string& word : command_) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
  CloseFromInChild(actions, STDERR_FILENO + 1);
  // A group of its own, which ends whole; no signal held back.
  const SpawnAttributes attributes(POSIX_SPAWN_SETPGROUP);
  pid_t child = -1;
  const int error = SpawnProgram(child, argv[0], actions, argv.data(), environ, attributes.get());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    ::close(ends[0]);
    ::close(ends[1]);
    return false;
  }
  child_ = std::make_unique<OutsideGroup>(child);
  exited0_ = false;
  unread_ = ends[0];
  fd_ = ends[1];
  // Our end never blocks: a command that does not read must not hold us.
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags < 0 || ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK) != 0) return false;
  return true;
}

DosError Printer::EndJob() {
  if (broken_) {
    const bool untold = untold_;
    broken_ = untold_ = false;
    return untold ? DosError::kWriteFault : DosError::kNone;
  }
  if (job_.empty()) return DosError::kNone;
  return PutThePageOut();
}

DosError Printer::PutThePageOut() {
  const Page page = PrintedPage(job_);
  job_.clear();
  linesBefore_ = linesAfter_ = 0;
  screenSeen_ = false;
  const std::vector<std::uint8_t> png = EncodePng(page.pixels, page.width, page.height);
  const bool toCommand = child_ != nullptr;
  std::string name;
  bool printed = false;
  try {
    printed = !png.empty() && (toCommand ? PipeThePage(png) : FileThePage(png, name));
  } catch (...) {
    Abandon();
    throw;
  }
  Abandon();
  if (printed && told_)
    told_(toCommand ? std::string(kSentNotice) : std::string(kPrintedNotice) + name);
  return printed ? DosError::kNone : DosError::kWriteFault;
}

bool Printer::FileThePage(const std::vector<std::uint8_t>& png, std::string& name) {
  const bool written = WriteAll(fd_, png) && ::fsync(fd_) == 0;
  ::close(fd_);
  fd_ = -1;
  if (!written) return false;
  if (disk_.PlaceNewFile(temporary_, PageFileName, kLastPage, name) != DosError::kNone)
    return false;
  temporary_.clear();
  return true;
}

// The page goes into the pipe as fast as the command takes it, then the
// pipe is closed and the command's exit awaited, all within the patience.
bool Printer::PipeThePage(const std::vector<std::uint8_t>& png) {
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double, std::milli>(patienceMs_));
  std::span<const std::uint8_t> left(png);
  while (!left.empty()) {
    const ssize_t written = ::write(fd_, left.data(), left.size());
    if (written > 0) {
      left = left.subspan(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
    // The pipe is full: the command reads slowly, or no more.
    if (CommandEnded() || Clock::now() >= deadline) return false;
    WaitOutside(true);
  }
  ::close(fd_);
  fd_ = -1;
  while (!CommandEnded()) {
    if (Clock::now() >= deadline) return false;
    WaitOutside(false);
  }
  int unread = 0;
  return exited0_ && ::ioctl(unread_, FIONREAD, &unread) == 0 && unread == 0;
}

// Whether the command has ended; it is not reaped yet, so that its group
// can still be ended by its id.
bool Printer::CommandEnded() {
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(child_->leader()), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
    return errno != EINTR;
  if (info.si_pid == 0) return false;
  exited0_ = info.si_code == CLD_EXITED && info.si_status == 0;
  return true;
}

// A moment's wait for the command (until the pipe takes more, when
// `writing`), then the host acts: the window stays alive.
void Printer::WaitOutside(bool writing) {
  pollfd pipe{fd_, POLLOUT, 0};
  ::poll(&pipe, writing ? 1 : 0, kWaitSliceMs);
  host_.WaitingOutside();
}

// The command's whole group goes, then its leader is reaped.
void Printer::EndCommand() {
  if (!child_) return;
  child_->End();
  const pid_t leader = child_->leader();
  child_.reset();
  while (::waitpid(leader, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// Whatever the job in progress holds open is let go; a temporary file goes,
// and the command with everything in its group.
void Printer::Abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (unread_ >= 0) ::close(unread_);
  unread_ = -1;
  if (!temporary_.empty()) RemoveTemporaryFile(temporary_);
  temporary_.clear();
  EndCommand();
  job_.clear();
  linesBefore_ = linesAfter_ = 0;
  screenSeen_ = false;
}

}  // namespace zumbrix::platform
