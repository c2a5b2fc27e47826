// Writing cells to the terminal: a diff of what it shows against what it should show.
#include "platform/terminal/screen.h"

#include <algorithm>
#include <cstring>

namespace platform::terminal {

void Grid::Resize(int columns, int rows) {
  columns_ = std::max(0, columns);
  rows_ = std::max(0, rows);
  cells_.assign(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), TermCell{});
}

void Grid::Put(int column, int row, TermCell cell) {
  if (!Inside(column, row)) return;
  TermCell& old = At(column, row);
  if (old.ch == kWideTail && column > 0) {
    TermCell& left = At(column - 1, row);
    left.ch = U' ';
    left.marks.clear();
  }
  if (Inside(column + 1, row) && At(column + 1, row).ch == kWideTail) At(column + 1, row).ch = U' ';
  old = std::move(cell);
}

void Grid::PutWide(int column, int row, TermCell cell) {
  if (!Inside(column + 1, row)) {
    cell.ch = U'?';
    cell.marks.clear();
    Put(column, row, std::move(cell));
    return;
  }
  TermCell tail{U' ', cell.fg, cell.bg, cell.attr, {}};
  Put(column + 1, row, tail);
  Put(column, row, std::move(cell));
  tail.ch = kWideTail;
  At(column + 1, row) = tail;
}

void Grid::Fill(int column, int row, int width, int height, COLORREF fg, COLORREF bg) {
  for (int r = row; r < row + height; ++r)
    for (int c = column; c < column + width; ++c) Put(c, r, U' ', fg, bg);
}

int Grid::Text(int column, int row, const std::string& text, COLORREF fg, COLORREF bg, uint8_t attr,
               int limit) {
  int c = column;
  for (const char ch : text) {
    if (c - column >= limit) break;
    Put(c++, row, static_cast<unsigned char>(ch), fg, bg, attr);
  }
  return c;
}

// Colours ------------------------------------------------------------------------------------

ColorMode ChooseColorMode(const Terminfo& info, const char* colorTerm) {
  const bool asked = colorTerm != nullptr && (std::strcmp(colorTerm, "truecolor") == 0 ||
                                              std::strcmp(colorTerm, "24bit") == 0);
  if (info.directColor || (asked && info.colors >= 8)) return ColorMode::Direct;
  if (info.colors >= 256) return ColorMode::Palette256;
  if (info.colors >= 8) return ColorMode::Eight;
  return ColorMode::Mono;
}

namespace {

int Distance(int r1, int g1, int b1, int r2, int g2, int b2) {
  const int dr = r1 - r2, dg = g1 - g2, db = b1 - b2;
  return 2 * dr * dr + 4 * dg * dg + 3 * db * db;
}

// xterm's cube levels.
constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};

int CubeIndex(int v) {
  int best = 0;
  for (int i = 1; i < 6; ++i)
    if (std::abs(kLevels[i] - v) < std::abs(kLevels[best] - v)) best = i;
  return best;
}

int Luma(COLORREF c) {
  return 2 * GetRValue(c) + 4 * GetGValue(c) + 3 * GetBValue(c);
}

}  // namespace

int Nearest256(COLORREF color) {
  const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  const int cr = CubeIndex(r), cg = CubeIndex(g), cb = CubeIndex(b);
  const int cube = 16 + 36 * cr + 6 * cg + cb;
  const int cubeDistance = Distance(r, g, b, kLevels[cr], kLevels[cg], kLevels[cb]);
  // Grays 232..255 run 8, 18, ... 238.
  const int average = (r + g + b) / 3;
  const int step = std::clamp((average - 8 + 5) / 10, 0, 23);
  const int level = 8 + 10 * step;
  const int grayDistance = Distance(r, g, b, level, level, level);
  return grayDistance < cubeDistance ? 232 + step : cube;
}

