// The text view through the in-memory display: filtered rows, the line buffer's cut, the left
// margin, the found line and the marked block in the inverse colours, the partial repaint.
#include <string>

#include "display/display.h"
#include "fileaccess/filewindow.h"
#include "state/viewer.h"
#include "tests/display/display_support.h"
#include "tests/line_support.h"

namespace {

using TextViewTest = DisplayTest;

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
  const std::string held(reinterpret_cast<const char*>(fileWindow.buffer),
                         fileWindow.dataEnd - fileWindow.buffer);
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
  ASSERT_EQ(viewer.options.hexDisplay, 1);
  // Text display chosen for the binary document.
  viewer.options.hexDisplay = 0;
  viewer.view.firstPaintDone = 0;
  FullRepaint();
  for (int r = 0; r < 4; ++r) EXPECT_EQ(Text(r), " " + bytes.substr(16 * r, 16)) << r;
  EXPECT_EQ(Text(4), "");
}

TEST_F(TextViewTest, LongLinesAreCutAtTheLineBuffer) {
  std::string line;
  for (int i = 0; i < 2000; ++i) line += static_cast<char>('a' + i % 26);
  struct Case {
    const char* name;
    uint16_t maxLineWidth;  // 0: as measured (the line's 2001 bytes)
    int32_t firstColumn;
    int lastShown;  // index of the last character drawn
  };
  const Case cases[] = {
      {"wide line, buffer of 1024", 0, 1014, 1023},
      {"width 80, buffer of 128", 80, 118, 127},
  };
  Open("long.txt", line + "\nshort\n");
  ASSERT_EQ(viewer.view.maxLineWidth, 2001);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.maxLineWidth != 0) viewer.view.maxLineWidth = c.maxLineWidth;
    viewer.view.firstColumn = c.firstColumn;
    FullRepaint();
    // Character i stands in column i + 1 - firstColumn.
    const int firstVisible = c.firstColumn - 1;
    EXPECT_EQ(Text(0), line.substr(firstVisible, c.lastShown - firstVisible + 1));
  }
}

TEST_F(TextViewTest, LeftMarginIsBackgroundAndMarkedBlockIsInverse) {
  viewer.mark.markFirst = LineNumber(5);
  viewer.mark.markLast = LineNumber(8);
  Open("lines.txt", NumberedLines(20));
  for (int r = 3; r <= 9; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(Text(r), " line " + std::to_string(r));
    const bool marked = r >= 5 && r < 8;
    EXPECT_EQ(CellColors(r, 0), kBlank) << "the margin keeps the background";
    EXPECT_EQ(CellColors(r, 1), marked ? kInverse : kNormal);
  }
  EXPECT_EQ(Row(0)[0], ' ');

  viewer.mark.markLast = kNoLine;
  FullRepaint();
  for (int r = 0; r < 20; ++r) EXPECT_EQ(CellColors(r, 1), kNormal) << r;
}

TEST_F(TextViewTest, FoundLineIsInverseForOnePaint) {
  Open("lines.txt", NumberedLines(100));
  const int page = viewer.view.pageLines;
  ASSERT_EQ(page, 32);

  // Found below the page: the page moves so that it ends with the document.
  viewer.search.foundLine = LineNumber(95);
  viewer.search.highlightFound = 1;
  viewer.search.scrollToLine = LineNumber(95);
  FullRepaint();
  EXPECT_EQ(viewer.view.topLine, 100 - page);
  const int foundRow = 95 - (100 - page);
  EXPECT_EQ(Text(foundRow), " line 95");
  EXPECT_EQ(CellColors(foundRow, 1), kInverse);
  EXPECT_EQ(CellColors(foundRow - 1, 1), kNormal);
  EXPECT_EQ(viewer.search.highlightFound, 0);
  FullRepaint();
  EXPECT_EQ(CellColors(foundRow, 1), kNormal);

  // Found on the page below its top line: the page stays.
  Run("vscroll thumbposition 10");
  viewer.search.foundLine = LineNumber(15);
  viewer.search.highlightFound = 1;
  viewer.search.scrollToLine = LineNumber(15);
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
  viewer.mark.markFirst = LineNumber(0);
  viewer.mark.markLast = LineNumber(50);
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
