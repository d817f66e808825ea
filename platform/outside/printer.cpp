#include "platform/outside/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/files/png.h"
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

// A write into a pipe whose reader has gone must fail, not end the program:
// SIGPIPE is held back for this thread meanwhile, and one it raised is taken.
class NoBrokenPipeSignal {
 public:
  NoBrokenPipeSignal() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~NoBrokenPipeSignal() {
    const timespec now{};
    while (sigtimedwait(&pipe_, nullptr, &now) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  NoBrokenPipeSignal(const NoBrokenPipeSignal&) = delete;
  NoBrokenPipeSignal& operator=(const NoBrokenPipeSignal&) = delete;

 private:
  sigset_t pipe_;
  sigset_t old_;
};

bool Exited0(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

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

Printer::Printer(const Disk& disk) : disk_(disk) {}

Printer::~Printer() {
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
  job_.push_back(std::move(output));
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
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  const int error = ::posix_spawnp(&child_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[0]);
  if (error != 0) {
    child_ = -1;
    ::close(ends[1]);
    return false;
  }
  fd_ = ends[1];
  return true;
}

DosError Printer::EndJob() {
  if (broken_) {
    const bool untold = untold_;
    broken_ = untold_ = false;
    return untold ? DosError::kWriteFault : DosError::kNone;
  }
  if (job_.empty()) return DosError::kNone;
  const Page page = PrintedPage(job_);
  job_.clear();
  const std::vector<std::uint8_t> png = EncodePng(page.pixels, page.width, page.height);
  const bool toCommand = child_ >= 0;
  std::string name;
  const bool printed = !png.empty() && (toCommand ? PipeThePage(png) : FileThePage(png, name));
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

bool Printer::PipeThePage(const std::vector<std::uint8_t>& png) {
  bool written;
  {
    NoBrokenPipeSignal held;
    written = WriteAll(fd_, png);
    ::close(fd_);
    fd_ = -1;
  }
  const bool exited0 = Exited0(child_);
  child_ = -1;
  return written && exited0;
}

// Whatever the job in progress holds open is let go; a temporary file goes.
void Printer::Abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  if (child_ >= 0) Exited0(child_);
  child_ = -1;
}

}  // namespace zumbrix::platform
