// A small viewer for the feature tests: the in-memory display, a main window of its own that
// routes paints, scrolling, keys and the commands of search, printing and the settings dialogs
// the way the main window does, and fixture files in a scratch directory.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>

#include "dialogs/dialogs.h"
#include "display/display.h"
#include "fileaccess/filewindow.h"
#include "fileaccess/loading.h"
#include "platform/headless/headless.h"
#include "print/print.h"
#include "resources/qvdlg.h"
#include "resources/resources.h"
#include "search/search.h"
#include "state/viewer.h"
#include "tests/line_support.h"

namespace qvtest {

// Gives a feature test a small running viewer: a window procedure that hands messages to the real
// view, search and print functions, a fixture that builds the window around it, and a generator of
// numbered lines. SetUp resets the global viewer and fileWindow, which the fixture, the procedure
// and the tests all share. Open then writes bytes to a scratch file, loads it and paints, and Run
// feeds keys and scrolling back through the procedure. Answers to a dialog have to be queued
// before the Run that opens it.
inline LRESULT TestMainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      ResizeView(window, LOWORD(static_cast<uint32_t>(lParam)),
                 HIWORD(static_cast<uint32_t>(lParam)));
      return 0;
    case WM_PAINT:
      if (viewer.options.hexDisplay == 0) {
        PaintTextView(window, viewer.search.scrollToLine);
        // A scroll request serves one paint. Left in place, it would be passed to PaintTextView
        // again on the next repaint, after the user may have scrolled elsewhere.
        viewer.search.scrollToLine = kNoLine;
      } else {
        PaintHexView(window);
      }
      return 0;
    case WM_VSCROLL:
      ScrollVertical(window, wParam, LOWORD(static_cast<uint32_t>(lParam)));
      return 0;
    case WM_HSCROLL:
      ScrollHorizontal(window, wParam, LOWORD(static_cast<uint32_t>(lParam)));
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_F7) SendMessage(window, WM_COMMAND, IDM_PRINTBLOCK, 0);
      // SendMessage returns only after the command has been handled, so a key that opens a dialog
      // is finished only when that dialog has closed.
      if (wParam == VK_F8) SendMessage(window, WM_COMMAND, IDM_FIND, 0);
      if (wParam == VK_F9) SendMessage(window, WM_COMMAND, IDM_FINDNEXT, 0);
      if (wParam == VK_NEXT) SendMessage(window, WM_VSCROLL, SB_PAGEDOWN, 0);
      if (wParam == VK_PRIOR) SendMessage(window, WM_VSCROLL, SB_PAGEUP, 0);
      return 0;
    case WM_COMMAND:
      switch (wParam) {
        case IDM_FIND:
          FindCommand(window);
          break;
        case IDM_FINDNEXT:
          FindNextCommand(window);
          break;
        case IDM_PRINTTOEND:
        case IDM_PRINTPAGE:
        case IDM_PRINTBLOCK:
        case IDM_PRINTFILE:
          PrintCommand(window, wParam);
          break;
        case IDM_SETUPPRINTER:
          SetupPrinterCommand(window);
          break;
        case IDM_SETUPCOLORS:
          DialogBox(viewer.shell.instance, "SETTINGS", window, SETTINGSDLG);
          // Inverts the three colour bytes and masks off the top one: a background of 0xFFFFFF
          // becomes 0xFF000000 under the complement once widened to 32 bits, then 0x000000. Both
          // highlight colours are recomputed however the dialog was closed, because its result is
          // not looked at.
          viewer.colors.highlightBackground = ~viewer.colors.backgroundColor & 0x00FFFFFF;
          viewer.colors.highlightText = ~viewer.colors.textColor & 0x00FFFFFF;
          break;
        case IDM_DISPLAYMODE:
          DialogBox(viewer.shell.instance, "QVOPTION", window, QVOPTIONDLG);
          break;
        default:
          break;
      }
      return 0;
    case WM_INITMENUPOPUP:
      // Every command the tests choose is enabled; the main window's rules are not tested here.
      for (UINT id :
           {IDM_PRINTFILE, IDM_PRINTPAGE, IDM_PRINTTOEND, IDM_PRINTBLOCK, IDM_FIND, IDM_FINDNEXT}) {
        EnableMenuItem(GetMenu(window), id, MF_ENABLED);
      }
      return 0;
    case QVM_WAITCURSOR:
      SetCursor(viewer.shell.waitCursor);
      return 0;
    case QVM_ARROWCURSOR:
      SetCursor(viewer.shell.arrowCursor);
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

