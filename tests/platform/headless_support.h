// A small program of its own for the tests of the in-memory display: a main window with a menu
// that opens a dialog, a message box, the Open and print dialogs, copies to the clipboard and
// asks for help, and that logs what it receives.
#pragma once

#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/core/backend.h"

namespace hltest {

// Menu commands of the test window.
inline constexpr UINT kCmdDialog = 201;
inline constexpr UINT kCmdAsk = 202;
inline constexpr UINT kCmdOpen = 203;
inline constexpr UINT kCmdPrint = 204;
inline constexpr UINT kCmdCopy = 205;
inline constexpr UINT kCmdHelp = 206;
inline constexpr UINT kCmdGrayed = 207;
inline constexpr UINT kCmdChecked = 208;
inline constexpr UINT kCmdSetup = 209;
inline constexpr UINT kCmdProgress = 210;  // modeless progress dialog, then a 3-page job
// Controls of the test dialog.
inline constexpr int kEdit = 301;
inline constexpr int kCheck = 302;
inline constexpr int kRadioA = 303;
inline constexpr int kRadioB = 304;
inline constexpr int kList = 305;
inline constexpr int kBar = 306;

extern const ResourceSet kTestResources;

struct Log {
  std::vector<std::string> messages;  // "keydown 34", "char 97", "lbuttondown 5,-3" ...
  std::vector<std::string> notes;     // what the commands saw: "dialog 1", "ask 6", ...
  std::vector<std::string> lines;     // what the window paints, one text per 12-pixel row
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF backColor = RGB(255, 255, 255);
  bool stubborn = false;  // the test dialog ignores IDCANCEL
};
Log& TheLog();

// Registers the class (once per process) and creates the main window at 10,10 628 x 437,
// shown and painted.
HWND CreateTestWindow();
// The program's entry for the automation runner: start-up asks for a global block (showing
// "No memory" and answering 3 when it fails), creates the window, runs the loop; answers the
// quit code (7 when the window is destroyed).
int TestMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand);
// StateReporter: "notes" (the notes joined by commas, a text) and "lines" (their count).
bool ReportTestState(const std::string& name, std::string* value, bool* text);

}  // namespace hltest
