// The program: one state and the services it works through. Every routine of
// every mode takes it; the state lives here alone, so a restart (or a test)
// starts from nothing.
#pragma once

#include <string_view>

#include "hub/editor_state.h"
#include "services/services.h"

namespace zumbrix {

class Editor {
 public:
  explicit Editor(services::Services& services);
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  // Runs the program from its first step until it ends; returns the exit
  // code. `startPicture`, a picture file of the drive, is loaded by the first
  // start as if from the menu (a restart begins with a blank picture).
  int Run(std::string_view startPicture = {});

  services::Services& sv;
  EditorState st;  // ResetProgram makes it fresh
};

}  // namespace zumbrix
