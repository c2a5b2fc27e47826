// The in-memory display as a backend: cell surfaces, fixed metrics, the recording clipboard and
// printer, and the interpreter of script lines shared by the automation runner and the test
// Session. Where the lines come from, and what a script error does, is the subclass's.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/backend.h"
#include "platform/headless/headless.h"
#include "platform/headless/printer.h"
#include "platform/headless/script.h"

namespace platform::headless {

class CellSurface;

// What is waiting for the line: the program itself (its main window or a dialog), or one of
// the native pieces that block until they are answered.
enum class Place { Program, MessageBox, OpenDialog, PrintDialog };

struct Answer {
  bool given = false;
  int button = 0;    // message box
  bool ok = false;   // Open and print dialogs
  std::string path;  // Open dialog
};

class Display : public Backend {
 public:
  using Sink = std::function<void(const std::string&)>;

  Display();
  ~Display() override;

  // Backend.
  Surface* CreateSurface(HWND window) override;
  TEXTMETRIC FontMetrics(FontKind font) override;
  void Notify(HWND window, Change change) override;
  int MessageBox(HWND owner, const MessageBoxRequest& box) override;
  bool OpenFileDialog(HWND owner, const OpenFileRequest& request, OpenFileAnswer* answer) override;
  PrinterDevice* PrintDialog(bool setup) override;
  PrinterDevice* OpenPrinter(const std::string& device) override;
  void SetClipboardText(const uint8_t* bytes, size_t size) override;
  void SetSelectionText(const uint8_t* bytes, size_t size) override;
  void Help(HWND window, const std::string& path, UINT command) override;
  std::string ModulePath() override;
  int SystemMetric(int index) override;
  void DialogOpened(HWND dialog, const std::string& name) override;
  void DialogClosed(HWND dialog, const std::string& name, int result) override;

  // The script's time: each line is carried out pace milliseconds after the one before (a
  // person's pace, 1000 unless a test says otherwise); tests may also move it on by hand.
  uint32_t Milliseconds() override { return clock_; }
  void SetLinePace(uint32_t pace) { linePace_ = pace; }
  void AdvanceClock(uint32_t ms) { clock_ += ms; }

  void SetSink(Sink sink) { sink_ = std::move(sink); }
  void SetModulePath(const std::string& path) { modulePath_ = path; }
  void SetStateReporter(StateReporter reporter) { reporter_ = reporter; }
  // Forgets the clipboard, the printed jobs, the armed printer failures and ticks left, and
  // sets the clock back to 0 at its usual pace.
  void ResetRecords();

  // Writes one report line.
  void Emit(const std::string& line);
  // Carries out one line where place says; fills answer when the line answers that place.
  // Answers false after a script error.
  bool Carry(const ScriptLine& line, Place place, Answer* answer);
  static bool IsFailureLine(const ScriptLine& line);
  // One more round of a `tick N` line, when rounds are left: every timer elapses once. The
  // caller runs the program until idle before asking again.
  bool NextTick();
  // While a `hold` line's count lasts, the program's look for input before background work
  // carries out the next line: the work waits while those lines run.
  bool PollInput() override;

 protected:
  // The next line for a message box or common dialog, or none when no more will come.
  virtual std::optional<ScriptLine> NextLine() = 0;
  virtual void ScriptError(int line, const std::string& why) = 0;
  // A message box or common dialog is open and no line is left for it.
  virtual void NoLineFor(const std::string& what) = 0;

 private:
  struct Command;
  static const Command* FindCommand(const std::string& name);
  bool Fail(const ScriptLine& line, const std::string& why);

  // Input to the main window.
  bool DoKey(const ScriptLine& line, Answer* answer);
  bool DoType(const ScriptLine& line, Answer* answer);
  bool DoCommand(const ScriptLine& line, Answer* answer);
  bool DoMenu(const ScriptLine& line, Answer* answer);
  void EmitMenuItems(const std::vector<MenuItemInfo>& items, const std::string& indent);
  bool DoMouse(const ScriptLine& line, Answer* answer);
  bool DoScroll(const ScriptLine& line, Answer* answer);
  bool DoWheel(const ScriptLine& line, Answer* answer);
  bool DoResize(const ScriptLine& line, Answer* answer);
  bool DoWindowState(const ScriptLine& line, Answer* answer);
  bool DoActivate(const ScriptLine& line, Answer* answer);
  bool DoClose(const ScriptLine& line, Answer* answer);
  bool DoTick(const ScriptLine& line, Answer* answer);
  bool DoDrop(const ScriptLine& line, Answer* answer);
  // Dialog controls.
  bool DoClick(const ScriptLine& line, Answer* answer);
  bool DoSetText(const ScriptLine& line, Answer* answer);
  bool DoFocus(const ScriptLine& line, Answer* answer);
  bool DoSelect(const ScriptLine& line, Answer* answer);
  bool DoControlScroll(const ScriptLine& line, Answer* answer);
  bool DoDump(const ScriptLine& line, Answer* answer);
  // Answers of the native pieces.
  bool DoAnswer(const ScriptLine& line, Answer* answer);
  bool DoOpen(const ScriptLine& line, Answer* answer);
  bool DoPrintDlg(const ScriptLine& line, Answer* answer);
  // Reports.
  bool DoScreen(const ScriptLine& line, Answer* answer);
  bool DoColors(const ScriptLine& line, Answer* answer);
  bool DoTitle(const ScriptLine& line, Answer* answer);
  bool DoState(const ScriptLine& line, Answer* answer);
  bool DoClipboard(const ScriptLine& line, Answer* answer);
  bool DoSelection(const ScriptLine& line, Answer* answer);
  bool DoPrintout(const ScriptLine& line, Answer* answer);
  bool DoProfile(const ScriptLine& line, Answer* answer);
  bool DoCursor(const ScriptLine& line, Answer* answer);
  bool DoWindow(const ScriptLine& line, Answer* answer);
  bool DoScrollBars(const ScriptLine& line, Answer* answer);
  // Failure injection.
  bool DoFail(const ScriptLine& line, Answer* answer);
  bool DoPrintCancel(const ScriptLine& line, Answer* answer);
  bool DoHold(const ScriptLine& line, Answer* answer);

  HWND Main(const ScriptLine& line);
  HWND TargetDialog(const ScriptLine& line);
  HWND Control(const ScriptLine& line, size_t word);
  // The main window's surface and the rows FROM [TO] of a screen or colours report (all of them
  // by default); nullptr after the line's error.
  const CellSurface* ReportedRows(const ScriptLine& line, int* from, int* to);

  Sink sink_;
  std::string modulePath_;
  StateReporter reporter_ = nullptr;
  std::shared_ptr<PrintRecorder> printer_;
  std::optional<std::string> clipboard_;
  std::optional<std::string> selection_;  // the desktop's selection (the X PRIMARY)
  int defaultedBoxes_ = 0;                // message boxes answered by default in a row
  int ticksLeft_ = 0;                     // rounds of the last `tick N` still to run
  int heldLines_ = 0;                     // lines left of the last `hold`
  uint32_t clock_ = 0;                    // the script's time, in milliseconds
  uint32_t linePace_ = 1000;              // how much of it passes before each line
};

// Key names of `key` lines: the virtual-key code, the character the key makes (-1: none) and
// the KeyModifier bits held with it (Shift+NAMED, Alt+LETTER, Ctrl+LETTER, Ctrl+NAMED for a
// named key without a character: Ctrl+End).
bool LookUpKey(const std::string& name, WPARAM* virtualKey, int* character,
               UINT* modifiers = nullptr);

}  // namespace platform::headless
