// The test program behind the tests of the in-memory display.
#include "headless_support.h"

#include <cstring>

namespace hltest {
namespace {

// Runs a small windowed program whose behaviour is recorded as text in the one Log returned by
// TheLog(). TestMain fills the lines to paint, creates the window and pumps messages;
// TestWindowProc records input in messages and hands menu choices to Command, whose dialogs, print
// jobs and clipboard work leave their results in notes. The tables that follow supply the menu and
// dialogs through kTestResources. g_progress and g_progressCancelled link a running print job, its
// modeless dialog and the message loops. ReportTestState reads the results back by name.
constexpr MenuItemTemplate kFileItems[] = {
    {kCmdDialog, "&Dialog...", 0},
    {kCmdAsk, "&Ask", 0},
    {0, nullptr, MF_SEPARATOR},
    {kCmdGrayed, "&Grayed\tF9", MF_GRAYED},
    {kCmdChecked, "&Checked", MF_CHECKED},
};
constexpr MenuItemTemplate kMoreItems[] = {
    {kCmdOpen, "&Open...", 0},       {kCmdPrint, "&Print", 0}, {kCmdSetup, "Print &Setup", 0},
    {kCmdProgress, "Print &Job", 0}, {kCmdCopy, "&Copy", 0},   {kCmdHelp, "&Help", 0},
};
// The counts are written by hand and must follow the arrays: the 5 includes the separator, so
// adding an item means raising the number too.
constexpr PopupTemplate kPopups[] = {{"&File", kFileItems, 5}, {"&More", kMoreItems, 6}};
constexpr MenuTemplate kMenus[] = {{"HLMENU", kPopups, 2}};

// Array order is also tab order, and WS_GROUP marks where a group starts: it opens at kRadioA and
// the next one at kList, which makes A and B one radio group.
constexpr ControlTemplate kDialogControls[] = {
    {ControlClass::Static, SS_LEFT, -1, "Name:", 4, 4, 40, 8},
    {ControlClass::Edit, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, kEdit, "", 50, 4, 60,
     12},
    {ControlClass::Button, BS_AUTOCHECKBOX | WS_TABSTOP, kCheck, "&Check", 4, 20, 60, 10},
    {ControlClass::Button, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, kRadioA, "A", 4, 32, 30, 10},
    {ControlClass::Button, BS_AUTORADIOBUTTON, kRadioB, "B", 40, 32, 30, 10},
    {ControlClass::ComboBox, CBS_DROPDOWNLIST | WS_GROUP | WS_TABSTOP, kList, "", 4, 46, 60, 40},
    {ControlClass::ScrollBar, SBS_HORZ | WS_TABSTOP, kBar, "", 4, 60, 80, 8},
    {ControlClass::Button, BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, "OK", 4, 74, 30, 12},
    {ControlClass::Button, BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, "Cancel", 40, 74, 30, 12},
};
// The default button carries IDCANCEL, so pressing it reaches the cancel branch of ProgressProc.
constexpr ControlTemplate kProgressControls[] = {
    {ControlClass::Static, SS_CENTER, -1, "Printing", 4, 4, 80, 8},
    {ControlClass::Button, BS_DEFPUSHBUTTON | WS_TABSTOP, IDCANCEL, "Cancel", 30, 20, 30, 12},
};
constexpr DialogTemplate kDialogs[] = {
    {"HLDLG", WS_POPUP | WS_CAPTION | DS_MODALFRAME, 20, 20, 120, 90, "Test", nullptr, 0,
     kDialogControls, 9},
    {"HLPROG", WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 90, 36, "Printing", nullptr, 0,
     kProgressControls, 2},
};

// Writes decimal digits: 301 becomes "301".
std::string Hex(UINT v) {
  return std::to_string(v);
}

void Note(const std::string& text) {
  TheLog().notes.push_back(text);
}

// Returns TRUE for messages it has handled. The value given to EndDialog becomes the result of
// DialogBox, which Command then notes.
BOOL TestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetDlgItemText(dialog, kEdit, "abc");
      SendDlgItemMessage(dialog, kEdit, EM_LIMITTEXT, 6, 0);
      SendDlgItemMessage(dialog, kList, CB_ADDSTRING, 0, TextParam("Text \"files\""));
      SendDlgItemMessage(dialog, kList, CB_ADDSTRING, 0, TextParam("Hex files"));
      CheckRadioButton(dialog, kRadioA, kRadioB, kRadioA);
      // The range is set before the position, because a position is held within the range in force
      // at that moment.
      SetScrollRange(GetDlgItem(dialog, kBar), SB_CTL, 0, 255, FALSE);
      SetScrollPos(GetDlgItem(dialog, kBar), SB_CTL, 10, FALSE);
      return TRUE;
    case WM_COMMAND:
      // Plain button clicks leave no note. BN_CLICKED is 0, so the edit and list are named by id
      // to have their notifications noted whatever the code; a new list selection (code 1) gives
      // "notify 305 1".
      if (HIWORD(static_cast<uint32_t>(lParam)) != BN_CLICKED || wParam == kEdit || wParam == kList)
        Note("notify " + Hex(wParam) + " " + Hex(HIWORD(static_cast<uint32_t>(lParam))));
      if (wParam == IDOK) {
        char text[32] = {};
        GetDlgItemText(dialog, kEdit, text, sizeof text);
        // Accepting the dialog untouched notes "ok abc check=0 b=0", from the values set in
        // WM_INITDIALOG.
        Note(std::string("ok ") + text +
             " check=" + std::to_string(IsDlgButtonChecked(dialog, kCheck)) +
             " b=" + std::to_string(IsDlgButtonChecked(dialog, kRadioB)));
        EndDialog(dialog, 11);
      } else if (wParam == IDCANCEL && !TheLog().stubborn) {
        // With stubborn set this is skipped, and the dialog stays open until IDOK ends it.
        EndDialog(dialog, IDCANCEL);
      }
      return TRUE;
    // A scroll bar doesn't move its own thumb; the dialog has to store the new position. One step
    // right from the initial 10 gives 11, while other scroll codes keep the position but are still
    // noted.
    case WM_HSCROLL: {
      HWND bar = GetDlgItem(dialog, kBar);
      int pos = GetScrollPos(bar, SB_CTL);
      if (wParam == SB_LINERIGHT) pos += 1;
      if (wParam == SB_THUMBPOSITION) pos = LOWORD(static_cast<uint32_t>(lParam));
      SetScrollPos(bar, SB_CTL, pos, TRUE);
      Note("hscroll " + Hex(wParam) + " id=" + Hex(HIWORD(static_cast<uint32_t>(lParam))));
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// Set by ProgressProc and polled by AbortProc. It must be cleared before each job, or the next one
// would stop at its first poll.
bool g_progressCancelled = false;
// Non-null only while a print job shows its dialog; both message loops test it before calling
// IsDialogMessage.
HWND g_progress = nullptr;

// Only records the cancel. The dialog stays up until PrintWithProgress destroys it after the job
// has unwound.
BOOL ProgressProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)dialog;
  (void)lParam;
  if (message == WM_COMMAND && wParam == IDCANCEL) {
    g_progressCancelled = true;
    return TRUE;
  }
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

// Called back during printing, it drains the queue so that a click on Cancel can get through.
// PeekMessage doesn't wait, so printing resumes once the queue is empty; FALSE asks for the job to
// stop.
BOOL AbortProc(HDC dc, int code) {
  (void)dc;
  (void)code;
  MSG msg;
  while (!g_progressCancelled && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // A message that IsDialogMessage has handled must not be dispatched a second time.
    if (g_progress == nullptr || !IsDialogMessage(g_progress, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  return g_progressCancelled ? FALSE : TRUE;
}

// Prints pages of two rows each; answers the result of the last escape.
int PrintPages(HDC dc, int pages) {
  const char name[] = "Test job";
  // -10 is kept apart from the escapes' own error codes so that the caller knows no document was
  // started. The length leaves out the terminator.
  if (Escape(dc, STARTDOC, static_cast<int>(std::strlen(name)), name, nullptr) <= 0) return -10;
  for (int p = 1; p <= pages; ++p) {
    for (int r = 0; r < 2; ++r) {
      const std::string row = "page " + std::to_string(p) + " row " + std::to_string(r);
      TextOut(dc, 0, r * 12, row.c_str(), static_cast<int>(row.size()));
    }
    const int result = Escape(dc, NEWFRAME, 0, nullptr, nullptr);
    // Leaves without ENDDOC; PrintWithProgress aborts the document when the result is negative.
    if (result <= 0) return result;
  }
  Escape(dc, ENDDOC, 0, nullptr, nullptr);
  return 1;
}

void PrintWithProgress(HWND window) {
  HDC dc = CreateDC("", "In-memory printer", "", nullptr);
  if (dc == nullptr) {
    Note("no printer");
    return;
  }
  g_progressCancelled = false;
  g_progress = CreateDialog(nullptr, "HLPROG", window, ProgressProc);
  if (g_progress == nullptr) {
    Note("no progress dialog");
    DeleteDC(dc);
    return;
  }
  // Disabling the main window keeps the user from starting a second command while AbortProc
  // dispatches messages, as both would share the same globals.
  EnableWindow(window, FALSE);
  // Has to come before the STARTDOC in PrintPages so that the job can be cancelled from its
  // beginning.
  Escape(dc, SETABORTPROC, 0, reinterpret_cast<const void*>(&AbortProc), nullptr);
  const int result = PrintPages(dc, 3);
  // After -10 there is no open document to abort.
  if (result < 0 && result != -10) Escape(dc, ABORTDOC, 0, nullptr, nullptr);
  Note("printed " + std::to_string(result));
  // Enabled before the dialog goes away, so that activation can return to this window rather than
  // to another program's.
  EnableWindow(window, TRUE);
  DestroyWindow(g_progress);
  g_progress = nullptr;
  DeleteDC(dc);
}

void Command(HWND window, UINT id) {
  switch (id) {
    case kCmdDialog:
      // DialogBox returns only after the dialog ends, so the dialog's own notes come first: "ok
      // abc check=0 b=0", then "dialog 11".
      Note("dialog " + std::to_string(DialogBox(nullptr, "HLDLG", window, TestDialogProc)));
      break;
    case kCmdAsk:
      Note("ask " + std::to_string(MessageBox(window, "Go \"on\"?", "Asking",
                                              MB_YESNOCANCEL | MB_ICONQUESTION)));
      break;
    case kCmdOpen: {
      // Used both ways: it passes the "*.txt" pattern in and receives the chosen path. The title
      // buffer has room for seven characters and a terminator.
      char file[64] = "*.txt";
      char title[8] = {};
      OPENFILENAME ofn;
      ofn.hwndOwner = window;
      ofn.lpstrFile = file;
      ofn.nMaxFile = sizeof file;
      ofn.lpstrFileTitle = title;
      ofn.nMaxFileTitle = sizeof title;
      const BOOL ok = GetOpenFileName(&ofn);
      Note("open " + std::to_string(ok) + " " + file + " " + title + " " +
           std::to_string(ofn.nFileOffset) + " " + std::to_string(ofn.nFileExtension));
      break;
    }
    case kCmdPrint:
    case kCmdSetup: {
      PRINTDLG pd;
      pd.hwndOwner = window;
      // Both commands ask for a device context, but only kCmdPrint prints on it; setup just notes
      // the page height.
      pd.Flags = PD_RETURNDC | (id == kCmdSetup ? PD_PRINTSETUP : 0);
      if (!PrintDlg(&pd)) {
        Note("print cancelled");
        break;
      }
      if (pd.hDC != nullptr) {
        Note("vertres " + std::to_string(GetDeviceCaps(pd.hDC, VERTRES)));
        if (id == kCmdPrint) Note("printed " + std::to_string(PrintPages(pd.hDC, 2)));
        DeleteDC(pd.hDC);
      }
      // The two global blocks belong to the caller after PrintDlg and are freed whether or not a
      // device context came back.
      if (pd.hDevNames != nullptr) GlobalFree(pd.hDevNames);
      if (pd.hDevMode != nullptr) GlobalFree(pd.hDevMode);
      break;
    }
    case kCmdProgress:
      PrintWithProgress(window);
      break;
    case kCmdCopy: {
      if (!OpenClipboard(window)) {
        Note("clipboard busy");
        break;
      }
      const char text[] = "copied \\ \"text\"\r\n";
      // sizeof counts the terminating zero, which CF_TEXT requires.
      HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
      if (block != nullptr) {
        std::memcpy(GlobalLock(block), text, sizeof text);
        GlobalUnlock(block);
        EmptyClipboard();
        // The clipboard owns the block from here on, so it isn't freed. EmptyClipboard has to come
        // first, as it drops the old contents and makes this window the owner.
        SetClipboardData(CF_TEXT, block);
      }
      CloseClipboard();
      Note(block != nullptr ? "copied" : "no memory");
      break;
    }
    case kCmdHelp:
      WinHelp(window, "/opt/test/HELP.hlp", HELP_INDEX, 0);
      break;
    default:
      // Reached by commands without a case, such as kCmdChecked, which notes "command 208".
      Note("command " + std::to_string(id));
  }
}

void Paint(HWND window) {
  PAINTSTRUCT ps;
  // BeginPaint also validates the update region; without it WM_PAINT would keep coming back.
  HDC dc = BeginPaint(window, &ps);
  SelectObject(dc, GetStockObject(OEM_FIXED_FONT));
  SetTextColor(dc, TheLog().textColor);
  SetBkColor(dc, TheLog().backColor);
  int y = 0;
  for (const std::string& line : TheLog().lines) {
    TextOut(dc, 0, y, line.data(), static_cast<int>(line.size()));
    y += 12;
  }
  EndPaint(window, &ps);
}

// The casts to int16_t restore the sign of each half: 0xFFFD0005 gives "5,-3".
std::string Point(LPARAM lParam) {
  const auto x = static_cast<int16_t>(LOWORD(static_cast<uint32_t>(lParam)));
  const auto y = static_cast<int16_t>(HIWORD(static_cast<uint32_t>(lParam)));
  return std::to_string(x) + "," + std::to_string(y);
}

LRESULT TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto& log = TheLog().messages;
  switch (message) {
    case WM_PAINT:
      Paint(window);
      return 0;
    case WM_COMMAND:
      Command(window, wParam);
      return 0;
    case WM_KEYDOWN:
      log.push_back("keydown " + std::to_string(wParam));
      return 0;
    case WM_CHAR:
      log.push_back("char " + std::to_string(wParam));
      return 0;
    case WM_LBUTTONDOWN:
      log.push_back("lbuttondown " + Point(lParam));
      return 0;
    case WM_LBUTTONUP:
      log.push_back("lbuttonup " + Point(lParam));
      return 0;
    // Arrives only because CreateTestWindow registers the class with CS_DBLCLKS.
    case WM_RBUTTONDBLCLK:
      log.push_back("rbuttondblclk " + Point(lParam));
      return 0;
    case WM_MOUSEMOVE:
      log.push_back("mousemove " + Point(lParam));
      return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
      log.push_back(std::string(message == WM_VSCROLL ? "vscroll " : "hscroll ") +
                    std::to_string(wParam) + " " +
                    std::to_string(LOWORD(static_cast<uint32_t>(lParam))));
      return 0;
    case WM_SIZE:
      log.push_back("size " + std::to_string(wParam) + " " + Point(lParam));
      return 0;
    case WM_ACTIVATE:
      log.push_back("activate " + std::to_string(wParam));
      return 0;
    case WM_INITMENUPOPUP:
      // The low word is the popup's position in the menu bar: 0 for "&File", 1 for "&More".
      log.push_back("initmenupopup " + std::to_string(LOWORD(static_cast<uint32_t>(lParam))));
      return 0;
    case WM_CLOSE:
      log.push_back("close");
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      // The 7 travels in WM_QUIT to the loop in TestMain, which returns it as the exit code.
      PostQuitMessage(7);
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be local to this source.
const ResourceSet kTestResources = {kMenus, 1, kDialogs, 2, nullptr, 0, "Quilvane"};

// Built on the first call and kept until exit, so entries pile up across uses unless the caller
// clears them.
Log& TheLog() {
  static Log log;
  return log;
}

HWND CreateTestWindow() {
  // Installing a backend starts the core afresh, classes included: register every time.
  WNDCLASS wc;
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = TestWindowProc;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszMenuName = "HLMENU";
  wc.lpszClassName = "HeadlessTest";
  RegisterClass(&wc);
  HWND window =
      CreateWindow("HeadlessTest", "Test window", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, 10,
                   10, 628, 437, nullptr, nullptr, nullptr, nullptr);
  if (window == nullptr) return nullptr;
  SetScrollRange(window, SB_VERT, 0, 100, FALSE);
  SetScrollPos(window, SB_VERT, 5, FALSE);
  ShowWindow(window, SW_SHOWNORMAL);
  // Paints at once instead of waiting for the loop, so TheLog().lines must be filled before this
  // function is called.
  UpdateWindow(window);
  return window;
}

int TestMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand) {
  (void)previous;
  (void)showCommand;
  Note(std::string("command line \"") + commandLine + "\"");
  // A rule unlike the viewer's, so that a report from another rule shows.
  char module[512] = {};
  GetModuleFileName(instance, module, sizeof module);
  SetProgramProfile((std::string(module) + ".profile").c_str());
  // The block is only a probe for memory and is released straight away.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 64);
  if (block == nullptr) {
    MessageBox(nullptr, "No memory", nullptr, MB_OK | MB_ICONSTOP);
    return 3;
  }
  GlobalFree(block);
  TheLog().lines = {"first line", "second line"};
  if (CreateTestWindow() == nullptr) return 4;
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) {
    // Keeps keyboard handling working in the progress dialog whenever one is up.
    if (g_progress != nullptr && IsDialogMessage(g_progress, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return msg.wParam;
}

// An unknown name returns false and leaves both outputs untouched.
bool ReportTestState(const std::string& name, std::string* value, bool* text) {
  if (name == "notes") {
    std::string all;
    // Two notes come out as "dialog 11,ask 6"; a comma inside a note looks the same as a
    // separator.
    for (const std::string& n : TheLog().notes) all += (all.empty() ? "" : ",") + n;
    *value = all;
    *text = true;
    return true;
  }
  if (name == "lines") {
    *value = std::to_string(TheLog().lines.size());
    return true;
  }
  return false;
}

}  // namespace hltest
