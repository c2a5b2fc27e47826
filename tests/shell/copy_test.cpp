// Clipboard copies that depend on the window moving through the file: blocks longer than the
// window, hex rows far from where the window stands, and texts too large to copy.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "fileaccess/filewindow.h"
#include "platform/headless/headless.h"
#include "platform/headless/script.h"
#include "resources/resources.h"
#include "shell/shell.h"
#include "shell/viewer.h"
#include "tests/line_support.h"
#include "tests/support/viewer_fixture.h"

namespace {

namespace fs = std::filesystem;
using platform::headless::Session;

// The reported size counts the terminating NUL, hence the + 1: "beta\ngamma" is 10 characters and
// is reported as 11.
std::string ClipboardLine(const std::string& text) {
  return "clipboard " + std::to_string(text.size() + 1) + " " + platform::headless::Quote(text) +
         "\n";
}

class ViewerCopy : public qvtest::ViewerSessionTest {
 protected:
  // Starts the viewer on a document given on the command line.
  void StartOn(const std::string& commandLine) {
    Start(commandLine);
    ASSERT_EQ(viewer.document.fileLoaded, 1);
  }
  void SetBlock(int32_t first, int32_t last) {
    viewer.view.mark.markFirst = LineNumber(first);
    viewer.view.mark.markLast = LineNumber(last);
    viewer.view.mark.markValid = 1;
  }
  // The window holds the first byte of the top line again.
  void ExpectWindowOnTopLine(uint64_t topLineOffset) {
    // bufferFileOffset is the file offset of the buffer's first byte, and dataEnd - buffer the
    // number of bytes it holds, so end is the offset just past the window.
    const uint64_t start = viewer.document.window.bufferFileOffset;
    const uint64_t end = start + static_cast<uint64_t>(viewer.document.window.dataEnd -
                                                       viewer.document.window.buffer);
    EXPECT_LE(start, topLineOffset);
    EXPECT_LT(topLineOffset, end);
  }
};

// The five-digit number keeps the lines equally long, 12 bytes with CR LF, so line n starts at n *
// lineBytes. That holds up to 100000 lines; a count of 0 leaves lineBytes unset.
std::string NumberedLines(int count, int* lineBytes) {
  std::string text;
  char line[32];
  for (int i = 0; i < count; ++i) {
    *lineBytes = std::snprintf(line, sizeof line, "line %05d\r\n", i);
    text += line;
  }
  return text;
}

TEST_F(ViewerCopy, BlockLongerThanTheWindowIsCopiedWhole) {
  int lineBytes = 0;
  const std::string text = NumberedLines(5000, &lineBytes);  // 60000 bytes, beyond one window
  StartOn(WriteFile("long.txt", text));
  ASSERT_EQ(viewer.document.lineCount, 5000);
  session_->Run("key End");
  const LineNumber top = viewer.view.topLine;
  ASSERT_GT(top, 4000);
  struct Case {
    int32_t first, last;
  };
  // The first case takes 57600 bytes from offset 1200, the second the whole file, the last just
  // the final 120 bytes.
  for (const Case& c : {Case{100, 4900}, Case{0, 5000}, Case{4990, 5000}}) {
    SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
    SetBlock(c.first, c.last);
    session_->Run("key F6");
    const std::string expected = text.substr(static_cast<size_t>(c.first) * lineBytes,
                                             static_cast<size_t>(c.last - c.first) * lineBytes);
    EXPECT_EQ(session_->Run("clipboard"), ClipboardLine(expected));
    EXPECT_EQ(viewer.view.mark.copyFirst, c.first);
    EXPECT_EQ(viewer.view.mark.copyLast, c.last);
    // Copying moves the same window the view reads from, so it has to stand at the top line again
    // afterwards.
    ExpectWindowOnTopLine(static_cast<uint64_t>(top.get()) * lineBytes);
  }
}

TEST_F(ViewerCopy, LastLineWithoutLineEndIsCopiedToTheEndOfTheFile) {
  const std::string text = "alpha\nbeta\ngamma";
  StartOn(WriteFile("short.txt", text));
  ASSERT_EQ(viewer.document.lineCount, 3);
  // The end 3 equals lineCount. With no line end after "gamma", the end of the file closes the
  // block and no LF is added.
  SetBlock(1, 3);
  session_->Run("key F6");
  EXPECT_EQ(session_->Run("clipboard"), ClipboardLine("beta\ngamma"));
}

TEST_F(ViewerCopy, HexRowsFarFromTheWindowShowTheirFileOffsets) {
  std::string bytes(60000, '\0');
  // Each byte is the low eight bits of its own offset, so a row's bytes show whether it was read
  // from the right place.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i & 0xFF);
  StartOn(WriteFile("rows.bin", bytes));
  ASSERT_EQ(viewer.view.hexDisplay, 1);
  for (const char* where : {"key Home", "key End"}) {
    SCOPED_TRACE(where);
    session_->Run(where);
    // A row holds 16 bytes: row 2048 starts at 32768, or 0x8000, and row 2051, at 0x8030, is the
    // first one left out.
    SetBlock(2048, 2051);
    session_->Run("key F6");
    const std::string report = session_->Run("clipboard");
    // Three rows of 76 characters with their LF, and the NUL, make 229.
    EXPECT_EQ(report.rfind("clipboard 229 \"008000  00 01 02 03 ", 0), 0u) << report;
    EXPECT_NE(report.find("\\x0a008010  10 11 12 "), std::string::npos) << report;
    EXPECT_NE(report.find("\\x0a008020  20 21 22 "), std::string::npos) << report;
    EXPECT_EQ(report.find("008030"), std::string::npos) << report;
  }
}

// Past 4 GiB the offset column has 9 digits; the copy, the printout and the title's size
// write them as the view does, the two blanks after them kept.
TEST_F(ViewerCopy, HexRowsOfAFilePast4GiBCarryTheWideOffsets) {
  const fs::path path = dir_ / "big.exe";
  std::ofstream(path, std::ios::binary) << "MZ";
  // Growing the file fills it with zero bytes without writing 4 GiB here. Its size is 4294967328,
  // or 0x100000020, so its last offsets need nine digits.
  fs::resize_file(path, (uint64_t{1} << 32) + 32);
  StartOn(path.string());
  ASSERT_EQ(viewer.view.hexDisplay, 1);
  session_->Run("command 117");  // Hex Display again: the title with the size
  const std::string title = session_->Run("title");
  EXPECT_NE(title.find("4294967328 Bytes  [100000020 H]"), std::string::npos) << title;

  SetBlock(0, 2);
  session_->Run("key F6");
  const std::string row0 = "000000000  4d 5a" + std::string(14, ' ');
  std::string zeros;
  for (int j = 0; j < 16; ++j) zeros += "00 ";
  // substr(6) drops two of the sixteen "00 " groups to make room for 4d 5a. Zero bytes show as
  // dots in the text column.
  const std::string rows = "000000000  4d 5a " + zeros.substr(6) + " |MZ" + std::string(14, '.') +
                           "|\n000000010  " + zeros + " |" + std::string(16, '.') + "|\n";
  EXPECT_EQ(session_->Run("clipboard"), ClipboardLine(rows));

  // The answer must be queued before F7, since the print dialog opens and closes while that line
  // runs.
  session_->Queue("printdlg ok");
  session_->Run("key F7");
  const std::string printout = session_->Run("printout");
  EXPECT_NE(printout.find("\"000000010  " + zeros + " |" + std::string(16, '.') + "|\""),
            std::string::npos)
      << printout;
}

TEST_F(ViewerCopy, TextTooLargeForTheClipboardIsRefused) {
  // One line of more than 64 MiB without a line end, forced to text display.
  StartOn(WriteOneLongLine("huge.dat", kMaxClipboardText + 10));
  ASSERT_EQ(viewer.document.lineCount, 1);
  SetBlock(0, 1);
  const std::string report = session_->Run("key F6");
  EXPECT_NE(report.find("messagebox caption=\"Quilvane\" icon=exclamation buttons=ok "
                        "text=\"The block is too large to copy to the clipboard.\""),
            std::string::npos)
      << report;
  // A refused copy puts nothing on the clipboard, not even the part that would fit.
  EXPECT_EQ(session_->Run("clipboard"), "clipboard none\n");
}

}  // namespace
