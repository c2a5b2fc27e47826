// The terminal's cells and what is written to bring the terminal to them: a grid of cells the
// backend composes each time it waits, and the screen that keeps what the terminal shows and
// writes only the cells that differ (a one-row scroll as the terminal's own scroll).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/terminal/terminfo.h"
#include "platform/utf8_text.h"

namespace platform::terminal {

// Resets the scrolling region to the whole screen.
inline constexpr const char* kResetRegion = "\x1b[r";

enum Attribute : uint8_t { kBold = 1, kUnderline = 2, kReverse = 4 };

// The right half of the wide character in the cell before: written with that character.
inline constexpr char32_t kWideTail = 0x110000;

struct TermCell {
  char32_t ch = U' ';
  COLORREF fg = 0x000000;
  COLORREF bg = 0xFFFFFF;
  uint8_t attr = 0;
  std::u32string marks;  // combining marks written after ch, in the same cell
  bool operator==(const TermCell&) const = default;
};

class Grid {
 public:
  Grid() = default;
  Grid(int columns, int rows) { Resize(columns, rows); }
  void Resize(int columns, int rows);
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  bool Inside(int column, int row) const {
    return column >= 0 && row >= 0 && column < columns_ && row < rows_;
  }
  TermCell& At(int column, int row) {
    return cells_[static_cast<size_t>(row) * static_cast<size_t>(columns_) +
                  static_cast<size_t>(column)];
  }
  const TermCell& At(int column, int row) const {
    return cells_[static_cast<size_t>(row) * static_cast<size_t>(columns_) +
                  static_cast<size_t>(column)];
  }
  void Put(int column, int row, char32_t ch, COLORREF fg, COLORREF bg, uint8_t attr = 0) {
    Put(column, row, TermCell{ch, fg, bg, attr, {}});
  }
  // A cell put over either half of a wide character leaves the other half a blank, so that no
  // wide character is written without its right half.
  void Put(int column, int row, TermCell cell);
  // A wide character over two cells; '?' where the right half is off the grid.
  void PutWide(int column, int row, TermCell cell);
  void Fill(int column, int row, int width, int height, COLORREF fg, COLORREF bg);
  // Latin-1 text (the program's texts shown as their own characters); answers the column after.
  int Text(int column, int row, const std::string& text, COLORREF fg, COLORREF bg, uint8_t attr = 0,
           int limit = 1 << 20);

 private:
  int columns_ = 0, rows_ = 0;
  std::vector<TermCell> cells_;
};

enum class ColorMode { Mono, Eight, Palette256, Direct };

// The colour mode the terminal offers: direct colour when terminfo says so or COLORTERM asks for
// it, else the palette's size.
ColorMode ChooseColorMode(const Terminfo& info, const char* colorTerm);
// The nearest of the 256-colour palette (16 system colours, the 6x6x6 cube, 24 grays) and of
// the 8 basic colours.
int Nearest256(COLORREF color);
int Nearest8(COLORREF color);

class Screen {
 public:
  Screen(const Terminfo* info, ColorMode mode) : info_(info), mode_(mode) {}
  // Forgets what the terminal shows: the next Render writes every cell.
  void Invalidate();
  // Rows [top, bottom) of what the terminal shows move by rows (negative: up); the rows this
  // uncovers are unknown. Done by the terminal when Render next runs, which leaves the
  // terminal's scrolling region on those rows (kResetRegion gives the whole screen back).
  void Scroll(int top, int bottom, int rows);
  // The bytes that make the terminal show next, with the cursor at (cursorRow, cursorColumn),
  // or hidden when cursorRow < 0.
  std::string Render(const Grid& next, int cursorRow, int cursorColumn);
  const Grid& Shown() const { return shown_; }

 private:
  struct Pending {
    int top, bottom, rows;
  };
  void Attributes(std::string* out, const TermCell& cell);
  std::string Color(COLORREF color, bool background) const;
  void EmitScroll(std::string* out, const Pending& scroll);

  const Terminfo* info_;
  ColorMode mode_;
  Grid shown_;
  std::vector<bool> known_;
  std::vector<Pending> scrolls_;
  bool valid_ = false;
  bool cursorVisible_ = true;
  // The terminal's pen and cursor, as far as known.
  bool penKnown_ = false;
  TermCell pen_;
  int row_ = -1, column_ = -1;
  // The scrolling region last set, [top, bottom); -1: the whole screen, as at the start.
  int regionTop_ = -1, regionBottom_ = -1;
};

}  // namespace platform::terminal
