// An editor started in process, and the pictures its icons must have.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "hub/editor.h"
#include "hub/startup.h"
#include "tests/test_host.h"

namespace zumbrix::testing {

// An editor run through start-up up to its wait on the title screen: the
// icons are built and the initial state is set. With `kGraphics` it is then
// on the graphics screen, as a drawing mode has it.
struct StartedEditor : ServicesFixture {
  enum Screen { kTitle, kGraphics };

  explicit StartedEditor(Screen screen = kTitle) {
    std::filesystem::copy_file(std::filesystem::path(ZUMBRIX_TEST_RESOURCES) / "ZUMB.001",
                               drive / "ZUMB.001");
    try {
      hub::StartUp(editor);
    } catch (const platform::RunStopped&) {
    }
    if (screen == kGraphics) sv.SetScreenMode(2);
  }

  EditorState& st() { return editor.st; }

  Editor editor{sv};
};

// The two crosshairs, column 7 row 4 on the cursor point.
inline const std::vector<std::string> kCrosshairGrid = {
    ".......#.......", ".......#.......", ".......#.......", "...............", "#.#.#.....#.#.#",
    "...............", ".......#.......", ".......#.......", ".......#.......",
};
inline const std::vector<std::string> kPenCrosshairGrid = {
    "#.#....#....#.#", "#......#......#", ".......#.......", "...............", "#.#.#.....#.#.#",
    "...............", ".......#.......", "#......#......#", "#.#....#....#.#",
};

}  // namespace zumbrix::testing
