// The terminal's cell output against a recording terminal: what is written shows the grid,
// only changed cells are written, scrolls use the terminal's scrolling, colours and glyphs.
#include "platform/terminal/screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>

#include "platform/terminal/glyphs.h"
#include "tests/terminal/recording_terminal.h"

namespace {

using platform::terminal::ColorMode;
using platform::terminal::Grid;
using platform::terminal::Screen;
using platform::terminal::Terminfo;
using terminal_test::RecordingTerminal;

// The recording terminal and the grid of a test must have the same size, as ExpectShows walks the
// grid's cells and reads the terminal at the same places.
constexpr int kColumns = 40, kRows = 12;

// A failed load is reported with ADD_FAILURE because ASSERT macros cannot be used in a function
// that returns a value. Callers keep the result in a local declared before the Screen that gets
// its address, so it outlives the Screen.
Terminfo Xterm() {
  Terminfo info;
  std::string why;
  if (!info.Load("xterm-256color", -1, &why)) ADD_FAILURE() << "no xterm-256color: " << why;
  return info;
}

// A grid of distinct text rows, black on white.
Grid TextGrid(int shift = 0) {
  Grid g(kColumns, kRows);
  // The number makes each row different, so a row shown in the wrong place fails the comparison.
  for (int r = 0; r < kRows; ++r)
    g.Text(0, r, "row " + std::to_string(r + shift) + " of the text", 0x000000, 0xFFFFFF);
  return g;
}

// Compares characters and both colours, for blanks too, so an erased cell must end up with the
// grid's colours. Combining marks are not compared; the tests of wide characters check them
// through Row.
void ExpectShows(const RecordingTerminal& term, const Grid& grid) {
  for (int r = 0; r < grid.Rows(); ++r)
    for (int c = 0; c < grid.Columns(); ++c) {
      SCOPED_TRACE("cell " + std::to_string(c) + "," + std::to_string(r));
      EXPECT_EQ(term.At(c, r).ch, grid.At(c, r).ch);
      EXPECT_EQ(term.At(c, r).fg, grid.At(c, r).fg);
      EXPECT_EQ(term.At(c, r).bg, grid.At(c, r).bg);
    }
}

TEST(TerminalScreen, FirstRenderShowsEveryCellAndNothingIsWrittenAgain) {
  const Terminfo info = Xterm();
  Screen screen(&info, ColorMode::Direct);
  RecordingTerminal term(kColumns, kRows);
  const Grid grid = TextGrid();
  // Row and column -1 ask for no cursor. The recording terminal starts with its cursor visible, so
  // the output has to hide it.
  term.Write(screen.Render(grid, -1, -1));
  ExpectShows(term, grid);
  EXPECT_FALSE(term.cursorVisible);
  // The Screen remembers what it last rendered; an equal grid must not even repeat the cursor or
  // colour sequences.
  EXPECT_EQ(screen.Render(grid, -1, -1), "");
}

TEST(TerminalScreen, OnlyChangedCellsAreWritten) {
  const Terminfo info = Xterm();
  Screen screen(&info, ColorMode::Direct);
  RecordingTerminal term(kColumns, kRows);
  Grid grid = TextGrid();
  term.Write(screen.Render(grid, -1, -1));
  // Leaves the first full frame out of the count.
  term.ResetCount();
  // X and Y are neighbours in one colour, while Z stands on another row in another colour, so the
  // output needs a second move and a colour change.
  grid.Put(7, 3, U'X', 0x0000FF, 0xFFFFFF);
  grid.Put(8, 3, U'Y', 0x0000FF, 0xFFFFFF);
  grid.Put(20, 9, U'Z', 0x000000, 0xFFFFFF);
  const std::string out = screen.Render(grid, -1, -1);
  term.Write(out);
  ExpectShows(term, grid);
  EXPECT_EQ(term.CellsWritten(), 3);
  EXPECT_LT(out.size(), 80u) << "a move and a colour per change, not a row";
}

TEST(TerminalScreen, OneLineScrollUsesTheTerminalsScrolling) {
  const Terminfo info = Xterm();
  Screen screen(&info, ColorMode::Direct);
  RecordingTerminal term(kColumns, kRows);
  // Rows 1..10 scroll; rows 0 and 11 stay (a menu bar and a scroll bar).
  Grid before = TextGrid();
  term.Write(screen.Render(before, -1, -1));
  Grid after = before;
  // Rows 1 to 9 take the old rows 2 to 10, which leaves row 10 for the new text.
  for (int r = 1; r < kRows - 2; ++r)
    for (int c = 0; c < kColumns; ++c) after.At(c, r) = before.At(c, r + 1);
  // Cleared first because "a new row" is shorter than the text it replaces, whose tail would
  // otherwise remain.
  for (int c = 0; c < kColumns; ++c) after.At(c, kRows - 2) = platform::terminal::TermCell{};
  after.Text(0, kRows - 2, "a new row", 0x000000, 0xFFFFFF);
  // The end row is exclusive: 1 and 11 mean rows 1 to 10, and -1 moves their content up by one.
  // This comes before Render, whose output is all that the recording terminal gets to see of the
  // scroll.
  screen.Scroll(1, kRows - 1, -1);
  term.ResetCount();
  const std::string out = screen.Render(after, -1, -1);
  term.Write(out);
  ExpectShows(term, after);
  EXPECT_LE(term.CellsWritten(), kColumns) << "only the uncovered row is written";
}

TEST(TerminalScreen, BlankRunsAreErasedInOneGo) {
  const Terminfo info = Xterm();
  Screen screen(&info, ColorMode::Direct);
  RecordingTerminal term(kColumns, kRows);
  Grid grid(kColumns, kRows);
  grid.Fill(0, 0, kColumns, kRows, 0x000000, 0x00FF00);
  const std::string out = screen.Render(grid, -1, -1);
  term.Write(out);
  ExpectShows(term, grid);
  // The limit is 40 * 12 / 2 = 240 bytes, or 20 a row; writing the blanks as spaces would take 480
  // before any move or colour.
  EXPECT_LT(out.size(), static_cast<size_t>(kColumns * kRows) / 2) << "a move and an erase a row";
}

TEST(TerminalScreen, CursorShownAtTheFieldOnly) {
  const Terminfo info = Xterm();
  Screen screen(&info, ColorMode::Direct);
  RecordingTerminal term(kColumns, kRows);
  const Grid grid = TextGrid();
  // Render takes the cursor as row, then column, the reverse of the Grid's column, row.
  term.Write(screen.Render(grid, 4, 9));
  EXPECT_TRUE(term.cursorVisible);
  EXPECT_EQ(term.cursorRow, 4);
  EXPECT_EQ(term.cursorColumn, 9);
  EXPECT_EQ(screen.Render(grid, 4, 9), "") << "the cursor stays where it is";
  // No cell has changed, yet the output must not be empty, as the cursor has to be hidden.
  term.Write(screen.Render(grid, -1, -1));
  EXPECT_FALSE(term.cursorVisible);
}

struct ColorCase {
  ColorMode mode;
  COLORREF color;
  COLORREF shown;  // as the recording terminal's palette shows it
};

// A COLORREF keeps red in its low byte, so RGB(255, 0, 0) is printed as 0000FF.
void PrintTo(const ColorCase& c, std::ostream* os) {
  char text[40];
  std::snprintf(text, sizeof text, "mode %d, colour %06lX", static_cast<int>(c.mode),
                static_cast<unsigned long>(c.color));
  *os << text;
}

class TerminalColors : public testing::TestWithParam<ColorCase> {};

TEST_P(TerminalColors, NearestColourOfTheMode) {
  const Terminfo info = Xterm();
  Screen screen(&info, GetParam().mode);
  RecordingTerminal term(4, 1);
  Grid grid(4, 1);
  // One colour for both foreground and background checks the two conversions with a single cell.
  grid.Put(0, 0, U'A', GetParam().color, GetParam().color);
  term.Write(screen.Render(grid, -1, -1));
  EXPECT_EQ(term.At(0, 0).fg, GetParam().shown);
  EXPECT_EQ(term.At(0, 0).bg, GetParam().shown);
}

// The 256-colour cube has the levels 0, 95, 135, 175, 215 and 255, so 250, 140, 10 goes to 255,
// 135, 0. Grey 128 is matched exactly by the grey ramp, 8 + 12 * 10. With eight colours pure white
// can come no nearer than 229.
INSTANTIATE_TEST_SUITE_P(
    Modes, TerminalColors,
    testing::Values(ColorCase{ColorMode::Direct, RGB(0x12, 0x34, 0x56), RGB(0x12, 0x34, 0x56)},
                    ColorCase{ColorMode::Palette256, RGB(255, 0, 0), RGB(255, 0, 0)},
                    ColorCase{ColorMode::Palette256, RGB(128, 128, 128), RGB(128, 128, 128)},
                    ColorCase{ColorMode::Palette256, RGB(250, 140, 10), RGB(255, 135, 0)},
                    ColorCase{ColorMode::Palette256, RGB(0, 0, 0), RGB(0, 0, 0)},
                    ColorCase{ColorMode::Eight, RGB(200, 10, 10), RGB(205, 0, 0)},
                    ColorCase{ColorMode::Eight, RGB(255, 255, 255), RGB(229, 229, 229)}));

TEST(TerminalColors, ModeFollowsTheTerminal) {
  Terminfo info = Xterm();
  EXPECT_EQ(platform::terminal::ChooseColorMode(info, nullptr), ColorMode::Palette256);
  EXPECT_EQ(platform::terminal::ChooseColorMode(info, "truecolor"), ColorMode::Direct);
  // Set by hand to stand for poorer terminals without loading other terminfo entries. With 0
  // colours even "truecolor" must not bring colour back.
  info.colors = 8;
  EXPECT_EQ(platform::terminal::ChooseColorMode(info, nullptr), ColorMode::Eight);
  info.colors = 0;
  EXPECT_EQ(platform::terminal::ChooseColorMode(info, "truecolor"), ColorMode::Mono);
}

TEST(TerminalGlyphs, CodePage437AsUnicodeOrAscii) {
  using platform::terminal::Glyph;
  struct Case {
    uint8_t byte;
    char32_t unicode, ascii;
  };
  const Case cases[] = {
      {0x00, U' ', U' '}, {0x01, U'☺', U'.'}, {0x41, U'A', U'A'}, {0x7F, U'⌂', U'.'},
      {0x82, U'é', U'e'}, {0xB0, U'░', U':'}, {0xB3, U'│', U'|'}, {0xC4, U'─', U'-'},
      {0xDA, U'┌', U'+'}, {0xDB, U'█', U'#'}, {0xE1, U'ß', U's'}, {0xFE, U'■', U'#'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(Glyph(c.byte, true), c.unicode);
    EXPECT_EQ(Glyph(c.byte, false), c.ascii);
  }
  for (int b = 0; b < 256; ++b) {
    const char32_t a = Glyph(static_cast<uint8_t>(b), false);
    EXPECT_TRUE(a >= 0x20 && a < 0x7F) << b;
  }
}

TEST(TerminalScreen, GlyphsReachTheTerminalAsUtf8) {
  const Terminfo info = Xterm();
  Screen screen(&info, ColorMode::Direct);
  RecordingTerminal term(4, 1);
  Grid grid(4, 1);
  grid.Put(0, 0, platform::terminal::Glyph(0x01, true), 0, 0xFFFFFF);
  grid.Put(1, 0, platform::terminal::Glyph(0xC9, true), 0, 0xFFFFFF);
  term.Write(screen.Render(grid, -1, -1));
  // The two cells never put into the grid are written as blanks; had they been skipped, they would
  // read '?'.
  EXPECT_EQ(term.Row(0), "☺╔  ");
}

// Wide characters and combining marks: a wide character written once over its two cells, the
// cursor accounted for after it, marks after their character, and a change of either half
// rewriting the character alone.
struct WideCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*change)(Grid* grid);
  const char* row;  // the terminal's row after the change
  int written;      // characters written for the change
};

