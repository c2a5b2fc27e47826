// Loading documents on the in-memory display: the file-type choices, the forced-text warning,
// the failures and their message boxes, the cursor messages and the 65535-line limit.
#include "fileaccess/loading.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fileaccess/filewindow.h"
#include "platform/headless/headless.h"
#include "state/viewer.h"
#include "tests/fileaccess/fixture_support.h"
#include "tests/line_support.h"

namespace {

constexpr const char* kForcedTextBox =
    "messagebox caption=\"Quilvane\" icon=exclamation buttons=okcancel "
    "text=\"Warning!\\x0a\\x0aYou have forced Text mode\\x0aand Quilvane detects a non-Text "
    "file.\"\n";
constexpr const char* kBuffersBox =
    "messagebox caption=\"Quilvane\" icon=exclamation buttons=okcancel "
    "text=\"Fatal Error Initializing File Buffers!\"\n";

const std::string kBinary = "\x01\xFF\xE0 not text\n";
const std::string kText = "one\ntwo\nthree";

class LoadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FreeFileBuffers();
    viewer = ViewerState{};
  }
  void TearDown() override {
    FreeFileBuffers();
    viewer = ViewerState{};
  }
  // Everything the display reported since the last call.
  std::string Events() {
    std::string out = session_.Run("cursor");
    return out.substr(0, out.rfind("cursor "));
  }

  platform::headless::Session session_;
  fixture::ScratchDir dir_;
};

