// What the user sees of a load (LoadFile): the Open prompt of a missing file, the boxes of the
// forced-text question and of the buffers that cannot be had, and the wait cursor around the
// load, the arrow back before a box that says no file could be opened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/line_support.h"
#include "tests/support/viewer_fixture.h"

namespace {

constexpr const char* kForcedTextBox =
    "messagebox caption=\"Quilvane\" icon=exclamation buttons=okcancel "
    "text=\"Warning!\\x0a\\x0aYou have forced Text mode\\x0aand Quilvane detects a non-Text "
    "file.\"\n";
constexpr const char* kBuffersBox =
    "messagebox caption=\"Quilvane\" icon=exclamation buttons=okcancel "
    "text=\"Fatal Error Initializing File Buffers!\"\n";

class Opening : public qvtest::ViewerSessionTest {
 protected:
  void TearDown() override {
    if (main_ != nullptr) DestroyWindow(main_);
    viewer.shell.mainWindow = nullptr;
    ViewerSessionTest::TearDown();
  }
  // Everything the display reported since the last call.
  std::string Events() {
    std::string out = session_->Run("cursor");
    return out.substr(0, out.rfind("cursor "));
  }
  HWND main_ = nullptr;
};

TEST_F(Opening, ForcedTextAsksFirst) {
  viewer.options.autoDetect = 0;
  viewer.options.textFileType = 1;
  viewer.options.hexFileType = 0;
  const std::string path = WriteFile("prog.bin", "\x01\xFF\xE0 not text\nsecond\n");

  session_->Queue("answer cancel");
  EXPECT_EQ(LoadFile(viewer, path.c_str()), 0);
  EXPECT_EQ(Events(), kForcedTextBox);
  EXPECT_EQ(viewer.document.warningCancelled, 1);
  EXPECT_EQ(viewer.document.fileLoaded, 0);

  session_->Queue("answer ok");
  EXPECT_EQ(LoadFile(viewer, path.c_str()), 1);
  EXPECT_EQ(Events(), kForcedTextBox);
  EXPECT_EQ(viewer.document.warningCancelled, 0);
  EXPECT_EQ(viewer.options.forcedText, 1);
  EXPECT_EQ(viewer.view.hexDisplay, 0);
  EXPECT_EQ(viewer.document.lineCount, 2);

  viewer.options.warningsOn = 0;
  EXPECT_EQ(LoadFile(viewer, path.c_str()), 1);
  EXPECT_EQ(Events(), "");  // forced without asking
}

// Records the cursor messages the load sends to the main window.
std::vector<UINT> cursorMessages;

LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == QVM_WAITCURSOR || message == QVM_ARROWCURSOR) cursorMessages.push_back(message);
  return DefWindowProc(window, message, wParam, lParam);
}

TEST_F(Opening, WaitCursorWhileLoadingAndTheArrowBeforeTheBuffersBox) {
  WNDCLASS wc;
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "QvOpeningTest";
  RegisterClass(&wc);
  const std::string path = WriteFile("notes.txt", "one\ntwo\nthree");

  cursorMessages.clear();
  ASSERT_EQ(LoadFile(viewer, path.c_str()), 1);  // while the window is made: none
  EXPECT_TRUE(cursorMessages.empty());

  main_ = CreateWindow("QvOpeningTest", "test", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr,
                       nullptr, nullptr, nullptr);
  ASSERT_NE(main_, nullptr);
  viewer.shell.mainWindow = main_;
  EXPECT_EQ(LoadFile(viewer, path.c_str()), 1);
  EXPECT_EQ(cursorMessages, (std::vector<UINT>{QVM_WAITCURSOR, QVM_ARROWCURSOR}));

  cursorMessages.clear();
  FreeFileBuffers(viewer.document);
  session_->Run("fail globalalloc");
  EXPECT_EQ(LoadFile(viewer, path.c_str()), 0);
  EXPECT_EQ(cursorMessages, (std::vector<UINT>{QVM_WAITCURSOR, QVM_ARROWCURSOR}));
  EXPECT_EQ(Events(), kBuffersBox);
  EXPECT_EQ(viewer.document.fileHandle, HFILE_ERROR);
}

// A file that cannot be opened: the system's prompt names it and its reason; Retry tries
// again (the file is there by then), Cancel leaves no document.
TEST_F(Opening, AMissingFileIsPromptedForAndRetried) {
  const std::string path = (dir_ / "later.txt").string();
  session_->Queue("answer cancel");
  EXPECT_EQ(LoadFile(viewer, path.c_str()), 0);
  const std::string prompt = Events();
  EXPECT_NE(prompt.find("buttons=retrycancel text=\"Cannot open the file\\x0a" + path +
                        "\\x0a\\x0aNo such file or directory.\""),
            std::string::npos)
      << prompt;
  EXPECT_EQ(viewer.document.fileLoaded, 0);
  EXPECT_EQ(viewer.document.fileHandle, HFILE_ERROR);

  WriteFile("later.txt", "one\n");
  EXPECT_EQ(LoadFile(viewer, path.c_str()), 1);
  EXPECT_EQ(Events(), "");  // there now: no prompt
  EXPECT_EQ(viewer.document.lineCount, 1);
}

}  // namespace
