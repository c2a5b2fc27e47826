// The viewer for the feature and shell tests: the in-memory display, the real start-up and main
// window (its own procedure routes every key and command), and fixture files in a scratch
// directory.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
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
#include "shell/shell.h"
#include "shell/viewer.h"
#include "tests/support/scratch_dir.h"

namespace qvtest {

// The viewer not yet started: the main window's record, a session that reports the viewer's
// state fields, and an empty scratch directory that holds the module path (so the profile too).
// The test starts the viewer with its own command line, and may start a fresh session to start
// it again as the next run of the program would.
class ViewerSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Short, so that the recent files' menu shows their paths whole.
    static int made = 0;
    dir_ = std::filesystem::path(ScratchBase()) /
           ("qv" + std::to_string(getpid()) + "_" + std::to_string(++made));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    NewSession();
  }

  void TearDown() override {
    CloseViewer();
    FreeFileBuffers(viewer.document);
    session_.reset();
    std::filesystem::remove_all(dir_);
  }

  // A fresh display, where the window class is not yet registered, and the record of the next
  // run's main window.
  void NewSession() {
    session_.reset();
    *record_ = Viewer{};
    session_ = std::make_unique<platform::headless::Session>(&kProgramResources, ReportStateField);
    session_->SetModulePath((dir_ / "quilvane").string());
  }

  void CloseViewer() {
    if (viewer.shell.printDialogRecord.hDC != nullptr) {
      DeleteDC(viewer.shell.printDialogRecord.hDC);
      viewer.shell.printDialogRecord.hDC = nullptr;
    }
    if (viewer.shell.mainWindow != nullptr && IsWindow(viewer.shell.mainWindow)) {
      DestroyWindow(viewer.shell.mainWindow);
      session_->Pump();
    }
  }

  // The real start-up with commandLine: the main window of 628 x 437 pixels the 640 x 480
  // screen gives.
  void Start(const std::string& commandLine = "") {
    ASSERT_NE(StartViewer(viewer, nullptr, nullptr, commandLine.c_str(), SW_SHOWNORMAL), nullptr);
    session_->Pump();
  }

  // One line of size bytes without a line end, an 'x' and then zeros; what follows opens it as
  // text by hand, with no warning box.
  std::string WriteOneLongLine(const std::string& name, uintmax_t size) {
    const std::filesystem::path path = dir_ / name;
    std::ofstream(path, std::ios::binary | std::ios::trunc).put('x');
    std::filesystem::resize_file(path, size);
    viewer.options.autoDetect = 0;
    viewer.options.textFileType = 1;
    viewer.options.hexFileType = 0;
    viewer.options.warningsOn = 0;
    return path.string();
  }

  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
  }

  std::filesystem::path dir_;
  std::unique_ptr<platform::headless::Session> session_;
  std::unique_ptr<Viewer> record_ = std::make_unique<Viewer>();
  Viewer& viewer = *record_;  // the main window's record, as the program's entry owns it
};

// The fixture for the feature tests: the viewer started without a document, a shown main window
// of 604 x 375 client pixels (32 rows of the OEM font once a document is painted).
class ViewerTest : public ViewerSessionTest {
 protected:
  void SetUp() override {
    ViewerSessionTest::SetUp();
    Start();
    window_ = viewer.shell.mainWindow;
  }

  // Opens the bytes with the Open command and its dialog, and paints the first page.
  void Open(const std::string& bytes, const std::string& name = "doc.txt") {
    const std::string path = WriteFile(name, bytes);
    Queue("open \"" + path + "\"");
    Run("command " + std::to_string(IDM_OPEN));
    ASSERT_EQ(viewer.document.fileLoaded, 1) << path;
    CountRest(viewer.document);  // the whole document counted, as the tests' expectations assume
    UpdateScrollRanges(window_, viewer.document, viewer.view);
    session_->Pump();
  }

  std::string Run(const std::string& line) { return session_->Run(line); }
  void Queue(const std::string& line) { session_->Queue(line); }
  HWND window() const { return window_; }
  const std::filesystem::path& dir() const { return dir_; }

  // Scrolls so that line becomes the top line.
  void ScrollTo(int line) { Run("vscroll thumbposition " + std::to_string(line)); }

 private:
  HWND window_ = nullptr;
};

// n lines "line NNNNN" + LF (11 bytes each), with text appended to the lines listed.
inline std::string NumberedLines(int n,
                                 std::initializer_list<std::pair<int, std::string>> marks = {}) {
  std::string out;
  out.reserve(static_cast<size_t>(n) * 12);
  for (int i = 0; i < n; ++i) {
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