TEST_F(LoadingTest, FileTypeChoices) {
  struct Case {
    const char* what;
    uint16_t autoDetect, textFileType, hexFileType;
    std::string bytes;
    // Expected afterwards.
    uint16_t lineBreakText, hexDisplay, textDisplayLocked, textAfter, hexAfter;
    RowScheme scheme;
    uint16_t lineCount;
  };
  const Case cases[] = {
      {"auto, text", 1, 0, 1, kText, 1, 0, 0, 1, 0, RowScheme::lines, 3},
      {"auto, binary", 1, 1, 0, kBinary, 0, 1, 1, 0, 1, RowScheme::hexRows, 1},
      {"auto, empty", 1, 1, 0, "", 0, 1, 1, 0, 1, RowScheme::hexRows, 0},
      {"hex chosen, text file", 0, 0, 1, kText, 1, 1, 1, 0, 1, RowScheme::hexRows, 1},
      {"text chosen, text file", 0, 1, 0, kText, 1, 0, 0, 1, 0, RowScheme::lines, 3},
      {"hex chosen, binary file", 0, 0, 1, kBinary, 0, 1, 1, 0, 1, RowScheme::hexRows, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    viewer.options = DisplayOptions{};
    viewer.options.autoDetect = c.autoDetect;
    viewer.options.textFileType = c.textFileType;
    viewer.options.hexFileType = c.hexFileType;
    const std::string path = dir_.Write("file.dat", c.bytes);
    ASSERT_EQ(LoadDocument(path.c_str()), 1);
    EXPECT_EQ(Events(), "");
    EXPECT_EQ(viewer.document.fileLoaded, 1);
    EXPECT_EQ(viewer.document.fileSize, static_cast<int64_t>(c.bytes.size()));
    EXPECT_EQ(viewer.document.lineBreakText, c.lineBreakText);
    EXPECT_EQ(viewer.options.hexDisplay, c.hexDisplay);
    EXPECT_EQ(viewer.options.textDisplayLocked, c.textDisplayLocked);
    EXPECT_EQ(viewer.options.textFileType, c.textAfter);
    EXPECT_EQ(viewer.options.hexFileType, c.hexAfter);
    EXPECT_EQ(viewer.options.forcedText, 0);
    EXPECT_EQ(fileWindow.rowScheme, c.scheme);
    EXPECT_EQ(viewer.document.lineCount, c.lineCount);
    EXPECT_EQ(
        c.scheme == RowScheme::lines ? viewer.document.textLineCount : viewer.document.hexRowCount,
        c.lineCount);
    EXPECT_EQ(fileWindow.firstLine, 0);
    EXPECT_EQ(fileWindow.bufferFileOffset, 0u);
    EXPECT_EQ(viewer.view.scrollDirection, 1);
    EXPECT_EQ(fileWindow.dataEnd - fileWindow.buffer, static_cast<ptrdiff_t>(c.bytes.size()));
  }
}

TEST_F(LoadingTest, ForcedTextAsksFirst) {
  viewer.options.autoDetect = 0;
  viewer.options.textFileType = 1;
  viewer.options.hexFileType = 0;
  const std::string path = dir_.Write("prog.bin", kBinary + "second\n");

  session_.Queue("answer cancel");
  EXPECT_EQ(LoadDocument(path.c_str()), 0);
  EXPECT_EQ(Events(), kForcedTextBox);
  EXPECT_EQ(viewer.document.warningCancelled, 1);
  EXPECT_EQ(viewer.document.fileLoaded, 0);
  EXPECT_EQ(viewer.document.lineCount, 0);
  EXPECT_EQ(fileWindow.dataEnd, fileWindow.buffer);  // nothing to paint

  session_.Queue("answer ok");
  EXPECT_EQ(LoadDocument(path.c_str()), 1);
  EXPECT_EQ(Events(), kForcedTextBox);
  EXPECT_EQ(viewer.document.warningCancelled, 0);
  EXPECT_EQ(viewer.options.forcedText, 1);
  EXPECT_EQ(viewer.document.lineBreakText, 1);
  EXPECT_EQ(viewer.options.hexDisplay, 0);
  EXPECT_EQ(fileWindow.rowScheme, RowScheme::lines);
  EXPECT_EQ(viewer.document.lineCount, 2);

  viewer.options.warningsOn = 0;
  EXPECT_EQ(LoadDocument(path.c_str()), 1);
  EXPECT_EQ(Events(), "");  // forced without asking
  EXPECT_EQ(viewer.options.forcedText, 1);
}

TEST_F(LoadingTest, FailuresLeaveNoDocument) {
  const std::string path = dir_.Write("notes.txt", kText);
  // An empty path: no message, nothing opened.
  EXPECT_EQ(LoadDocument(""), 0);
  EXPECT_EQ(Events(), "");
  EXPECT_EQ(viewer.document.fileHandle, HFILE_ERROR);

  // The first buffer cannot be allocated: the fatal box, and the file is not opened.
  FreeFileBuffers();
  session_.Run("fail globalalloc");
  EXPECT_EQ(LoadDocument(path.c_str()), 0);
  EXPECT_EQ(Events(), kBuffersBox);
  EXPECT_EQ(viewer.document.fileHandle, HFILE_ERROR);
  EXPECT_EQ(LoadDocument(path.c_str()), 1);  // the next attempt allocates what is missing

  // A file with more blocks than the table holds, and no memory to grow it.
  const std::string big = dir_.Write("big.txt", fixture::Pattern(4 << 20, 79));
  session_.Run("fail globalalloc");
  EXPECT_EQ(LoadDocument(big.c_str()), 0);
  EXPECT_EQ(Events(), kBuffersBox);
  EXPECT_EQ(viewer.document.fileLoaded, 0);
  EXPECT_EQ(LoadDocument(big.c_str()), 1);
  CountRest();
  EXPECT_EQ(viewer.document.lineCount, (4 << 20) / 80 + 1);  // and a last line without LF

  // A missing file: the system's own prompt, cancelled.
  session_.Queue("answer cancel");
  EXPECT_EQ(LoadDocument((dir_.path() + "/missing.txt").c_str()), 0);
  EXPECT_NE(Events().find("buttons=retrycancel"), std::string::npos);
  EXPECT_EQ(viewer.document.fileHandle, HFILE_ERROR);
  EXPECT_EQ(viewer.document.fileLoaded, 0);
  EXPECT_EQ(viewer.document.lineCount, 0);
}

TEST_F(LoadingTest, DocumentsPast65535LinesLoadWholeWithoutANotice) {
  struct Case {
    const char* what;
    std::string bytes;
    int64_t lines;
  };
  const Case cases[] = {
      {"65535 lines", std::string(65535, '\n'), 65535},
      {"65536 lines", std::string(65535, '\n') + "x", 65536},
      {"300000 lines", std::string(300000, '\n'), 300000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir_.Write("many.txt", c.bytes);
    ASSERT_EQ(LoadDocument(path.c_str()), 1);
    EXPECT_EQ(Events(), "");
    // The load counts the first window only: its 32768 LFs and the line in progress after
    // them; the rest is left to the background.
    EXPECT_EQ(fileWindow.countDone, 0);
    EXPECT_EQ(viewer.document.lineCount, 32769);
    EXPECT_EQ(fileWindow.upperBlock, 1u);
    CountRest();
    EXPECT_EQ(fileWindow.countDone, 1);
    EXPECT_EQ(viewer.document.lineCount, c.lines);
    EXPECT_EQ(viewer.document.textLineCount, c.lines);
  }
}

TEST_F(LoadingTest, HugeSparseFileHasAllItsRows) {
  // 5 GiB of holes, shown as rows: the size does not wrap, every row is there.
  const std::string path = dir_.Write("huge.bin", "");
  const int64_t size = (int64_t{5} << 30) + 5;
  if (truncate(path.c_str(), size) != 0) GTEST_SKIP() << "no sparse files here";
  viewer.options.autoDetect = 0;
  viewer.options.textFileType = 0;
  viewer.options.hexFileType = 1;
  ASSERT_EQ(LoadDocument(path.c_str()), 1);
  EXPECT_EQ(Events(), "");
  EXPECT_EQ(viewer.document.fileSize, size);
  const int64_t rows = (size + 15) / 16;
  EXPECT_EQ(viewer.document.hexRowCount, rows);
  EXPECT_EQ(viewer.document.lineCount, rows);
  int32_t length = -1;
  const LineNumber last(rows - 1);
  PositionWindow(last);
  const uint8_t* start = FetchLine(last, &length, 1);
  EXPECT_EQ(fileWindow.bufferFileOffset + (start - fileWindow.buffer),
            static_cast<uint64_t>(size - 5));
  EXPECT_EQ(length, 5);
  EXPECT_EQ(SlideForward(), -1);
  EXPECT_EQ(LineFileOffset(last), FileOffset(size - 5));
}

// Files whose size the system does not know (0 under /proc, 4096 under /sys) are read once at
// load and shown as that copy, with their true length; a plain file is read as it goes.
TEST_F(LoadingTest, FilesOfUnknownSizeAreShownAsASnapshot) {
  for (const char* path : {"/proc/version", "/sys/devices/system/cpu/online"}) {
    SCOPED_TRACE(path);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) continue;  // not on this system
    ASSERT_EQ(LoadDocument(path), 1);
    CountRest();
    EXPECT_NE(fileWindow.snapshot, nullptr);
    EXPECT_EQ(viewer.document.fileSize, static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(fileWindow.documentSize, bytes.size());
    std::string shown(bytes.size() + 8, '?');
    const size_t got =
        ReadDocumentBytes(FileOffset(0), reinterpret_cast<uint8_t*>(shown.data()), shown.size());
    EXPECT_EQ(shown.substr(0, got), bytes);
    const auto lines = std::count(bytes.begin(), bytes.end(), '\n') + (bytes.back() != '\n');
    EXPECT_EQ(viewer.document.lineCount, lines);
  }
  const std::string plain = dir_.Write("plain.txt", kText);
  ASSERT_EQ(LoadDocument(plain.c_str()), 1);
  EXPECT_EQ(fileWindow.snapshot, nullptr);
}

// Records the cursor messages the load sends to the main window.
std::vector<UINT> cursorMessages;

LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == 30465 || message == 30475) cursorMessages.push_back(message);
  return DefWindowProc(window, message, wParam, lParam);
}

TEST_F(LoadingTest, WaitCursorWhileLoading) {
  WNDCLASS wc;
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "QvLoadingTest";
  RegisterClass(&wc);
  const std::string path = dir_.Write("notes.txt", kText);

  cursorMessages.clear();
  ASSERT_EQ(LoadDocument(path.c_str()), 1);  // while the window is created: none
  EXPECT_TRUE(cursorMessages.empty());

  viewer.shell.mainWindow = CreateWindow("QvLoadingTest", "test", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                                         200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(viewer.shell.mainWindow, nullptr);
  EXPECT_EQ(LoadDocument(path.c_str()), 1);
  EXPECT_EQ(cursorMessages, (std::vector<UINT>{30465, 30475}));

  cursorMessages.clear();
  FreeFileBuffers();
  session_.Run("fail globalalloc");
  EXPECT_EQ(LoadDocument(path.c_str()), 0);
  EXPECT_EQ(cursorMessages, (std::vector<UINT>{30465, 30475}));  // arrow back before the box
  EXPECT_EQ(Events(), kBuffersBox);
  DestroyWindow(viewer.shell.mainWindow);
}

}  // namespace
