// The editor: one body of routines working on the program's state. The state
// lives in one struct that ResetProgram clears, so a restart (or a test)
// starts from nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "services/services.h"

namespace zumbrix {

// A bit-image block of N 16-bit elements; the full-screen ones hold 8112
// (640 x 200 needs 8002).
template <std::size_t N>
using Block = std::array<std::int16_t, N>;
using FullScreenBlock = Block<8112>;

struct EditorState {
  // Pictures and undo.
  FullScreenBlock PictureBuffer{};
  FullScreenBlock UndoImage{};
  FullScreenBlock ScratchImage{};
  float UndoState = 0;

  // Settings shared by the modes.
  std::string TilePattern;
  float SoundDuration = 0;
  float ForegroundColour = 0;
  float PictureSaved = 0;
  float ColourDigitCount = 0;
  float FirstColourDigit = 0, SecondColourDigit = 0;  // the colour chooser's entry
  std::string HelpPage;

  // The graphics cursor and the second point beside it.
  float CursorX = 0, CursorY = 0;
  float SegmentEndX = 0, SegmentEndY = 0;
  float DrawColour = 0, EraseColour = 0;

  // ---- Draw mode (draw/): its state. ----
  float DrawTool = 0;    // 0 pencil, 1 brush, 2 spray
  float PenDown = 0;     // 0 the cursor only moves, 1 the tool paints
  float SprayCount = 0;  // 1-4 once sprayed; kept from one visit to the next
  // ---- End of draw mode. ----

  // The main menu.
  float MenuRow = 0, MenuColumn = 0, MenuChoice = 0;
  std::string MenuLastKey, MenuLastCharacter;

  // The icon set, built at start-up and never changed afterwards.
  Block<13> BrushBlock{};
  Block<11> Crosshair{};
  Block<5> CrosshairTopLeft{}, CrosshairTopRight{}, CrosshairBottomLeft{}, CrosshairBottomRight{};
  Block<8> CrosshairTopHalf{}, CrosshairBottomHalf{}, CrosshairLeftHalf{}, CrosshairRightHalf{};
  Block<11> PenCrosshair{};
  Block<5> PenCrosshairTopLeft{}, PenCrosshairTopRight{}, PenCrosshairBottomLeft{},
      PenCrosshairBottomRight{};
  Block<8> PenCrosshairTopHalf{}, PenCrosshairBottomHalf{}, PenCrosshairLeftHalf{},
      PenCrosshairRightHalf{};
  Block<13> SprayMistIcon{}, BrushIcon{}, SprayCanIcon{};
  Block<7> TextCursorBlock{};

  // Restart and exit questions.
  float RestartAnswer = 0;
  float ExitAnswered = 0, ExitAnswer = 0;
};

class Editor {
 public:
  explicit Editor(services::Services& services);

  // Runs the program from its first step until it ends; returns the exit code.
  int Run();

  EditorState& state() { return st_; }

  // The program's routines, by subsystem.
  // Shell: start-up, the main menu and its function keys, restart and exit.
  void StartUp();
  void AbortNoGraphics();
  void AbortMissingFile();
  void MainMenu();
  void DrawFrame(double left, double right, double top, double bottom);
  void ConfirmRestart();
  void ConfirmExit();
  void ClearPromptArea();
  // The function keys: the shared routines and their main-menu paths.
  void ShowHelpPage();
  void ChooseForegroundColour();
  void SoundSwitch();
  void InvertPicture();
  void MenuHelp();
  void MenuColourChooser();
  void ViewPicture();

  // ---- Draw mode (draw/): its routines. ----
  void DrawMode();
  // The tool's waiting loop: polls until a key comes, the cursor shown
  // around every poll; returns the key.
  std::string AwaitDrawKey();
  // Runs the key table on one key; true when the key leaves draw mode.
  bool HandleDrawKey(const std::string& key);
  // The two phases of a keypad digit: the tool's step, then the pen-up move.
  void DigitKey(const std::string& key);
  void Spray();
  void TogglePen();
  void ClampCursor();
  void ClampSegmentEnd();
  // The crosshair piece for the cursor, put once with XOR: a second call
  // takes it off again.
  void PutCrosshairPiece(bool pen);
  void FlashCrosshair();
  void FlashPenCrosshair();
  void FillAtCursor();
  void ToggleUndo();
  // Tools reached from draw mode whose screens are not built yet.
  void BlockTool();
  void TileMenu();
  void CutFromFile();
  // ---- End of draw mode. ----

  // The items of the other subsystems, as the menu dispatches them.
  void CadMode();
  void EnterText();
  void LoadPicture();
  void SavePicture();

 private:
  // The save dialog's own failure handler, and the full-width message screen
  // that ends a failed load or save.
  void SaveFailed();
  void ShowFileMessage(std::string_view message);

 public:
  void PrintPicture();
  void MagnifySpot();
  void ViewDirectory();
  void EnterShell();

 private:
  // The main menu's parts.
  void DrawMainMenu();
  void MenuKeyLoop();
  void DispatchMenuItem();
  void BuildIconSet();
  void DrawColourChooser();
  void ShowHelpFile(const std::string& lookFor, const std::string& load);
  // The exit question as the handler of run-time failures.
  void ConfirmExitAfterFailure();
  // What a failure with no handler in force does: its message, then the end
  // of the program with exit code 1.
  int EndOnUnhandledFailure(const services::Failure& failure);

  services::Services& sv_;
  EditorState st_;
};

// The viewer's launch word: the single argument our outside viewer expects.
inline constexpr std::string_view kViewerLaunchWord = "pixv";

}  // namespace zumbrix
