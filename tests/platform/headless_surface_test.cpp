// The cell surface of the in-memory display: which cells a drawing operation reaches, what it
// leaves in them, and how scrolling and resizing move them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cells/cells.h"

namespace platform::headless {
namespace {

// Draws on small CellSurface grids of cells 8 pixels wide and 12 high, then compares the cells
// left behind with expected ones. The early tests turn a row into a short string through Row or
// Backs, so a failure shows the whole row. The last test sends the same random operations to a
// surface and to a plain model that decides cell by cell, then compares the two grids. Each test
// builds its own surfaces, so no drawing carries over from one to another.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// One row's glyphs as text, '.' for a blank.
std::string Row(const CellSurface& s, int row) {
  std::string out;
  for (int c = 0; c < s.Columns(); ++c) {
    const uint8_t g = s.At(c, row).glyph;
    // A written '.' would look like a blank here, so text under test should avoid it.
    out += g == ' ' ? '.' : static_cast<char>(g);
  }
  return out;
}

// One row's cell colours: 'r', 'b', 'k', 'w' for red, blue, black, white.
std::string Backs(const CellSurface& s, int row) {
  std::string out;
  for (int c = 0; c < s.Columns(); ++c) {
    const COLORREF b = s.At(c, row).back;
    // A colour outside the four gives '?', so it cannot pass for an expected letter.
    out += b == kRed ? 'r' : b == kBlue ? 'b' : b == kBlack ? 'k' : b == kWhite ? 'w' : '?';
  }
  return out;
}

// An empty clip leaves the text unclipped. The length is passed explicitly, so text may contain
// zero bytes.
void Write(CellSurface& s, int x, int y, const std::string& text, const Region& clip = {},
           bool opaque = true) {
  s.Text(x, y, reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()),
         FontKind::OemFixed, kBlack, kBlue, opaque, clip);
}

TEST(HeadlessSurface, GridCountsEveryCellBegunAndStartsWhite) {
  const CellSurface s(604, 375);
  // 604 / 8 is 75.5 and 375 / 12 is 31.25; a cell begun counts, giving 76 and 32.
  EXPECT_EQ(s.Columns(), 76);
  EXPECT_EQ(s.Rows(), 32);
  EXPECT_EQ(s.At(75, 31), (Cell{0x20, kWhite, kWhite}));
  EXPECT_EQ(CellSurface(0, 0).Columns(), 0);
  EXPECT_EQ(CellSurface(8, 12).Columns(), 1);
  EXPECT_EQ(CellSurface(9, 13).Rows(), 2);
}

// A fill reaches the cells whose top-left pixel it covers, and only inside the clip.
TEST(HeadlessSurface, FillTakesCellsByTheirTopLeftPixel) {
  struct Case {
    const char* what;
    RECT rect;
    Region clip;
    const char* row0;
    const char* row1;
  };
  // Cell corners lie at x 0, 8, 16, 24, 32 and y 0, 12. Right and bottom edges are exclusive: a
  // right edge of 25 still covers pixel 24 and takes column 3, while 24 does not. A start at (9,
  // 1) misses the corners at x 8 and y 0, so filling begins at column 2, row 1.
  const Case cases[] = {
      {"aligned", {8, 0, 24, 12}, {}, "wrrww", "wwwww"},
      {"right edge one past a corner", {8, 0, 25, 13}, {}, "wrrrw", "wrrrw"},
      {"starts inside a cell", {9, 1, 40, 24}, {}, "wwwww", "wwrrr"},
      {"negative origin", {-20, -20, 1, 1}, {}, "rwwww", "wwwww"},
      {"clipped", {0, 0, 40, 24}, {{16, 12, 24, 24}}, "wwwww", "wwrww"},
      {"two clip rectangles", {0, 0, 40, 12}, {{0, 0, 8, 12}, {32, 0, 40, 12}}, "rwwwr", "wwwww"},
      {"empty", {16, 0, 16, 24}, {}, "wwwww", "wwwww"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CellSurface s(40, 24);
    s.Fill(c.rect, kRed, c.clip);
    EXPECT_EQ(Backs(s, 0), c.row0);
    EXPECT_EQ(Backs(s, 1), c.row1);
    // Holds for cells the fill missed too, as those are still white on white.
    EXPECT_EQ(s.At(2, 1).text, s.At(2, 1).back) << "a filled cell is a blank in the fill colour";
  }
}

TEST(HeadlessSurface, FillBlanksWhatWasWritten) {
  CellSurface s(40, 12);
  Write(s, 0, 0, "abcde");
  s.Fill({8, 0, 24, 12}, kRed, {});
  EXPECT_EQ(Row(s, 0), "a..de");
  EXPECT_EQ(s.At(1, 0), (Cell{0x20, kRed, kRed}));
}

TEST(HeadlessSurface, TextStartsInTheCellHoldingItsPointAndDropsWhatFallsOutside) {
  struct Case {
    const char* what;
    int x, y;
    Region clip;
    const char* row0;
    const char* row1;
  };
  // Point (15, 23) lies in column 1, row 1. From x -16 the text starts at column -2, so only 'c'
  // lands, in column 0. A y of -1 belongs to row -1; rounding toward zero would wrongly draw it in
  // row 0.
  const Case cases[] = {
      {"at the origin", 0, 0, {}, "abc..", "....."},
      {"inside a cell", 15, 23, {}, ".....", ".abc."},
      {"past the right edge", 24, 0, {}, "...ab", "....."},
      {"left of the surface", -16, 12, {}, ".....", "c...."},
      {"above the surface", 0, -1, {}, ".....", "....."},
      {"clip drops the middle glyph", 0, 0, {{0, 0, 8, 12}, {16, 0, 40, 12}}, "a.c..", "....."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CellSurface s(40, 24);
    Write(s, c.x, c.y, "abc", c.clip);
    EXPECT_EQ(Row(s, 0), c.row0);
    EXPECT_EQ(Row(s, 1), c.row1);
  }
}

TEST(HeadlessSurface, TextColoursOpaqueAndTransparent) {
  CellSurface s(24, 12);
  // Red differs from the blue text background, so the two modes leave different cell colours.
  s.Fill({0, 0, 24, 12}, kRed, {});
  Write(s, 0, 0, "a", {}, true);
  Write(s, 8, 0, "b", {}, false);
  EXPECT_EQ(s.At(0, 0), (Cell{'a', kBlack, kBlue}));
  EXPECT_EQ(s.At(1, 0), (Cell{'b', kBlack, kRed})) << "transparent text keeps the cell colour";
  EXPECT_EQ(s.At(2, 0), (Cell{0x20, kRed, kRed}));
}

TEST(HeadlessSurface, EveryByteValueIsAGlyph) {
  CellSurface s(8 * 256, 12);
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  Write(s, 0, 0, all);
  for (int b = 0; b < 256; ++b) EXPECT_EQ(s.At(b, 0).glyph, b);
}

TEST(HeadlessSurface, FrameOutlinesWithThePenAndFillsInside) {
  CellSurface s(48, 48);
  s.Fill({0, 0, 48, 48}, kWhite, {});
  // Outline pixels at x 8 and 39, y 12 and 35: cells whose top-left lies on them take the pen.
  s.Frame({8, 12, 40, 36}, kBlack, kRed, {});
  EXPECT_EQ(Backs(s, 0), "wwwwww");
  EXPECT_EQ(Backs(s, 1), "wkkkkw");
  // The right outline at x 39 passes through no cell corner, so column 4, with its corner at x 32,
  // takes the fill.
  EXPECT_EQ(Backs(s, 2), "wkrrrw");
  EXPECT_EQ(Backs(s, 3), "wwwwww");
  CellSurface exact(48, 48);
  exact.Frame({8, 12, 33, 37}, kBlack, kRed, {});  // right edge x 32, bottom y 36 are cell corners
  EXPECT_EQ(Backs(exact, 2), "wkrrkw");
  EXPECT_EQ(Backs(exact, 3), "wkkkkw");
}

TEST(HeadlessSurface, ScrollMovesWholeCellsAndLeavesTheUncoveredStripStale) {
  CellSurface s(24, 48);
  for (int r = 0; r < 4; ++r) Write(s, 0, r * 12, std::string(3, static_cast<char>('a' + r)));
  s.Scroll(0, -24, {0, 0, 24, 48});
  EXPECT_EQ(Row(s, 0), "ccc");
  EXPECT_EQ(Row(s, 1), "ddd");
  EXPECT_EQ(Row(s, 2), "ccc") << "uncovered cells keep their stale contents";
  EXPECT_EQ(Row(s, 3), "ddd");

  CellSurface h(32, 12);
  Write(h, 0, 0, "abcd");
  // Columns 1 and 2 receive the old 'a' and 'b'; column 0 has no source and keeps 'a'. Copying
  // left to right in place would smear to "aaad".
  h.Scroll(8, 0, {0, 0, 24, 12});  // only inside the area: column 3 stays
  EXPECT_EQ(Row(h, 0), "aabd");
  h.Scroll(7, 0, {0, 0, 32, 12});  // less than a cell moves nothing
  EXPECT_EQ(Row(h, 0), "aabd");
}

TEST(HeadlessSurface, ResizeKeepsWhatFitsAndAddsWhiteBlanks) {
  CellSurface s(24, 24);
  Write(s, 0, 0, "abc");
  Write(s, 0, 12, "def");
  // Shrinking discards 'c' and the second row for good: growing again must not bring them back.
  s.Resize(16, 12);
  EXPECT_EQ(Row(s, 0), "ab");
  s.Resize(32, 24);
  EXPECT_EQ(Row(s, 0), "ab..");
  EXPECT_EQ(Row(s, 1), "....");
  EXPECT_EQ(s.At(3, 1), (Cell{0x20, kWhite, kWhite}));
}

// The surface walks clip rectangles and moves spans in blocks; this reference decides each cell
// on its own, by its top-left pixel, as the drawing operations are defined.
class ReferenceSurface {
 public:
  // Cells start with Cell's defaults, which must equal a new surface's blanks, because untouched
  // cells are compared too.
  ReferenceSurface(int columns, int rows)
      : columns_(columns), rows_(rows), cells_(static_cast<size_t>(columns * rows)) {}
  // Does no bounds check; callers must test the column and row first.
  Cell& At(int c, int r) { return cells_[static_cast<size_t>(r * columns_ + c)]; }
  // Right and bottom are exclusive, so a rectangle of zero width or height contains nothing.
  static bool In(int x, int y, const RECT& r) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
  }
  static bool InClip(int x, int y, const Region& clip) {
    // No rectangles means no clipping, not that everything is hidden.
    if (clip.empty()) return true;
    for (const RECT& r : clip)
      if (In(x, y, r)) return true;
    return false;
  }
  void Fill(const RECT& rect, COLORREF color, const Region& clip) {
    for (int r = 0; r < rows_; ++r)
      for (int c = 0; c < columns_; ++c)
        if (In(c * 8, r * 12, rect) && InClip(c * 8, r * 12, clip)) At(c, r) = {0x20, color, color};
  }
  void Text(int x, int y, const std::string& text, COLORREF ink, COLORREF bk, bool opaque,
            const Region& clip) {
    // Rounds down for negative points, where plain division would round toward zero: y -1 and -12
    // give row -1, and -13 gives -2.
    const int row = y >= 0 ? y / 12 : -((-y + 11) / 12);
    const int first = x >= 0 ? x / 8 : -((-x + 7) / 8);
    for (int i = 0; i < static_cast<int>(text.size()); ++i) {
      const int c = first + i;
      // A dropped glyph still uses up its column, so later glyphs keep their places.
      if (c < 0 || c >= columns_ || row < 0 || row >= rows_ || !InClip(c * 8, row * 12, clip))
        continue;
      At(c, row).glyph = static_cast<uint8_t>(text[static_cast<size_t>(i)]);
      At(c, row).text = ink;
      if (opaque) At(c, row).back = bk;
    }
  }
  void Scroll(int dx, int dy, const RECT& area) {
    // Unlike text positions, distances round toward zero, so -7 pixels moves no column and -30
    // moves three.
    const int dc = dx / 8, dr = dy / 12;
    if (dc == 0 && dr == 0) return;
    // Reading from a copy keeps a moved cell from being moved again, whatever the direction.
    const std::vector<Cell> old = cells_;
    for (int r = 0; r < rows_; ++r)
      for (int c = 0; c < columns_; ++c) {
        const int sc = c - dc, sr = r - dr;
        // A cell changes only if both it and its source lie on the grid and inside the area;
        // otherwise it keeps its contents.
        if (!In(c * 8, r * 12, area) || sc < 0 || sr < 0 || sc >= columns_ || sr >= rows_ ||
            !In(sc * 8, sr * 12, area))
          continue;
        At(c, r) = old[static_cast<size_t>(sr * columns_ + sc)];
      }
  }

 private:
  int columns_, rows_;
  std::vector<Cell> cells_;
};

TEST(HeadlessSurface, RandomDrawingMatchesTheCellByCellReference) {
  // The fixed seed repeats the same sequence on each run, so a failing round can be reproduced.
  uint32_t seed = 12345;
  const auto next = [&seed](int limit) {
    seed = seed * 1103515245u + 12345u;
    // The shift drops the low bits, which repeat quickly in this kind of generator. The limit must
    // be above zero.
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(limit));
  };
  const auto rect = [&] {
    // Corners run from -100 to 299 and sizes from 0 to 299, so empty and partly outside rectangles
    // occur.
    const int left = next(400) - 100, top = next(400) - 100;
    return RECT{left, top, left + next(300), top + next(300)};
  };
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    CellSurface s(300, 240);  // 38 x 20 cells, the last column and row partly outside
    ReferenceSurface ref(s.Columns(), s.Rows());
    for (int op = 0; op < 60; ++op) {
      // Holds zero to three rectangles, which may overlap; zero draws unclipped.
      Region clip;
      for (int n = next(4); n > 0; --n) clip.push_back(rect());
      const COLORREF a = RGB(next(256), op, round), b = RGB(op, next(256), round);
      switch (next(3)) {
        case 0: {
          const RECT r = rect();
          s.Fill(r, a, clip);
          ref.Fill(r, a, clip);
          break;
        }
        case 1: {
          std::string text;
          // Up to 69 glyphs, more than the 38 columns, so text can overrun the right edge.
          for (int n = next(70); n > 0; --n) text += static_cast<char>('A' + next(26));
          const int x = next(400) - 100, y = next(300) - 50;
          const bool opaque = next(2) == 0;
          s.Text(x, y, reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()),
                 FontKind::OemFixed, a, b, opaque, clip);
          ref.Text(x, y, text, a, b, opaque, clip);
          break;
        }
        default: {
          const RECT r = rect();
          // Shifts of -30 to 30 pixels move at most three columns and two rows, and often less
          // than one cell.
          const int dx = next(61) - 30, dy = next(61) - 30;
          s.Scroll(dx, dy, r);
          ref.Scroll(dx, dy, r);
          break;
        }
      }
    }
    // Compared once after all 60 operations; the first differing cell ends the test, with its
    // round and position reported.
    for (int r = 0; r < s.Rows(); ++r)
      for (int c = 0; c < s.Columns(); ++c) ASSERT_EQ(s.At(c, r), ref.At(c, r)) << c << "," << r;
  }
}

}  // namespace
}  // namespace platform::headless
