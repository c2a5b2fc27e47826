// Scrolling through the in-memory display: lines, pages, the thumb, top and bottom, the ends
// of the document, keyboard marking, the horizontal range, and documents past 32767 lines.
// After every move the client area must equal what a full repaint at the same top line draws.
#include <random>
#include <string>

#include "display/display.h"
#include "fileaccess/filewindow.h"
#include "shell/viewer.h"
#include "tests/display/display_support.h"
#include "tests/line_support.h"

namespace {

class ScrollTest : public DisplayTest {
 protected:
  // Carries out a line and checks that nothing stale is left on screen and nothing pending.
  void Move(const std::string& line) {
    SCOPED_TRACE(line);
    Run(line);
    const View& view = viewer.view;
    EXPECT_EQ(view.targetTopLine, view.paintedTopLine) << "a move left a top line pending";
    EXPECT_EQ(view.vScrollPos, view.topLine);
    const std::string moved = Snapshot();
    EXPECT_EQ(moved, FullRepaint()) << "the screen differs from a full repaint";
  }
  void RandomMoves(std::mt19937* random, int count, int lineCount);
};

TEST_F(ScrollTest, PagesThumbTopAndBottomInTextDisplay) {
  Open("lines.txt", NumberedLines(1000));
  Run("resize 604 300");
  ASSERT_EQ(viewer.view.clientHeight, 300);
  ASSERT_EQ(viewer.view.pageLines, 25);

  Move("vscroll thumbposition 100");
  EXPECT_EQ(Text(0), " line 100");
  Move("key PageDown");  // the last line of the old page stays on top
  EXPECT_EQ(viewer.view.topLine, 124);
  EXPECT_EQ(Text(0), " line 124");
  EXPECT_EQ(Text(24), " line 148");
  EXPECT_EQ(viewer.document.window.scrollDirection, 1);
  Move("key PageUp");
  EXPECT_EQ(viewer.view.topLine, 100);
  EXPECT_EQ(viewer.document.window.scrollDirection, 0);
  Move("key End");
  EXPECT_EQ(viewer.view.topLine, 999);
  EXPECT_EQ(Text(0), " line 999");
  EXPECT_EQ(Text(1), "");
  EXPECT_NE(Run("scrollbars").find("vscroll range=0..999 pos=999"), std::string::npos);
  Move("key Home");
  EXPECT_EQ(viewer.view.topLine, 0);
  EXPECT_EQ(Text(0), " line 0");
}

// The client height rounds up to whole rows only when the bottom edge cuts a row, so a page is
// the rows on screen: Page Down in text keeps the old page's last line in view, on top, and in
// hex goes on at the row after the last one shown, skipping none.
struct PageCase {
  int height;
  int clientHeight;
  int pageLines;
  bool hex;
};

void PrintTo(const PageCase& c, std::ostream* out) {
  *out << (c.hex ? "hex" : "text") << " client height " << c.height;
}

class PageRowsTest : public ScrollTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PageRowsTest, APageIsTheRowsOnScreen) {
  const PageCase& c = GetParam();
  if (c.hex) {
    Open("rows.exe", std::string(64 * 1024, 'A'));
  } else {
    Open("lines.txt", NumberedLines(1000));
  }
  Run("resize 604 " + std::to_string(c.height));
  EXPECT_EQ(viewer.view.clientHeight, c.clientHeight);
  ASSERT_EQ(viewer.view.pageLines, c.pageLines);
  const int rowsShown = (c.height + 11) / 12;
  ASSERT_EQ(static_cast<int>(Screen().size()), rowsShown);

  Move("vscroll thumbposition 100");
  if (c.hex) {
    const unsigned long lastShown = std::stoul(Text(rowsShown - 1).substr(1, 6), nullptr, 16);
    Move("key PageDown");
    EXPECT_EQ(std::stoul(Text(0).substr(1, 6), nullptr, 16), lastShown + 16);
  } else {
    const std::string lastShown = Text(rowsShown - 1);
    Move("key PageDown");
    EXPECT_EQ(Text(0), lastShown);
  }
}

INSTANTIATE_TEST_SUITE_P(Heights, PageRowsTest,
                         ::testing::Values(PageCase{300, 300, 25, false},
                                           PageCase{301, 312, 26, false},
                                           PageCase{299, 300, 25, false},
                                           PageCase{24, 24, 2, false}, PageCase{300, 300, 25, true},
                                           PageCase{301, 312, 26, true}, PageCase{36, 36, 3, true}),
                         [](const ::testing::TestParamInfo<PageCase>& param) {
                           return std::string(param.param.hex ? "Hex" : "Text") +
                                  std::to_string(param.param.height);
                         });