// The fixture: a fresh ViewerState, the session and a shown main window of 604 × 375 client
// pixels (23 text lines of 16 pixels), with the start-up's dialog records and metrics.
class ViewerTest : public ::testing::Test {
 protected:
  // The globals outlive a test, so they are reset before anything else. The session comes next,
  // ahead of the window, font and device context calls that follow. A fatal failure here skips the
  // test body, but TearDown still runs.
  void SetUp() override {
    viewer = ViewerState{};
    fileWindow = FileWindow{};
    session_ = std::make_unique<platform::headless::Session>(&kProgramResources);
    // Process id and test name keep test programs running at the same time apart. A parameterised
    // test has a slash in its name, which makes this a nested path and is why create_directories
    // is used.
    dir_ = std::filesystem::temp_directory_path() /
           ("qv_features_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    const std::string module = (dir_ / "quilvane.exe").string();
    session_->SetModulePath(module);
    std::snprintf(viewer.paths.profilePath, sizeof viewer.paths.profilePath, "%s",
                  (dir_ / "quilvane.ini").c_str());
    std::snprintf(viewer.paths.helpPath, sizeof viewer.paths.helpPath, "%s",
                  (dir_ / "quilvane.hlp").c_str());

    // Fails harmlessly when an earlier test registered it; the brush is set again below.
    WNDCLASS wc;
    wc.style = CS_VREDRAW | CS_HREDRAW;
    wc.lpfnWndProc = TestMainProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = CreateSolidBrush(viewer.colors.backgroundColor);
    wc.lpszMenuName = "FILEMENU";
    wc.lpszClassName = "QvFeatureTest";
    RegisterClass(&wc);
    ShellState& shell = viewer.shell;
    shell.arrowCursor = LoadCursor(nullptr, IDC_ARROW);
    shell.waitCursor = LoadCursor(nullptr, IDC_WAIT);
    shell.displayFont = static_cast<HFONT>(GetStockObject(OEM_FIXED_FONT));
    window_ = CreateWindow("QvFeatureTest", shell.windowTitle,
                           WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, 10, 10, 628, 437, nullptr,
                           nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    SetClassWord(window_, GCW_HBRBACKGROUND,
                 reinterpret_cast<uintptr_t>(CreateSolidBrush(viewer.colors.backgroundColor)));
    shell.mainWindow = window_;
    shell.printDialogRecord = PRINTDLG{};
    shell.printDialogRecord.lStructSize = 52;
    shell.printDialogRecord.hwndOwner = window_;
    // PD_RETURNDC asks for a printer device context in hDC, which the record then owns until
    // TearDown deletes it.
    shell.printDialogRecord.Flags = PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION;
    shell.printDialogRecord.nCopies = 1;
    HDC dc = GetDC(window_);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    ReleaseDC(window_, dc);
    viewer.view.charWidth = static_cast<int16_t>(tm.tmAveCharWidth);
    viewer.view.lineHeight = static_cast<int16_t>(tm.tmHeight + tm.tmExternalLeading);
    viewer.view.fontHeight = static_cast<int16_t>(tm.tmHeight);
    // The most lines whose height in pixels still fits a signed 16-bit value: with lines of 16
    // pixels, 32767 / 16 = 2047, and 2047 * 16 = 32752. Needs lineHeight from the metrics just
    // read.
    viewer.view.maxScrollLines = static_cast<int16_t>(32767 / viewer.view.lineHeight);
    MoveWindow(window_, 10, 10, 628, 437, FALSE);
    // Shown only now, so that the first paint finds the character and line sizes already set.
    ShowWindow(window_, SW_SHOWNORMAL);
    session_->Pump();
  }

  // Device context and window go while the session still exists, and the directory goes last,
  // after the file buffers are freed. IsWindow covers a SetUp that stopped before the window was
  // made and a test that destroyed it.
  void TearDown() override {
    if (viewer.shell.printDialogRecord.hDC != nullptr) DeleteDC(viewer.shell.printDialogRecord.hDC);
    if (IsWindow(window_)) DestroyWindow(window_);
    FreeFileBuffers();
    session_.reset();
    std::filesystem::remove_all(dir_);
  }

  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = (dir_ / name).string();
    // Binary mode keeps every byte as given, so offsets worked out from the string hold in the
    // file. The temporary stream closes at the end of this statement, before the caller can open
    // the path.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Loads the bytes as the Open command does and paints the first page.
  void Open(const std::string& bytes, const std::string& name = "doc.txt") {
    const std::string path = WriteFile(name, bytes);
    std::snprintf(viewer.document.fileName, sizeof viewer.document.fileName, "%s", path.c_str());
    // A failed load leaves Open but not the calling test, which goes on to its next statement.
    ASSERT_EQ(LoadDocument(viewer.document.fileName), 1);
    CountRest();
    viewer.mark = MarkState{};
    viewer.search.foundLine = kNoLine;
    viewer.search.highlightFound = 0;
    UpdateScrollRanges(window_);
    ViewState& view = viewer.view;
    view.firstPaintDone = 0;
    view.topLine = LineNumber(0);
    view.paintedTopLine = LineNumber(0);
    view.targetTopLine = LineNumber(0);
    view.topAddress = LineStart(LineNumber(0));
    view.vScrollPos = 0;
    view.firstColumn = 0;
    // The whole client area is invalidated because a second Open finds a window already painted;
    // UpdateWindow then paints before returning.
    InvalidateRect(window_, nullptr, TRUE);
    UpdateWindow(window_);
    session_->Pump();
  }

  std::string Run(const std::string& line) { return session_->Run(line); }
  // Holds a step for a dialog that a later Run will open: Find queues its text and clicks first,
  // then runs the key.
  void Queue(const std::string& line) { session_->Queue(line); }
  HWND window() const { return window_; }
  const std::filesystem::path& dir() const { return dir_; }

  // Scrolls so that line becomes the top line.
  void ScrollTo(int line) { Run("vscroll thumbposition " + std::to_string(line)); }

 private:
  std::unique_ptr<platform::headless::Session> session_;
  HWND window_ = nullptr;
  std::filesystem::path dir_;
};

// n lines "line NNNNN" + LF (11 bytes each), with text appended to the lines listed.
inline std::string NumberedLines(int n,
                                 std::initializer_list<std::pair<int, std::string>> marks = {}) {
  std::string out;
  out.reserve(static_cast<size_t>(n) * 12);
  for (int i = 0; i < n; ++i) {
    // Five digits and the terminator take 11 of the 16 bytes. Lines keep their equal length up to
    // number 99999, so 1489 unmarked lines are 1489 * 11 = 16379 bytes.
    char line[16];
    std::snprintf(line, sizeof line, "line %05d", i);
    out += line;
    for (const auto& [at, text] : marks) {
      if (at == i) out += text;
    }
    out += '\n';
  }
  return out;
}

}  // namespace qvtest