int Nearest8(COLORREF color) {
  // Black, red, green, yellow, blue, magenta, cyan, white as the basic palette shows them.
  static const int kBasic[8][3] = {{0, 0, 0},   {205, 0, 0},   {0, 205, 0},   {205, 205, 0},
                                   {0, 0, 238}, {205, 0, 205}, {0, 205, 205}, {229, 229, 229}};
  int best = 0, bestDistance = 1 << 30;
  for (int i = 0; i < 8; ++i) {
    const int d = Distance(GetRValue(color), GetGValue(color), GetBValue(color), kBasic[i][0],
                           kBasic[i][1], kBasic[i][2]);
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

std::string Screen::Color(COLORREF color, bool background) const {
  switch (mode_) {
    case ColorMode::Direct:
      return std::string(background ? "\x1b[48;2;" : "\x1b[38;2;") +
             std::to_string(GetRValue(color)) + ";" + std::to_string(GetGValue(color)) + ";" +
             std::to_string(GetBValue(color)) + "m";
    case ColorMode::Palette256:
      return background ? info_->Background(Nearest256(color))
                        : info_->Foreground(Nearest256(color));
    case ColorMode::Eight:
      return background ? info_->Background(Nearest8(color)) : info_->Foreground(Nearest8(color));
    case ColorMode::Mono:
      break;
  }
  return std::string();
}

// A blank shows no text colour unless underlined or reversed: its text colour is left as the
// pen has it (and not compared), so a row of text and blanks changes colour once, not twice.
// Moving the cursor costs about this many bytes.
constexpr int kShortGap = 6;

static bool Blank(const TermCell& cell) {
  return cell.ch == U' ' && cell.marks.empty() && (cell.attr & (kUnderline | kReverse)) == 0;
}

// Characters and clusters whose width terminals judge differently (emoji and their selectors,
// modifiers, flags and joiners): after one the cursor is placed, and the next cell written, so
// the rest of the row lands where the grid has it whatever the terminal made of the cluster.
static bool UncertainWidth(const TermCell& cell) {
  const auto emoji = [](char32_t c) {
    return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) ||
           (c >= 0x2B05 && c <= 0x2B55) || (c >= 0x231A && c <= 0x23FA) ||
           (c >= 0x25AA && c <= 0x25AB) || c == 0x25B6 || c == 0x25C0 ||
           (c >= 0x25FB && c <= 0x25FE) || c == 0x24C2 || c == 0x2934 || c == 0x2935 ||
           c == 0x3030 || c == 0x303D || c == 0x3297 || c == 0x3299;
  };
  if (emoji(cell.ch)) return true;
  for (const char32_t mark : cell.marks) {
    if (mark == 0x200D || mark == 0xFE0E || mark == 0xFE0F || mark == 0x20E3 ||
        (mark >= 0xE0020 && mark <= 0xE007F) || emoji(mark))
      return true;
  }
  return false;
}

void Screen::Attributes(std::string* out, const TermCell& wanted) {
  TermCell cell = wanted;
  if (Blank(cell) && penKnown_ && mode_ != ColorMode::Mono) cell.fg = pen_.fg;
  if (penKnown_ && pen_.fg == cell.fg && pen_.bg == cell.bg && pen_.attr == cell.attr) return;
  const bool attrChanged = !penKnown_ || pen_.attr != cell.attr;
  // On a terminal without colours the lighter of the two colours is the paper: text lighter
  // than its cell shows in reverse.
  const bool monoReverse = mode_ == ColorMode::Mono && Luma(cell.fg) > Luma(cell.bg);
  const bool penMonoReverse =
      penKnown_ && mode_ == ColorMode::Mono && Luma(pen_.fg) > Luma(pen_.bg);
  if (attrChanged || (mode_ == ColorMode::Mono && monoReverse != penMonoReverse)) {
    *out += info_->resetAttributes;
    if (cell.attr & kBold) *out += info_->bold;
    if (cell.attr & kUnderline) *out += info_->underline;
    if (((cell.attr & kReverse) != 0) != monoReverse) *out += info_->reverse;
    penKnown_ = false;
  }
  if (!penKnown_ || pen_.fg != cell.fg) *out += Color(cell.fg, false);
  if (!penKnown_ || pen_.bg != cell.bg) *out += Color(cell.bg, true);
  pen_ = cell;
  penKnown_ = true;
}

// Output ---------------------------------------------------------------------------------------

void Screen::Invalidate() {
  valid_ = false;
  regionTop_ = regionBottom_ = -1;
  cursorVisible_ = true;
  scrolls_.clear();
  penKnown_ = false;
  row_ = column_ = -1;
}

void Screen::Scroll(int top, int bottom, int rows) {
  if (!valid_ || rows == 0 || top < 0 || bottom > shown_.Rows() || bottom - top <= std::abs(rows))
    return;
  // A scroll that keeps less than half the rows saves less than it costs: the rows it uncovers
  // are unknown in every column, the unchanged ones too.
  if (2 * std::abs(rows) > bottom - top) return;
  scrolls_.push_back(Pending{top, bottom, rows});
}

void Screen::EmitScroll(std::string* out, const Pending& s) {
  const int columns = shown_.Columns();
  // The terminal fills the rows it uncovers in the pen's colours: unknown until rewritten. The
  // scrolling region stays set for the next scroll (moves are absolute; text never wraps).
  const int n = std::abs(s.rows);
  if (regionTop_ != s.top || regionBottom_ != s.bottom) {
    *out += info_->SetRegion(s.top, s.bottom - 1);
    regionTop_ = s.top;
    regionBottom_ = s.bottom;
    row_ = column_ = -1;  // setting the region homes the cursor
  }
  const int edge = s.rows < 0 ? s.bottom - 1 : s.top;
  if (row_ != edge || column_ != 0) *out += info_->MoveTo(edge, 0);
  for (int i = 0; i < n; ++i) *out += s.rows < 0 ? info_->scrollForward : info_->scrollBack;
  row_ = edge;
  column_ = 0;
  const auto index = [&](int c, int r) {
    return static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c);
  };
  if (s.rows < 0) {
    for (int r = s.top; r < s.bottom; ++r) {
      const int from = r + n;
      for (int c = 0; c < columns; ++c) {
        if (from < s.bottom) {
          shown_.At(c, r) = shown_.At(c, from);
          known_[index(c, r)] = known_[index(c, from)];
        } else {
          known_[index(c, r)] = false;
        }
      }
    }
  } else {
    for (int r = s.bottom - 1; r >= s.top; --r) {
      const int from = r - n;
      for (int c = 0; c < columns; ++c) {
        if (from >= s.top) {
          shown_.At(c, r) = shown_.At(c, from);
          known_[index(c, r)] = known_[index(c, from)];
        } else {
          known_[index(c, r)] = false;
        }
      }
    }
  }
}