TEST_F(ScrollTest, MovesPastEitherEndAreClamped) {
  Open("lines.txt", NumberedLines(1000));
  Move("key Up");
  EXPECT_EQ(viewer.view.topLine, 0);
  EXPECT_EQ(viewer.view.lineScrollPending, 1);
  Move("key PageUp");
  EXPECT_EQ(viewer.view.topLine, 0);

  Move("vscroll thumbposition 990");
  Move("key PageDown");  // stops with the last line on top, as End does
  EXPECT_EQ(viewer.view.topLine, 999);
  EXPECT_EQ(Text(0), " line 999");
  Move("key PageDown");
  Move("key Down");
  EXPECT_EQ(viewer.view.topLine, 999);
  EXPECT_EQ(viewer.view.lineScrollPending, 1);
  Move("vscroll thumbtrack 5000");  // beyond the range
  EXPECT_EQ(viewer.view.topLine, 999);
  Move("vscroll endscroll");
  EXPECT_EQ(viewer.view.lineScrollPending, 0);
  // A repaint from a resize keeps the view where it is.
  Move("resize 604 200");
  EXPECT_EQ(viewer.view.topLine, 999);
}

TEST_F(ScrollTest, HexPageDownAtTheEndOfASmallFile) {
  Open("small.exe", std::string(100, 'x'));
  ASSERT_EQ(viewer.view.pageLines, 7);
  Move("key PageDown");  // 16 x 7 bytes on passes the data: the row holding byte 84
  EXPECT_EQ(viewer.view.topLine, 5);
  EXPECT_EQ(Text(0).substr(0, 7), " 000050");
  EXPECT_EQ(viewer.view.topAddress, viewer.document.window.buffer + 80);
  Move("key PageDown");
  EXPECT_EQ(viewer.view.topLine, 5);
  Move("key End");
  EXPECT_EQ(viewer.view.topLine, 6);
  // From the short last row a page down would aim one row up; nothing may stay pending.
  Run("key PageDown");
  EXPECT_EQ(viewer.view.targetTopLine, 6);
  EXPECT_EQ(viewer.view.topAddress, viewer.document.window.buffer + 96);
  Move("key PageDown");
  EXPECT_EQ(viewer.view.topLine, 6);
  Move("resize 604 300");
  EXPECT_EQ(Text(0).substr(0, 7), " 000060");
}

// A paint that cannot allocate its line buffer draws no rows; whatever comes next (a move of
// any kind, or a paint of part of the window) brings back the screen a full repaint at the top
// line draws.
struct FailedPaintCase {
  const char* failedMove;
  const char* next;  // nullptr: a paint of the window's top rows only
  int topLine;
};

void PrintTo(const FailedPaintCase& c, std::ostream* out) {
  *out << c.failedMove << " failing, then " << (c.next != nullptr ? c.next : "a paint");
}

class FailedPaintTest : public ScrollTest, public ::testing::WithParamInterface<FailedPaintCase> {};

TEST_P(FailedPaintTest, TheNextPaintOrMoveShowsTheTopLine) {
  const FailedPaintCase& c = GetParam();
  Open("lines.txt", NumberedLines(1000));
  Move("vscroll thumbposition 100");
  Run("fail localalloc");
  Run(c.failedMove);
  if (c.next != nullptr) {
    Move(c.next);
  } else {
    const RECT strip{0, 0, 604, 24};
    InvalidateRect(window(), &strip, TRUE);
    Move("");
  }
  EXPECT_EQ(viewer.view.topLine, c.topLine);
  EXPECT_EQ(Text(0), " line " + std::to_string(c.topLine));
}

INSTANTIATE_TEST_SUITE_P(Moves, FailedPaintTest,
                         ::testing::Values(FailedPaintCase{"key Down", "key Down", 102},
                                           FailedPaintCase{"key Down", "key Up", 100},
                                           FailedPaintCase{"key Up", "key Down", 100},
                                           FailedPaintCase{"key PageDown", "key Down", 132},
                                           FailedPaintCase{"key Down", "key End", 999},
                                           FailedPaintCase{"key Down", nullptr, 101}),
                         [](const ::testing::TestParamInfo<FailedPaintCase>& param) {
                           return "Case" + std::to_string(param.index);
                         });

