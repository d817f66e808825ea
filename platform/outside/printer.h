// The first parallel printer. A job is what the program sends from its first
// output until its page is out, and each job comes out as one page: a PNG of
// the paper, printed dark on white as a dot-matrix printer prints it. An
// empty line is a blank band one text line high; a print-screen is the screen
// as the person saw it, at the 4:3 shape of the monitor it was made for. The
// page is out, and its printing told, at the empty line that feeds the paper
// on past the job's last screen as far as it was fed in before its first
// (five lines, the screen, five lines: at the tenth line); else when the
// program next waits for a key (the machine's keyboard read ends the job).
//
// Pages are written as ZUMBP001.PNG, ZUMBP002.PNG ... in the drive, each whole
// or not at all and never over a file that is there; or each page is handed to
// a command on its standard input. The command is started at the job's first
// output in a process group of its own (outside_programs.h), and has
// kPrinterPatienceMs from the moment the page is out to take all of it and
// exit with status 0; meanwhile the host is kept alive (Host::WaitingOutside)
// and may end the run. Whatever the end, the command's whole group is then
// ended. A printer that cannot take a page reports the write fault
// (DosError::kWriteFault): it cannot be started, it exits with another status
// or leaves part of the page unread, or it is not done in time.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/disk.h"
#include "platform/dos/dos_error.h"
#include "platform/outside/outside_programs.h"
#include "platform/pc/adapter.h"
#include "platform/pc/host.h"
#include "platform/pc/render.h"

namespace zumbrix::platform {

struct PrinterOutput {
  bool screen;  // false: an empty line (CR LF); true: a print-screen of `image`
  Adapter image;
};

struct Page {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // row after row
};

inline constexpr Rgb kInk = 0x000000, kPaper = 0xFFFFFF;

// How long a printer command has to take its page and exit: a printer that
// takes a page (a spooler such as lp) does so well within a second, and a
// person waits this long for the verdict. It is also well within the time
// the headless harness lets a run go without a key read.
inline constexpr double kPrinterPatienceMs = 5000;

// The page a job comes out as.
Page PrintedPage(std::span<const PrinterOutput> job);

// The name of page `number` in the drive: ZUMBP001.PNG for 1.
std::string PageFileName(int number);

class Printer {
 public:
  // `host` is kept alive while a command takes its page.
  Printer(const Disk& disk, Host& host);
  // A job still in progress is printed when its pages go to files; a
  // command's is given up, the command's group ended: the way out never
  // waits on a program outside.
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // From now on every page goes to the standard input of this command: the
  // line is split into words at blanks, the first word names the program
  // (looked up on PATH), and nothing runs it through a shell. Its standard
  // output goes to our standard error. An empty line: pages go to files again.
  void PrintThrough(std::string_view commandLine);

  // An empty line: the write fault when the printer cannot take the job's
  // page (the drive cannot be written, the command cannot be started), or,
  // at the line that puts the page out, when the page was not taken.
  // RunStopped from the host passes through, the command ended.
  DosError NewLine();
  // A print-screen reports nothing: a page it cannot go on is reported when
  // the job ends.
  void PrintScreen(const Adapter& screen);

  // Prints the job in progress, if any, and returns the write fault when its
  // page was not taken and no output told so yet (the page was not written,
  // the command failed).
  DosError EndJob();

  const std::vector<PrinterOutput>& Job() const { return job_; }

  // Told of every page taken, in the words of a notice that says where it
  // went: "Page printed: ZUMBP001.PNG", "Page sent to the printer".
  void TellPrinted(std::function<void(std::string_view notice)> told) { told_ = std::move(told); }

  // The time a command has to take a page (kPrinterPatienceMs by default).
  void SetPatience(double ms) { patienceMs_ = ms; }

 private:
  DosError Output(PrinterOutput output, bool reports);
  DosError PutThePageOut();
  bool OpenDestination();
  bool FileThePage(const std::vector<std::uint8_t>& png, std::string& name);
  bool PipeThePage(const std::vector<std::uint8_t>& png);
  bool CommandEnded();
  void WaitOutside(bool writing);
  void EndCommand();
  void Abandon();

  const Disk& disk_;
  Host& host_;
  double patienceMs_ = kPrinterPatienceMs;
  std::vector<std::string> command_;
  std::vector<PrinterOutput> job_;
  int linesBefore_ = 0;  // empty lines before the job's first screen
  int linesAfter_ = 0;   // and after its last, once it has one
  bool screenSeen_ = false;
  bool broken_ = false;  // the job's page has nowhere to go
  bool untold_ = false;  // and no output said so
  // The page's destination while a job is in progress: a temporary file in
  // the drive, or the pipe into the command, whose reading end is kept too:
  // what the command leaves unread is seen there.
  int fd_ = -1;
  int unread_ = -1;
  std::string temporary_;
  std::unique_ptr<OutsideGroup> child_;
  bool exited0_ = false;  // the command has ended with status 0
  std::function<void(std::string_view)> told_;
};

}  // namespace zumbrix::platform