std::string Screen::Render(const Grid& next, int cursorRow, int cursorColumn) {
  std::string out;
  const int columns = next.Columns(), rows = next.Rows();
  if (!valid_ || shown_.Columns() != columns || shown_.Rows() != rows) {
    shown_.Resize(columns, rows);
    known_.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), false);
    scrolls_.clear();
    valid_ = true;
    penKnown_ = false;
    // A scrolling region left from before a resize or a suspend ends here.
    if (info_->canSetRegion) out += kResetRegion;
    regionTop_ = regionBottom_ = -1;
    row_ = column_ = -1;
  }
  // The rows a scroll uncovered come first, where the scroll left the cursor.
  std::vector<int> order;
  if (info_->canSetRegion) {
    for (const Pending& s : scrolls_) {
      EmitScroll(&out, s);
      const int n = std::abs(s.rows);
      for (int k = 0; k < n; ++k) order.push_back(s.rows < 0 ? s.bottom - n + k : s.top + k);
    }
  }
  scrolls_.clear();
  for (int r = 0; r < rows; ++r)
    if (std::find(order.begin(), order.end(), r) == order.end()) order.push_back(r);
  for (const int r : order) {
    for (int c = 0; c < columns; ++c) {
      const size_t i =
          static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c);
      TermCell want = next.At(c, r);
      if (Blank(want) && mode_ != ColorMode::Mono) want.fg = 0;
      // A right half comes with its character; one without a character before it is a blank.
      const bool orphan = want.ch == kWideTail && !(known_[i] && shown_.At(c, r) == want);
      if (orphan) want.ch = U' ';
      const bool wide = c + 1 < columns && next.At(c + 1, r).ch == kWideTail;
      // Either half changed, or a wide character shown here no longer is: the terminal's two
      // cells are one, so the character is written again.
      const bool tailChanged =
          c + 1 < columns && (wide ? !known_[i + 1] || !(shown_.At(c + 1, r) == next.At(c + 1, r))
                                   : known_[i + 1] && shown_.At(c + 1, r).ch == kWideTail);
      if (known_[i] && shown_.At(c, r) == want && !tailChanged) continue;
      // A terminal that scrolls when its last cell is written keeps that cell as it is.
      if (r == rows - 1 && c + (wide ? 1 : 0) == columns - 1 && info_->autoMargins &&
          !info_->newlineGlitch)
        break;
      if (row_ == r && column_ < c && c - column_ <= kShortGap && penKnown_) {
        // A short stretch of unchanged cells in the pen's colours is cheaper to write again
        // than to move over.
        bool same = true;
        for (int k = column_; k < c && same; ++k) {
          TermCell between = next.At(k, r);
          if (Blank(between)) between.fg = pen_.fg;
          same = between.fg == pen_.fg && between.bg == pen_.bg && between.attr == pen_.attr &&
                 between.ch < 0x80 && between.marks.empty();
        }
        if (same) {
          for (int k = column_; k < c; ++k) out.push_back(static_cast<char>(next.At(k, r).ch));
          column_ = c;
        }
      }
      if (row_ != r || column_ != c) out += info_->MoveTo(r, c);
      Attributes(&out, want);
      // A run of blanks of one colour to the end of the changes is erased in one go.
      int run = 0;
      if (want.ch == U' ' && want.attr == 0 && info_->canErase && mode_ != ColorMode::Mono) {
        while (c + run < columns && Blank(next.At(c + run, r)) &&
               next.At(c + run, r).bg == want.bg && next.At(c + run, r).attr == 0)
          ++run;
      }
      if (run >= 8) {
        out += info_->EraseChars(run);
        for (int k = 0; k < run; ++k) {
          shown_.At(c + k, r) = want;
          known_[i + static_cast<size_t>(k)] = true;
        }
        c += run - 1;
        row_ = column_ = -1;
        continue;
      }
      const bool uncertain = UncertainWidth(want);
      if (uncertain && wide) {
        // A terminal that makes it narrower leaves the right half as it was: blanked first.
        out += "  ";
        out += info_->MoveTo(r, c);
      }
      AppendUtf8(&out, want.ch);
      // A joiner would join the next cell's character to this one across the layout.
      for (const char32_t mark : want.marks)
        if (mark != 0x200D) AppendUtf8(&out, mark);
      shown_.At(c, r) = orphan ? next.At(c, r) : want;
      known_[i] = true;
      row_ = r;
      column_ = c + 1;
      if (wide) {
        shown_.At(c + 1, r) = next.At(c + 1, r);
        known_[i + 1] = true;
        column_ = ++c + 1;
      }
      if (uncertain) {
        // A terminal that makes it wider covers the next cell: written again, after a move.
        row_ = column_ = -1;
        if (c + 1 < columns)
          known_[static_cast<size_t>(r) * static_cast<size_t>(columns) +
                 static_cast<size_t>(c + 1)] = false;
      }
      if (column_ >= columns) row_ = column_ = -1;  // where the cursor waits is the terminal's
    }
  }
  const bool wanted =
      cursorRow >= 0 && cursorRow < rows && cursorColumn >= 0 && cursorColumn < columns;
  // Cells are written with the cursor hidden, so it never flickers across the screen.
  if (!out.empty() && cursorVisible_) {
    out.insert(0, info_->cursorHide);
    cursorVisible_ = false;
  }
  if (wanted && (!cursorVisible_ || row_ != cursorRow || column_ != cursorColumn)) {
    out += info_->MoveTo(cursorRow, cursorColumn);
    row_ = cursorRow;
    column_ = cursorColumn;
    if (!cursorVisible_) out += info_->cursorShow;
    cursorVisible_ = true;
  } else if (!wanted && cursorVisible_) {
    out += info_->cursorHide;
    cursorVisible_ = false;
  }
  return out;
}

}  // namespace platform::terminal
