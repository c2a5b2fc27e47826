// The hex view through the in-memory display: rows of small files, offsets and bytes across the
// window's blocks, a text document dumped in hex, highlighting and the partial repaint.
#include <cstdio>
#include <string>

#include "display/display.h"
#include "fileaccess/filewindow.h"
#include "shell/viewer.h"
#include "tests/display/display_support.h"
#include "tests/line_support.h"

namespace {

using HexViewTest = DisplayTest;

// Bytes that differ from row to row, so that a row drawn from the wrong place shows.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

// The row the view should show for the bytes of file at offset, written independently of the
// view's own formatting, with the left margin and escaped as the screen report writes it.
std::string ExpectedRow(const std::string& file, size_t offset, int digits = 6,
                        uint64_t shownOffset = ~uint64_t{0}) {
  const size_t count = file.size() - offset < 16 ? file.size() - offset : 16;
  char text[32];
  std::snprintf(
      text, sizeof text, "%0*llx  ", digits,
      static_cast<unsigned long long>(shownOffset == ~uint64_t{0} ? offset : shownOffset));
  std::string row = " " + std::string(text);
  std::string shown;
  for (size_t j = 0; j < 16; ++j) {
    if (j < count) {
      const unsigned char b = static_cast<unsigned char>(file[offset + j]);
      std::snprintf(text, sizeof text, "%02x ", b);
      row += text;
      shown += (b >= 0x20 && b <= 0x7e) ? static_cast<char>(b) : '.';
    } else {
      row += "   ";
    }
  }
  row += " |" + shown + "|";
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return Escaped(row);
}

TEST_F(HexViewTest, SmallFilesShowTheirRowsAndNothingMore) {
  struct Case {
    size_t size;
    int rows;
  };
  const Case cases[] = {{100, 7}, {96, 6}, {5, 1}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string file = Pattern(c.size);
    Open("f" + std::to_string(c.size) + ".exe", file);
    ASSERT_EQ(viewer.view.hexDisplay, 1);
    EXPECT_EQ(viewer.view.maxLineWidth, 77);
    for (int r = 0; r < c.rows; ++r) EXPECT_EQ(Text(r), ExpectedRow(file, 16 * r)) << r;
    EXPECT_EQ(Text(c.rows), "") << "a row past the end of the file";
    TearDown();
    SetUp();
  }
}

TEST_F(HexViewTest, RowsRunOnAcrossTheWindowsBlocks) {
  const std::string file = Pattern(40000);
  Open("big.exe", file);
  Run("vscroll thumbtrack 2000");
  EXPECT_EQ(Text(0).substr(0, 7), " 007d00");
  for (int r = 0; r < 32; ++r) ASSERT_EQ(Text(r), ExpectedRow(file, 16 * (2000 + r))) << r;

  // Rows 2040 to 2071 straddle the end of the first two blocks (row 2048).
  Run("vscroll thumbtrack 2040");
  for (int r = 0; r < 32; ++r) ASSERT_EQ(Text(r), ExpectedRow(file, 16 * (2040 + r))) << r;
  EXPECT_EQ(viewer.view.topLine, 2040);
  EXPECT_EQ(viewer.view.bottomLine, 2072);
  // topAddress still holds the top row in the moved window.
  EXPECT_EQ(LineAtAddress(viewer.document, viewer.view.topAddress), 2040);

  // The last row at the top, and at the bottom of the page before it.
  Run("key End");
  EXPECT_EQ(Text(0), ExpectedRow(file, 16 * 2499));
  EXPECT_EQ(Text(1), "");
  Run("key PageUp");
  EXPECT_EQ(Text(31), ExpectedRow(file, 16 * 2499));
}

TEST_F(HexViewTest, PageTallerThanABlockKeepsTheTopRowInTheWindow) {
  const std::string file = Pattern(100000);
  Open("big.exe", file);
  Run("vscroll thumbtrack 1000");  // row 1000 lies in the lower half, 16000 bytes in
  // A page of 2666 rows runs past the upper half, so the window has to move over the top row.
  viewer.view.clientHeight = 32000;
  UpdateScrollRanges(window(), viewer.document, viewer.view);
  ASSERT_GT(viewer.view.pageLines * 16, 16384);
  FullRepaint();
  EXPECT_EQ(viewer.view.topLine, 1000);
  ASSERT_GE(viewer.view.topAddress, viewer.document.window.buffer);
  ASSERT_LT(viewer.view.topAddress, viewer.document.window.dataEnd);
  EXPECT_EQ(LineAtAddress(viewer.document, viewer.view.topAddress), 1000);
  for (int r = 0; r < 32; ++r) ASSERT_EQ(Text(r), ExpectedRow(file, 16 * (1000 + r))) << r;
}

TEST_F(HexViewTest, TextDocumentRowsKeepTheirTrueOffsetsPastTheWindow) {
  // 37-byte lines: line 885 starts at 32745, in the row at 0x7fe0, 32 bytes before the
  // window's end.
  std::string file;
  for (int i = 0; i < 1500; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "text line %05d of the document ....\n", i);
    file += line;
  }
  ASSERT_EQ(file.size(), 1500u * 37);
  Open("doc.txt", file, /*hex=*/true);
  ASSERT_EQ(viewer.view.hexDisplay, 1);
  Run("vscroll thumbtrack 885");
  EXPECT_EQ(viewer.view.topLine, 885);
  for (int r = 0; r < 32; ++r) ASSERT_EQ(Text(r), ExpectedRow(file, 0x7fe0 + 16 * r)) << r;
  // Switching back to text would open on the line holding the top row's first byte.
  EXPECT_EQ(LineAtAddress(viewer.document, viewer.view.topAddress), 884);
}

