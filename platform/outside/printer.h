// The first parallel printer. A job is what the program sends from its first
// output until it next waits for a key (the machine's keyboard read ends it),
// and each job comes out as one page: a PNG of the paper, printed dark on
// white as a dot-matrix printer prints it. An empty line is a blank band one
// text line high; a print-screen is the screen as the person saw it, at the
// 4:3 shape of the monitor it was made for.
//
// Pages are written as ZUMBP001.PNG, ZUMBP002.PNG ... in the drive, each whole
// or not at all and never over a file that is there; or each page is handed to
// a command on its standard input. A printer that cannot take a page reports
// the write fault (DosError::kWriteFault).
#pragma once

#include <sys/types.h>

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/disk.h"
#include "platform/dos/dos_error.h"
#include "platform/pc/adapter.h"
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

// The page a job comes out as.
Page PrintedPage(std::span<const PrinterOutput> job);

// The name of page `number` in the drive: ZUMBP001.PNG for 1.
std::string PageFileName(int number);

class Printer {
 public:
  explicit Printer(const Disk& disk);
  // A job still in progress is printed.
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // From now on every page goes to the standard input of this command: the
  // line is split into words at blanks, the first word names the program
  // (looked up on PATH), and nothing runs it through a shell. Its standard
  // output goes to our standard error. An empty line: pages go to files again.
  void PrintThrough(std::string_view commandLine);

  // An empty line: the write fault when the printer cannot take the job's
  // page (the drive cannot be written, the command cannot be started).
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

 private:
  DosError Output(PrinterOutput output, bool reports);
  bool OpenDestination();
  bool FileThePage(const std::vector<std::uint8_t>& png, std::string& name);
  bool PipeThePage(const std::vector<std::uint8_t>& png);
  void Abandon();

  const Disk& disk_;
  std::vector<std::string> command_;
  std::vector<PrinterOutput> job_;
  bool broken_ = false;  // the job's page has nowhere to go
  bool untold_ = false;  // and no output said so
  // The page's destination while a job is in progress: a temporary file in
  // the drive, or the pipe into the command.
  int fd_ = -1;
  std::string temporary_;
  pid_t child_ = -1;
  std::function<void(std::string_view)> told_;
};

}  // namespace zumbrix::platform
