// An editor started in process, and the pictures its icons must have.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "shell/editor.h"
#include "tests/test_host.h"

namespace zumbrix::testing {

// Runs start-up up to its wait on the title screen: the icons are built and
// the initial state is set.
inline void StartUpToTitle(ServicesFixture& fixture, Editor& editor) {
  std::filesystem::copy_file(std::filesystem::path(ZUMBRIX_TEST_RESOURCES) / "ZUMB.001",
                             fixture.drive / "ZUMB.001");
  try {
    editor.StartUp();
  } catch (const platform::RunStopped&) {
  }
}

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