TEST_F(HexViewTest, MarkedBlockAndFoundRowAreInverse) {
  viewer.view.mark.markFirst = LineNumber(3);
  viewer.view.mark.markLast = LineNumber(6);
  Open("rows.exe", Pattern(320));
  for (int r = 0; r < 8; ++r) {
    const bool marked = r >= 3 && r <= 5;
    EXPECT_EQ(CellColors(r, 1), marked ? kInverse : kNormal) << r;
    EXPECT_EQ(CellColors(r, 75), marked ? kInverse : kNormal) << r;
  }
  viewer.view.mark.markFirst = viewer.view.mark.markLast = kNoLine;
  viewer.view.foundLine = LineNumber(12);
  viewer.view.highlightFound = 1;
  viewer.view.scrollToLine = LineNumber(12);
  FullRepaint();
  EXPECT_EQ(viewer.view.scrollToLine, kNoLine);
  EXPECT_EQ(CellColors(12, 1), kInverse);
  EXPECT_EQ(CellColors(11, 1), kNormal);
  FullRepaint();
  EXPECT_EQ(CellColors(12, 1), kNormal);
}

TEST_F(HexViewTest, OneRowDownDrawsOnlyTheNewRowsInTheirOwnColours) {
  const std::string file = Pattern(4000);
  Open("rows.exe", file);
  viewer.view.mark.markFirst = LineNumber(30);
  viewer.view.mark.markLast = LineNumber(33);
  Run("key Down");
  EXPECT_EQ(viewer.view.topLine, 1);
  for (int r = 0; r < 32; ++r) ASSERT_EQ(Text(r), ExpectedRow(file, 16 * (r + 1))) << r;
  // Row 29 (line 30) kept the pixels of the paint before the mark; row 31 is new.
  EXPECT_EQ(CellColors(29, 1), kNormal);
  EXPECT_EQ(CellColors(31, 1), kInverse);
}

// Sparse files at the offset column's steps: 6 digits up to 16 MiB, then as many as the last
// offset needs; the rows keep their layout after the column and scroll to their end.
TEST_F(HexViewTest, LargeFilesWidenTheOffsetColumn) {
  struct Case {
    const char* name;
    int64_t size;
    int digits;
  };
  const Case cases[] = {
      {"16 MiB", int64_t{1} << 24, 6},
      {"16 MiB and a row", (int64_t{1} << 24) + 16, 7},
      {"4 GiB", int64_t{1} << 32, 8},
      {"4 GiB and a few bytes", (int64_t{1} << 32) + 5, 9},
  };
  const std::string zeros(64, '\0');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open("sparse.exe", "tail", false, c.size);
    ASSERT_EQ(viewer.view.hexDisplay, 1);
    const int length = HexRowLength(c.digits);
    EXPECT_EQ(viewer.view.maxLineWidth, length + 2);
    // What the window's width shows of the rows.
    const size_t width = Row(0).size();
    EXPECT_EQ(Text(0), ExpectedRow(zeros, 0, c.digits).substr(0, width));
    EXPECT_EQ(Text(1), ExpectedRow(zeros, 16, c.digits).substr(0, width));
    // Scrolled to the right end the closing bar stands in the window's last whole column
    // but one, as the 75-character row's does.
    Run("hscroll thumbtrack " + std::to_string(viewer.view.maxFirstColumn));
    const std::string row = Row(0);
    const int columns = viewer.view.clientWidth / viewer.view.charWidth;
    EXPECT_EQ(row.substr(columns - 19, 18), "|" + std::string(16, '.') + "|");
    // The last row at End: its true offset, and the file's last bytes.
    Run("hscroll thumbtrack 0");
    Run("key End");
    const int64_t lastRow = (c.size - 1) / 16;
    const std::string last(static_cast<size_t>(c.size - lastRow * 16), '\0');
    std::string tail = last;
    tail.replace(tail.size() - 4, 4, "tail");
    EXPECT_EQ(Text(0),
              ExpectedRow(tail, 0, c.digits, static_cast<uint64_t>(lastRow) * 16).substr(0, width));
    TearDown();
    SetUp();
  }
}

}  // namespace
