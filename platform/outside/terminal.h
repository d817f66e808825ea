// A terminal on the adapter's screen: what a program writes to it, UTF-8 and
// the escape sequences of an xterm, kept as rows of cells with their colours,
// and shown in the adapter's text cells with the cursor; and the keys of the
// keyboard buffer turned into the bytes such a program reads.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pc/adapter.h"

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
  // terminal's answers to what the program asked of it.
  std::string TakeOutput();

  // Shows the terminal's cells on the screen: on the text screen the
  // characters in the nearest of its 16 colours, on a graphics screen the
  // glyphs alone. The text position and the cursor's visibility follow the
  // terminal's; the cursor keeps the shape it had unless the program asked
  // for a block or an underline.
  void Draw(Adapter& adapter) const;

  // Times the program rang the bell since the last call.
  int TakeBells();

 private:
  struct Callbacks;
  struct Deleter {
    void operator()(VTerm* vt) const;
  };

  std::unique_ptr<VTerm, Deleter> vt_;
  int rows_;
  int columns_;
  std::string output_;    // what the terminal answers, until taken
  bool started_ = false;  // past the terminal's own reset
  bool cursorVisible_ = true;
  std::optional<bool> blockCursor_;
  int bells_ = 0;
};

}  // namespace zumbrix::platform
