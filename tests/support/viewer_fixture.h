// The viewer for the feature tests: the in-memory display, the real start-up and main window
// (its own procedure routes every key and command), and fixture files in a scratch directory.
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
#include "shell/shell.h"
#include "state/viewer.h"

namespace qvtest {

// The fixture: a fresh ViewerState, the session and the viewer started without a document: a
// shown main window of 604 × 375 client pixels (23 text lines of 16 pixels).
class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    viewer = ViewerState{};
    fileWindow = FileWindow{};
    session_ = std::make_unique<platform::headless::Session>(&kProgramResources);
    dir_ = std::filesystem::temp_directory_path() /
           ("qv_features_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    session_->SetModulePath((dir_ / "quilvane.exe").string());
    // The real start-up: the main window of 628 x 437 pixels the 640 x 480 screen gives.
    window_ = StartViewer(nullptr, nullptr, "", SW_SHOWNORMAL);
    ASSERT_NE(window_, nullptr);
    session_->Pump();
  }

  void TearDown() override {
    if (viewer.shell.printDialogRecord.hDC != nullptr) DeleteDC(viewer.shell.printDialogRecord.hDC);
    if (IsWindow(window_)) DestroyWindow(window_);
    FreeFileBuffers();
    session_.reset();
    std::filesystem::remove_all(dir_);
  }

  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Opens the bytes with the Open command and its dialog, and paints the first page.
  void Open(const std::string& bytes, const std::string& name = "doc.txt") {
    const std::string path = WriteFile(name, bytes);
    Queue("open \"" + path + "\"");
    Run("command " + std::to_string(IDM_OPEN));
    ASSERT_EQ(viewer.document.fileLoaded, 1) << path;
    CountRest();  // the whole document counted, as the tests' expectations assume
    UpdateScrollRanges(window_);
    session_->Pump();
  }

  std::string Run(const std::string& line) { return session_->Run(line); }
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