// The common start: the wide character on cells 0 and 1, e with an acute on cell 2, x on cell 3,
// and two blanks.
void Base(Grid* grid) {
  platform::terminal::TermCell e{U'e', 0, 0xFFFFFF, 0, U"\u0301"};
  grid->PutWide(0, 0, {U'界', 0, 0xFFFFFF, 0, {}});
  grid->Put(2, 0, e);
  grid->Put(3, 0, U'x', 0, 0xFFFFFF);
}

TEST(TerminalScreen, WideCharactersAndMarksAreWrittenOnce) {
  // The counts follow from a wide character having no valid half: y put on its right half also
  // blanks the left, so two characters are written, while a recoloured right half costs one, the
  // whole character again. Moved to column 1, the new character covers cells 1 and 2, so the e and
  // its mark go and cell 0 turns blank.
  const WideCase cases[] = {
      {"unchanged", [](Grid*) {}, "界e\u0301x  ", 0},
      {"right half recoloured", [](Grid* g) { g->At(1, 0).bg = 0x00FF00; }, "界e\u0301x  ", 1},
      {"right half overwritten", [](Grid* g) { g->Put(1, 0, U'y', 0, 0xFFFFFF); }, " ye\u0301x  ",
       2},
      {"wide character replaced",
       [](Grid* g) {
         g->PutWide(0, 0, {U'中', 0, 0xFFFFFF, 0, {}});
       },
       "中e\u0301x  ", 1},
      {"wide character moved right",
       [](Grid* g) {
         g->PutWide(1, 0, {U'中', 0, 0xFFFFFF, 0, {}});
       },
       " 中x  ", 2},
      {"two narrow characters over it",
       [](Grid* g) {
         g->Put(0, 0, U'a', 0, 0xFFFFFF);
         g->Put(1, 0, U'b', 0, 0xFFFFFF);
       },
       "abe\u0301x  ", 2},
      {"mark added", [](Grid* g) { g->At(3, 0).marks = U"\u0308"; }, "界e\u0301x\u0308  ", 1},
      {"mark removed", [](Grid* g) { g->Put(2, 0, U'e', 0, 0xFFFFFF); }, "界ex  ", 1},
  };
  const Terminfo info = Xterm();
  for (const WideCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new Screen, terminal and grid for each case, so no case starts from what another left
    // behind.
    Screen screen(&info, ColorMode::Direct);
    RecordingTerminal term(6, 2);
    Grid grid(6, 2);
    Base(&grid);
    term.Write(screen.Render(grid, -1, -1));
    ASSERT_EQ(term.Row(0), "界e\u0301x  ");
    term.ResetCount();
    c.change(&grid);
    // The cursor is asked for on the row below the text, so after writing the change the Screen
    // has to move it there.
    term.Write(screen.Render(grid, 1, 0));
    EXPECT_EQ(term.Row(0), c.row);
    EXPECT_EQ(term.CellsWritten(), c.written);
    EXPECT_EQ(term.cursorRow, 1);
    EXPECT_EQ(term.cursorColumn, 0);
    EXPECT_EQ(screen.Render(grid, 1, 0), "") << "nothing is written again";
  }
}

TEST(TerminalScreen, TextAfterAWideCharacterFollowsWithoutAMove) {
  const Terminfo info = Xterm();
  Screen screen(&info, ColorMode::Direct);
  RecordingTerminal term(5, 2);
  Grid grid(5, 2);
  grid.PutWide(0, 0, {U'界', 0, 0xFFFFFF, 0, {}});
  // The same colours as the wide characters, so no colour sequence has a reason to stand between
  // them in the output.
  grid.Text(2, 0, "ab", 0, 0xFFFFFF);
  // Column 4 is the last, with no room for a right half; the row is expected to end in '?' there.
  grid.PutWide(4, 0, {U'中', 0, 0xFFFFFF, 0, {}});
  const std::string out = screen.Render(grid, -1, -1);
  term.Write(out);
  EXPECT_EQ(term.Row(0), "界ab?");
  // The wide character moves the terminal's cursor by two, to column 2, where the a belongs. Were
  // it counted as one, a cursor move would split these bytes.
  EXPECT_NE(out.find("界ab"), std::string::npos) << "the cursor is where the screen thinks";
}

}  // namespace
