// The text view through the in-memory display: filtered rows, long lines to their last column,
// the left margin, the found line and the marked block in the inverse colours, the partial repaint.
#include <string>

#include "display/display.h"
#include "fileaccess/filewindow.h"
#include "resources/qvdlg.h"
#include "shell/viewer.h"
#include "tests/display/display_support.h"
#include "tests/line_support.h"

namespace {

class TextViewTest : public DisplayTest {
 protected:
  // A row at the horizontal position it stands at, against the cells its line has there:
  // character i stands in column i + 1 - firstColumn.
  void ExpectRowAt(const std::string& cells, int row) {
    const int64_t firstColumn = viewer.view.firstColumn;
    SCOPED_TRACE(firstColumn);
    std::string expected = firstColumn == 0 ? " " + cells : cells.substr(firstColumn - 1);
    expected = Escaped(expected.substr(0, ScreenColumns()));
    while (!expected.empty() && expected.back() == ' ') expected.pop_back();
    EXPECT_EQ(Text(row), expected);
  }
  // Cells in a row of the screen, the partial column included.
  size_t ScreenColumns() {
    RECT client;
    GetClientRect(window(), &client);
    return static_cast<size_t>((client.right + viewer.view.charWidth - 1) / viewer.view.charWidth);
  }
};

// One line per filter case, in this order.
const std::string kFilterFixture = std::string(
                                       "a\tb\n\tx\nabcdefgh\ti\nab\x0c"
                                       "c\na") +
                                   std::string(1, '\0') + "b\na\tb\rc\n";

TEST_F(TextViewTest, AsciiFilterExpandsTabsAndBlanksControlBytes) {
  Open("filter.txt", kFilterFixture);
  const std::string rows[] = {
      " a       b",          // a, 7 blanks, b
      "         x",          // a tab at the start gives 8 blanks
      " abcdefgh        i",  // the ninth letter at column 16 of the line
      " ab c",               // form feed blanked
      " a b",                // NUL blanked
      " a       b c",        // tab expanded, the CR inside the line blanked
  };
  for (int r = 0; r < 6; ++r) EXPECT_EQ(Text(r), rows[r]) << "row " << r;
  EXPECT_EQ(Text(6), "");
  // The file window keeps the document's bytes as they are.
  const std::string held(reinterpret_cast<const char*>(viewer.document.window.buffer),
                         viewer.document.window.dataEnd - viewer.document.window.buffer);
  EXPECT_EQ(held, kFilterFixture);
}

TEST_F(TextViewTest, WithoutFilterEveryByteIsItsGlyph) {
  viewer.options.asciiFilter = 0;
  Open("filter.txt", kFilterFixture);
  const std::string rows[] = {
      " a\\x09b", " \\x09x", " abcdefgh\\x09i", " ab\\x0cc", " a\\x00b", " a\\x09b\\x0dc",
  };
  for (int r = 0; r < 6; ++r) EXPECT_EQ(Text(r), rows[r]) << "row " << r;
}

TEST_F(TextViewTest, ForcedTextIsPaintedUnfiltered) {
  // Not text by its content (0xFF), forced to text without a warning.
  viewer.options.autoDetect = 0;
  viewer.options.textFileType = 1;
  viewer.options.hexFileType = 0;
  viewer.options.warningsOn = 0;
  Open("forced.dat", "a\tb\xff\n");
  ASSERT_EQ(viewer.options.forcedText, 1);
  EXPECT_EQ(Text(0), " a\\x09b\\xff");
  EXPECT_EQ(viewer.options.asciiFilter, 0);
}

TEST_F(TextViewTest, BinaryDocumentShowsEachRowsOwn16Bytes) {
  std::string bytes;
  for (int i = 0; i < 64; ++i) bytes += static_cast<char>('A' + i % 26);
  Open("rows.exe", bytes);
  ASSERT_EQ(viewer.view.hexDisplay, 1);
  // Text display chosen for the binary document in the Display Mode dialog.
  session_->Queue("click " + std::to_string(IDC_OPT_TEXTDISPLAY));
  session_->Queue("click " + std::to_string(IDC_OPT_OK));
  Command(IDM_DISPLAYMODE);
  ASSERT_EQ(viewer.view.hexDisplay, 0);
  for (int r = 0; r < 4; ++r) EXPECT_EQ(Text(r), " " + bytes.substr(16 * r, 16)) << r;
  EXPECT_EQ(Text(4), "");
}

// A line as the filter shows it, cell by cell: tabs to every 8th cell from the line's start.
std::string Expanded(const std::string& line) {
  std::string cells;
  for (char c : line) {
    if (c == '\t') {
      do cells += ' ';
      while (cells.size() % 8 != 0);
    } else {
      cells += c;
    }
  }
  return cells;
}

// Digits that say where they stand, so a row drawn from the wrong place shows.
std::string Numbered(size_t size) {
  std::string line;
  while (line.size() < size) line += "<" + std::to_string(line.size()) + ">";
  line.resize(size);
  return line;
}

TEST_F(TextViewTest, LongLineScrollsToItsLastColumn) {
  const std::string line = Numbered(200000);
  Open("long.txt", "a\nb\n" + line + "\nend\n");
  // The line's cells and the column after them, though the window holds only 32 KB of it.
  EXPECT_EQ(viewer.view.maxLineWidth, 200001);
  const int columns = viewer.view.clientWidth / viewer.view.charWidth;
  EXPECT_EQ(viewer.view.maxFirstColumn, 200001 - columns);
  int low = 0, high = 0;
  GetScrollRange(window(), SB_HORZ, &low, &high);
  EXPECT_EQ(high, 32767) << "more columns than 16-bit thumb positions map proportionally";

  // The last thumb position is the last column: the line's last character stands in the
  // window's last whole column.
  Run("hscroll thumbtrack 32767");
  EXPECT_EQ(viewer.view.firstColumn, viewer.view.maxFirstColumn);
  ExpectRowAt(line, 2);
  EXPECT_EQ(Row(2)[columns - 1], line.back());
  EXPECT_EQ(Text(3), "") << "the short line after it has no cells there";
  EXPECT_EQ(GetScrollPos(window(), SB_HORZ), 32767);

  // Positions in the old blank window past column 1024, across the window's end and deep in
  // the part read from the file; steps by keys keep what is on screen a full repaint's.
  for (const int position : {1, 164, 5000, 16384, 30000}) {
    Run("hscroll thumbtrack " + std::to_string(position));
    ExpectRowAt(line, 2);
    EXPECT_EQ(GetScrollPos(window(), SB_HORZ), position);
  }
  const std::string before = FullRepaint();
  Run("key Right");
  Run("hscroll linedown");
  ExpectRowAt(line, 2);
  EXPECT_EQ(Snapshot(), FullRepaint());
  EXPECT_NE(Snapshot(), before);
}

TEST_F(TextViewTest, TabsBeforeAFarColumnKeepTheirStops) {
  // Tabs at every kind of column, past two windows' worth of bytes.
  std::string line;
  for (int i = 0; line.size() < 70000; ++i)
    line += std::string(i % 11, 'x') + "\t" + std::to_string(i);
  const std::string cells = Expanded(line);
  ASSERT_GT(cells.size(), line.size());
  Open("tabs.txt", line + "\n");
  // The range follows the expanded cells, not the bytes.
  EXPECT_EQ(viewer.view.maxLineWidth, static_cast<int64_t>(cells.size()) + 1);
  Run("hscroll thumbtrack 32767");
  EXPECT_EQ(viewer.view.firstColumn, viewer.view.maxFirstColumn);
  ExpectRowAt(cells, 0);
  for (const int position : {1, 2, 9, 1023, 20000}) {
    Run("hscroll thumbtrack " + std::to_string(position));
    ExpectRowAt(cells, 0);
  }

  // Without the filter a tab is one glyph and the range is the line's bytes.
  TearDown();
  SetUp();
  viewer.options.asciiFilter = 0;
  Open("tabs.txt", line + "\n");
  EXPECT_EQ(viewer.view.maxLineWidth, static_cast<int64_t>(line.size()) + 1);
  Run("hscroll thumbtrack 32767");
  ExpectRowAt(line, 0);
}

TEST_F(TextViewTest, CrAtTheWindowsEndBeforeTheLineFeed) {
  // The line's CR is the window's last byte and its LF the next block's first.
  viewer.options.asciiFilter = 0;
  const std::string line = Numbered(32767);
  Open("crlf.txt", line + "\r\nnext\n");
  Run("hscroll thumbtrack " + std::to_string(viewer.view.maxFirstColumn));
  const int columns = viewer.view.clientWidth / viewer.view.charWidth;
  const std::string row = Row(0);
  EXPECT_EQ(row.substr(0, columns), line.substr(line.size() - columns));
  EXPECT_EQ(row.find("\\x0d"), std::string::npos) << "the CR before the LF is no cell of the line";
  EXPECT_EQ(Text(1), "");
}

TEST_F(TextViewTest, ShortLinesKeepTheirMeasure) {
  Open("lines.txt", NumberedLines(300));
  // "line 299" and its LF.
  EXPECT_EQ(viewer.view.maxLineWidth, 9);
  EXPECT_EQ(viewer.view.maxFirstColumn, 0);
  Run("key End");
  EXPECT_EQ(viewer.view.maxLineWidth, 9);
}

// The range is a line's cells and its LF's column: the unended last line has no LF, once it is
// on screen as at the first paint, in either character set.
TEST_F(TextViewTest, UnendedLastLineHasNoColumnAfterIt) {
  std::string accents;
  for (int i = 0; i < 100; ++i) accents += "\xc3\xa9";
  struct Case {
    const char* what;
    std::string bytes;
    int64_t width;
  } const cases[] = {
      {"unended", std::string(100, 'x'), 100},
      {"ended", std::string(100, 'x') + "\n", 101},
      {"unended after short lines", NumberedLines(200) + std::string(100, 'x'), 100},
      {"UTF-8 unended", accents, 100},
      {"UTF-8 ended", accents + "\n", 101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open("last.txt", c.bytes);
    Run("key End");
    EXPECT_EQ(viewer.view.maxLineWidth, c.width);
    TearDown();
    SetUp();
  }
}

TEST_F(TextViewTest, LeftMarginIsBackgroundAndMarkedBlockIsInverse) {
  viewer.view.mark.markFirst = LineNumber(5);
  viewer.view.mark.markLast = LineNumber(8);
  Open("lines.txt", NumberedLines(20));
  for (int r = 3; r <= 9; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(Text(r), " line " + std::to_string(r));
    const bool marked = r >= 5 && r < 8;
    EXPECT_EQ(CellColors(r, 0), kBlank) << "the margin keeps the background";
    EXPECT_EQ(CellColors(r, 1), marked ? kInverse : kNormal);
  }
  EXPECT_EQ(Row(0)[0], ' ');

  viewer.view.mark.markLast = kNoLine;
  FullRepaint();
  for (int r = 0; r < 20; ++r) EXPECT_EQ(CellColors(r, 1), kNormal) << r;
}

TEST_F(TextViewTest, FoundLineIsInverseForOnePaint) {
  Open("lines.txt", NumberedLines(100));
  const int page = viewer.view.pageLines;
  ASSERT_EQ(page, 32);

  // Found below the page: the page moves so that it ends with the document.
  viewer.view.foundLine = LineNumber(95);
  viewer.view.highlightFound = 1;
  viewer.view.scrollToLine = LineNumber(95);
  FullRepaint();
  EXPECT_EQ(viewer.view.topLine, 100 - page);
  const int foundRow = 95 - (100 - page);
  EXPECT_EQ(Text(foundRow), " line 95");
  EXPECT_EQ(CellColors(foundRow, 1), kInverse);
  EXPECT_EQ(CellColors(foundRow - 1, 1), kNormal);
  EXPECT_EQ(viewer.view.highlightFound, 0);
  FullRepaint();
  EXPECT_EQ(CellColors(foundRow, 1), kNormal);

  // Found on the page below its top line: the page stays.
  Run("vscroll thumbposition 10");
  viewer.view.foundLine = LineNumber(15);
  viewer.view.highlightFound = 1;
  viewer.view.scrollToLine = LineNumber(15);
  FullRepaint();
  EXPECT_EQ(viewer.view.topLine, 10);
  EXPECT_EQ(CellColors(5, 1), kInverse);
}

TEST_F(TextViewTest, OneLineDownRepaintsOnlyTheUncoveredStrip) {
  Open("lines.txt", NumberedLines(100));
  Run("resize 604 300");
  ASSERT_EQ(viewer.view.clientHeight, 300);
  ASSERT_EQ(viewer.view.pageLines, 25);
  // Marked without a repaint: only rows the paint draws show the mark.
  viewer.view.mark.markFirst = LineNumber(0);
  viewer.view.mark.markLast = LineNumber(50);
  Run("key Down");
  EXPECT_EQ(viewer.view.topLine, 1);
  for (int r = 0; r <= 23; ++r) {
    ASSERT_EQ(Text(r), " line " + std::to_string(r + 1)) << r;
    ASSERT_EQ(CellColors(r, 1), kNormal) << "row " << r << " was redrawn";
  }
  EXPECT_EQ(Text(24), " line 25");
  EXPECT_EQ(CellColors(24, 1), kInverse);
}

}  // namespace