TEST_F(ScrollTest, DownWhileMarkingGrowsTheBlock) {
  Open("lines.txt", NumberedLines(100));
  Move("vscroll thumbposition 10");
  viewer.view.mark.markFirst = LineNumber(10);
  viewer.view.mark.markLast = LineNumber(11);
  viewer.view.mark.marking = 1;
  Run("key Down");
  Run("key Down");
  Run("key Down");
  EXPECT_EQ(viewer.view.topLine, 10);
  EXPECT_EQ(viewer.view.mark.markLast, 14);
  EXPECT_EQ(CellColors(3, 1), kInverse);  // line 13
  EXPECT_EQ(CellColors(4, 1), kNormal);
  Move("key Up");
  EXPECT_EQ(viewer.view.topLine, 9);
}

TEST_F(ScrollTest, HorizontalRangeFollowsTheClientWidth) {
  Open("rows.exe", std::string(512, 'A'));
  Move("resize 480 300");  // 60 columns for 77-character rows
  EXPECT_EQ(viewer.view.maxFirstColumn, 17);
  EXPECT_NE(Run("scrollbars").find("hscroll range=0..17 pos=0"), std::string::npos);
  Move("key Right");
  EXPECT_EQ(viewer.view.firstColumn, 8);
  EXPECT_EQ(Text(0).substr(0, 6), " 41 41") << "the row text from its 8th character";
  Move("key Right");
  Move("key Right");
  EXPECT_EQ(viewer.view.firstColumn, 17);
  Move("hscroll lineup");
  EXPECT_EQ(viewer.view.firstColumn, 16);
  Move("hscroll thumbposition 3");
  Move("key Left");  // 8 columns, clamped to the 3 there are
  EXPECT_EQ(viewer.view.firstColumn, 0);
  Move("key Right");
  Move("resize 800 300");  // 100 columns: no horizontal range
  EXPECT_EQ(viewer.view.maxFirstColumn, 0);
  EXPECT_EQ(viewer.view.firstColumn, 0);
  Run("minimize");
  EXPECT_EQ(viewer.view.clientWidth, 800);
  EXPECT_EQ(viewer.view.clientHeight, 300);
}

TEST_F(ScrollTest, EmptyDocumentHasNothingToScroll) {
  Open("empty.txt", "");
  EXPECT_EQ(viewer.view.maxVScrollPos, -1);
  EXPECT_EQ(viewer.view.pageLines, 0);
  for (const char* key : {"key End", "key PageDown", "key Down", "key PageUp", "key Up"}) {
    Move(key);
    EXPECT_EQ(viewer.view.topLine, 0);
  }
  EXPECT_EQ(Text(0), "");
}

TEST_F(ScrollTest, DocumentPast32767LinesScrollsLikeASmallOne) {
  Open("many.txt", NumberedLines(40000));
  ASSERT_EQ(viewer.document.lineCount, 40000);
  Move("key End");
  EXPECT_EQ(viewer.view.topLine, 39999);
  EXPECT_EQ(viewer.view.vScrollPos, 39999);
  EXPECT_EQ(Text(0), " line 39999");
  EXPECT_NE(Run("scrollbars").find("vscroll range=0..39999 pos=39999"), std::string::npos);
  Move("key PageUp");
  EXPECT_EQ(viewer.view.topLine, 39999 - 31);
  EXPECT_EQ(Text(31), " line 39999");
  Move("vscroll thumbtrack 35000");
  EXPECT_EQ(Text(0), " line 35000");
  Move("key Down");
  EXPECT_EQ(Text(0), " line 35001");
  Move("key PageDown");
  EXPECT_EQ(Text(0), " line 35032");
  Move("vscroll thumbposition 32768");
  EXPECT_EQ(Text(0), " line 32768");
  Move("key Up");
  EXPECT_EQ(Text(0), " line 32767");
  Move("key Home");
  EXPECT_EQ(Text(0), " line 0");
}

// Random moves over large documents: after each, the screen equals a full repaint and nothing
// is left pending.
void ScrollTest::RandomMoves(std::mt19937* random, int count, int lineCount) {
  const char* const fixed[] = {"key PageDown",     "key PageUp",        "key Down",
                               "key Up",           "key Home",          "key End",
                               "key Left",         "key Right",         "vscroll lineup",
                               "vscroll linedown", "vscroll endscroll", "hscroll linedown"};
  for (int i = 0; i < count; ++i) {
    std::string line;
    switch ((*random)() % 4) {
      case 0:
        line = "vscroll thumbtrack " + std::to_string((*random)() % (lineCount + 40));
        break;
      case 1:
        line = "resize " + std::to_string(200 + (*random)() % 440) + " " +
               std::to_string(100 + (*random)() % 380);
        break;
      default:
        line = fixed[(*random)() % (sizeof fixed / sizeof fixed[0])];
        break;
    }
    SCOPED_TRACE("move " + std::to_string(i) + ": " + line);
    Move(line);
    if (HasFailure()) return;
  }
}

