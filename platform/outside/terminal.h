// A terminal for the adapter's screen: what a program writes to it, UTF-8 and
// the escape sequences of an xterm, kept as rows of cells with their colours,
// and given as the adapter's text cells with the cursor; and the keys of the
// keyboard buffer turned into the bytes such a program reads. It runs in the
// terminal's own process (terminal_process.h), never in the editor's: what a
// program writes goes through the sequence cleaner (sequence_cleaner.h) to
// libvterm, whose faults may still crash or hang that process.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/outside/sequence_cleaner.h"
#include "platform/outside/terminal_screen.h"

struct VTerm;

namespace zumbrix::platform {

class Terminal {
 public:
  Terminal(int rows, int columns);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Takes what the program wrote.
  void Write(std::string_view bytes);

  // Types a key string of the keyboard buffer (one character of code page
  // 437, or character 0 and a scan code): its bytes are queued for the
  // program. An extended key a terminal has no bytes for types nothing.
  void Key(const std::string& key);

  // The bytes queued for the program to read: the keys typed, and the
  // terminal's answers to what the program asked of it, at most
  // kMostAnswerBytes (answers past them are dropped whole).
  std::string TakeOutput();

  // The terminal's cells as the adapter shows them: each character of code
  // page 437 in the nearest of the adapter's 16 colours.
  TerminalScreen Screen() const;

  // Times the program rang the bell since the last call.
  int TakeBells();

 private:
  struct Callbacks;
  struct Feeder;
  struct Deleter {
    void operator()(VTerm* vt) const;
  };

  void Queue(std::string_view bytes);

  std::unique_ptr<VTerm, Deleter> vt_;
  SequenceCleaner cleaner_;
  int rows_;
  int columns_;
  std::string output_;    // what the terminal answers, until taken
  bool started_ = false;  // past the terminal's own reset
  bool cursorVisible_ = true;
  std::optional<bool> blockCursor_;
  int bells_ = 0;
};

}  // namespace zumbrix::platform