TEST_F(ScrollTest, RandomMovesOverALargeTextDocument) {
  std::string text;
  for (int i = 0; i < 30000; ++i) {
    text +=
        "line " + std::to_string(i) + std::string(i % 53, '.') + (i % 7 == 0 ? "\t|" : "") + "\n";
  }
  Open("large.txt", text);
  std::mt19937 random(7);
  RandomMoves(&random, 150, 30000);
}

TEST_F(ScrollTest, RandomMovesOverALargeBinaryDocument) {
  std::mt19937 random(11);
  std::string bytes(200000 + 9, '\0');
  for (char& b : bytes) b = static_cast<char>(random());
  Open("large.exe", bytes);
  RandomMoves(&random, 150, static_cast<int>(viewer.document.lineCount.get()));
}

TEST_F(ScrollTest, RandomMovesOverATextDocumentInHexDisplay) {
  std::string text;
  for (int i = 0; i < 6000; ++i)
    text += "row " + std::to_string(i) + std::string(i % 41, '-') + "\n";
  Open("large.txt", text, /*hex=*/true);
  std::mt19937 random(13);
  RandomMoves(&random, 120, 6000);
}

// Past 2^31 - 1 lines the thumb maps in proportion: its ends are the document's ends, a
// position between goes to the line as far through, and the keys still reach every line.
TEST_F(ScrollTest, ThumbIsProportionalPast32Bits) {
  const int64_t size = int64_t{40} << 30;  // 2684354560 rows of holes
  Open("huge.exe", "", false, size);
  const int64_t rows = size / 16;
  const int32_t most = 2147483647;
  ASSERT_EQ(viewer.document.lineCount, rows);
  EXPECT_EQ(viewer.view.maxVScrollPos, most);
  EXPECT_NE(Run("scrollbars").find("vscroll range=0..2147483647 pos=0"), std::string::npos);
  Run("key End");
  EXPECT_EQ(viewer.view.topLine, rows - 1);
  EXPECT_EQ(viewer.view.vScrollPos, most);
  Run("key Up");
  EXPECT_EQ(viewer.view.topLine, rows - 2);
  EXPECT_EQ(viewer.view.vScrollPos, most - 1);
  Run("key PageUp");
  EXPECT_EQ(viewer.view.topLine, rows - 2 - (viewer.view.pageLines - 1));
  // Halfway along the thumb is halfway through the rows; the position needs all 32 bits.
  Run("vscroll thumbposition 1073741824");
  EXPECT_GE(viewer.view.topLine, rows / 2 - 2);
  EXPECT_LE(viewer.view.topLine, rows / 2 + 2);
  const LineNumber half = viewer.view.topLine;
  Run("key Down");
  EXPECT_EQ(viewer.view.topLine, half + 1);
  EXPECT_EQ(viewer.view.vScrollPos, ThumbPosition(viewer.document, viewer.view, half + 1));
  Run("vscroll thumbtrack 2147483647");
  EXPECT_EQ(viewer.view.topLine, rows - 1);
  Run("key Home");
  EXPECT_EQ(viewer.view.topLine, 0);
  EXPECT_EQ(viewer.view.vScrollPos, 0);
}

// A 5 GiB text file of holes with a line at its end: End shows that line, and the line of
// holes before it starts at the file's first byte.
TEST_F(ScrollTest, EndOfAFiveGigabyteTextFile) {
  const int64_t size = int64_t{5} << 30;
  Open("huge.txt", "\nlast line\n", false, size);
  ASSERT_EQ(viewer.document.lineCount, 2);
  Run("key End");
  EXPECT_EQ(viewer.view.topLine, 1);
  EXPECT_EQ(Text(0), " last line");
  EXPECT_EQ(LineFileOffset(viewer.document, LineNumber(1)), FileOffset(size - 10));
  EXPECT_EQ(LineFileOffset(viewer.document, LineNumber(0)), FileOffset(0));
}

}  // namespace
