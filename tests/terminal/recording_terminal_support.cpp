// The recording terminal: the subset of xterm's sequences the screen writes.
#include <cstdlib>
#include <sstream>

#include "platform/terminal/screen.h"
#include "tests/terminal/recording_terminal.h"

namespace terminal_test {
namespace {

// Plays the terminal for tests: a byte stream goes in and a grid of coloured cells comes out, to
// be read back cell by cell or as rows of text. Write cuts the stream into control sequences and
// characters, Csi carries out the sequences, and Put stores characters and wraps at the right
// edge. They share the cursor, the scrolling region and the current colours, so the result depends
// on the order of the bytes. A sequence cut off at the end of one call is kept and completed by
// the next.
COLORREF Palette256(int n) {
  static const int kLevels[6] = {0, 95, 135, 175, 215, 255};
  if (n >= 16 && n < 232) {
    // The colour cube has six levels each of red, green and blue. For n = 208, i is 192, which
    // gives the levels 5, 2 and 0 and so RGB(255, 135, 0).
    const int i = n - 16;
    return RGB(kLevels[i / 36], kLevels[(i / 6) % 6], kLevels[i % 6]);
  }
  if (n >= 232) {
    // The grey ramp runs from 8 at 232 to 238 at 255.
    const int v = 8 + 10 * (n - 232);
    return RGB(v, v, v);
  }
  static const COLORREF kBasic[16] = {
      RGB(0, 0, 0),       RGB(205, 0, 0),   RGB(0, 205, 0),   RGB(205, 205, 0),
      RGB(0, 0, 238),     RGB(205, 0, 205), RGB(0, 205, 205), RGB(229, 229, 229),
      RGB(127, 127, 127), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
      RGB(92, 92, 255),   RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
  // The mask keeps the index inside the sixteen entries.
  return kBasic[n & 15];
}

std::vector<int> Numbers(const std::string& params) {
  std::vector<int> out;
  std::stringstream in(params);
  std::string part;
  while (std::getline(in, part, ';')) out.push_back(part.empty() ? 0 : std::atoi(part.c_str()));
  // The result has at least one entry, so Csi may read n[0] unchecked. An empty field counts as 0:
  // ";5" gives 0 and 5.
  if (out.empty()) out.push_back(0);
  return out;
}

// A few ranges of xterm's wide characters and combining marks, enough for the tests' texts.
bool Wide(char32_t ch) {
  return (ch >= 0x1100 && ch <= 0x115F) || (ch >= 0x2E80 && ch <= 0xA4CF) ||
         (ch >= 0xAC00 && ch <= 0xD7A3) || (ch >= 0xF900 && ch <= 0xFAFF) ||
         (ch >= 0xFF00 && ch <= 0xFF60) || (ch >= 0x1F300 && ch <= 0x1F64F);
}
bool Combining(char32_t ch) {
  return (ch >= 0x0300 && ch <= 0x036F) || (ch >= 0x20D0 && ch <= 0x20FF);
}

}  // namespace

// The scrolling region starts as the whole screen. Cells keep the '?' of ShownCell until something
// is written, so places never drawn stand out.
RecordingTerminal::RecordingTerminal(int columns, int rows)
    : columns_(columns),
      rows_(rows),
      cells_(static_cast<size_t>(columns * rows)),
      bottom_(rows - 1) {}

std::string RecordingTerminal::Row(int row) const {
  std::string out;
  for (int c = 0; c < columns_; ++c) {
    const ShownCell& cell = At(c, row);
    // The right half holds only a blank as filler. Leaving it out makes a wide character appear
    // once in the text.
    if (cell.wideRight) continue;
    platform::AppendUtf8(&out, cell.ch);
    for (const char32_t mark : cell.marks) platform::AppendUtf8(&out, mark);
  }
  return out;
}

// Moves the region one row per pass and leaves the rows outside it alone. The freed row is filled
// with blanks in the current colours, not the default ones.
void RecordingTerminal::ScrollRegion(int rows) {
  for (int k = 0; k < std::abs(rows); ++k) {
    if (rows > 0) {
      // Going from the top down, each row is read before it is overwritten. Scrolling the other
      // way needs the opposite direction for the same reason.
      for (int r = top_; r < bottom_; ++r)
        for (int c = 0; c < columns_; ++c)
          cells_[static_cast<size_t>(r * columns_ + c)] =
              cells_[static_cast<size_t>((r + 1) * columns_ + c)];
      for (int c = 0; c < columns_; ++c)
        cells_[static_cast<size_t>(bottom_ * columns_ + c)] = ShownCell{U' ', fg_, bg_, {}, false};
    } else {
      for (int r = bottom_; r > top_; --r)
        for (int c = 0; c < columns_; ++c)
          cells_[static_cast<size_t>(r * columns_ + c)] =
              cells_[static_cast<size_t>((r - 1) * columns_ + c)];
      for (int c = 0; c < columns_; ++c)
        cells_[static_cast<size_t>(top_ * columns_ + c)] = ShownCell{U' ', fg_, bg_, {}, false};
    }
  }
}

void RecordingTerminal::Put(char32_t ch) {
  // A mark joins the character before the cursor, as xterm does.
  if (Combining(ch)) {
    // At column 0 there is no character to join, so the mark is dropped. A mark moves neither the
    // cursor nor the count.
    if (cursorColumn > 0) {
      ShownCell* cell = &cells_[static_cast<size_t>(cursorRow * columns_ + cursorColumn - 1)];
      // After a wide character the cell before the cursor is its right half, and the mark belongs
      // to the left one, where Row looks for it.
      if (cell->wideRight && cursorColumn > 1) --cell;
      cell->marks.push_back(ch);
    }
    return;
  }
  const int width = Wide(ch) ? 2 : 1;
  // Wrapping waits for the next character: after column 79 of 80 is written the cursor stands at
  // 80 and nothing scrolls yet. A wide character at column 79 does not fit either and moves to the
  // next line whole.
  if (cursorColumn + width > columns_) {
    cursorColumn = 0;
    // Only the region's bottom row scrolls. Below the region the cursor goes down until the last
    // row and then stays there.
    if (cursorRow == bottom_) {
      ScrollRegion(1);
    } else if (cursorRow < rows_ - 1) {
      ++cursorRow;
    }
  }
  // Writing over either half of a wide character blanks its other half.
  const auto clearOther = [&](int column) {
    const ShownCell& cell = cells_[static_cast<size_t>(cursorRow * columns_ + column)];
    if (cell.wideRight && column > 0)
      cells_[static_cast<size_t>(cursorRow * columns_ + column - 1)] =
          ShownCell{U' ', fg_, bg_, {}, false};
    if (!cell.wideRight && column + 1 < columns_ &&
        cells_[static_cast<size_t>(cursorRow * columns_ + column + 1)].wideRight)
      cells_[static_cast<size_t>(cursorRow * columns_ + column + 1)] =
          ShownCell{U' ', fg_, bg_, {}, false};
  };
  // Must come before the new cells are stored, because it tells from the old contents which
  // neighbours are halves. Both columns of a wide character are checked.
  for (int k = 0; k < width; ++k) clearOther(cursorColumn + k);
  cells_[static_cast<size_t>(cursorRow * columns_ + cursorColumn)] =
      ShownCell{ch, fg_, bg_, {}, false};
  if (width == 2) {
    ShownCell right{U' ', fg_, bg_, {}, true};
    cells_[static_cast<size_t>(cursorRow * columns_ + cursorColumn + 1)] = right;
  }
  cursorColumn += width;
  ++written_;
}

void RecordingTerminal::Csi(const std::string& params, char final) {
  // Of the private modes only the cursor's visibility is followed: h shows it and l hides it. The
  // others are accepted without effect.
  if (!params.empty() && params[0] == '?') {
    if (params == "?25") cursorVisible = final == 'h';
    return;
  }
  const std::vector<int> n = Numbers(params);
  switch (final) {
    case 'H':
      // Positions in the sequence count from 1, and a missing or zero number means 1, so a bare H
      // goes to the top left corner.
      cursorRow = std::max(1, n[0]) - 1;
      cursorColumn = n.size() > 1 ? std::max(1, n[1]) - 1 : 0;
      break;
    case 'r':
      // With two numbers they are the first and last row, so 2;10 gives rows 1 to 9 from zero.
      // Otherwise the region is the whole screen again. Either way the cursor goes to the top
      // left, and the writer has to position it afresh.
      top_ = n.size() >= 2 ? std::max(1, n[0]) - 1 : 0;
      bottom_ = n.size() >= 2 ? std::max(1, n[1]) - 1 : rows_ - 1;
      cursorRow = cursorColumn = 0;
      break;
    case 'X':
      // Erases from the cursor to the right without moving it, and stops at the end of the row.
      for (int k = 0; k < std::max(1, n[0]) && cursorColumn + k < columns_; ++k)
        cells_[static_cast<size_t>(cursorRow * columns_ + cursorColumn + k)] =
            ShownCell{U' ', fg_, bg_, {}, false};
      written_ += std::max(1, n[0]);
      break;
    case 'J':
      for (ShownCell& c : cells_) c = ShownCell{U' ', fg_, bg_, {}, false};
      break;
    case 'm':
      // One sequence can hold several settings, applied from left to right.
      for (size_t i = 0; i < n.size(); ++i) {
        const int v = n[i];
        if (v == 0) {
          fg_ = 0xAAAAAA;
          bg_ = 0;
        } else if ((v == 38 || v == 48) && i + 1 < n.size() && n[i + 1] == 2 && i + 4 < n.size()) {
          (v == 38 ? fg_ : bg_) = RGB(n[i + 2], n[i + 3], n[i + 4]);
          // Steps over the colour's own numbers. In 38;2;10;20;30 the 30 would otherwise be taken
          // for black text.
          i += 4;
        } else if ((v == 38 || v == 48) && i + 2 < n.size() && n[i + 1] == 5) {
          (v == 38 ? fg_ : bg_) = Palette256(n[i + 2]);
          i += 2;
        } else if (v >= 30 && v <= 37) {
          fg_ = Palette256(v - 30);
        } else if (v >= 40 && v <= 47) {
          bg_ = Palette256(v - 40);
        } else if (v >= 90 && v <= 97) {
          fg_ = Palette256(v - 90 + 8);
        } else if (v >= 100 && v <= 107) {
          bg_ = Palette256(v - 100 + 8);
        }
      }
      break;
    default:
      break;
  }
}

void RecordingTerminal::Write(const std::string& bytes) {
  // What the last call left unfinished goes in front of the new bytes, so the stream may be split
  // at any of the places that fill pending_.
  std::string data = pending_ + bytes;
  pending_.clear();
  size_t i = 0;
  while (i < data.size()) {
    const auto b = static_cast<unsigned char>(data[i]);
    if (b == 0x1B) {
      if (i + 1 >= data.size()) {
        pending_ = data.substr(i);
        return;
      }
      if (data[i + 1] == '[') {
        // A control sequence ends at the first byte from 0x40 to 0x7E, and what lies between is
        // its parameters. For Esc [ 5;3 H, Csi receives "5;3" and 'H'.
        size_t k = i + 2;
        while (k < data.size() && (data[k] < 0x40 || data[k] > 0x7E)) ++k;
        if (k >= data.size()) {
          pending_ = data.substr(i);
          return;
        }
        Csi(data.substr(i + 2, k - i - 2), data[k]);
        i = k + 1;
      } else if (data[i + 1] == 'M') {  // reverse index
        // Moves up one row, or at the top of the region scrolls its contents down to make room for
        // a new first row.
        if (cursorRow == top_) {
          ScrollRegion(-1);
        } else if (cursorRow > 0) {
          --cursorRow;
        }
        i += 2;
      } else if (data[i + 1] == ']') {  // OSC: to BEL
        // Such strings, the clipboard escape among them, change nothing on the screen and are
        // skipped up to and including the BEL.
        const size_t end = data.find('\x07', i);
        if (end == std::string::npos) {
          pending_ = data.substr(i);
          return;
        }
        i = end + 1;
      } else if (data[i + 1] == '(' || data[i + 1] == ')') {  // character set: 3 bytes
        i += 3;
      } else {
        i += 2;
      }
      continue;
    }
    // A newline keeps the column. Going to the start of the row takes a carriage return as well.
    if (b == '\n') {
      if (cursorRow == bottom_) {
        ScrollRegion(1);
      } else if (cursorRow < rows_ - 1) {
        ++cursorRow;
      }
      ++i;
      continue;
    }
    if (b == '\r') {
      cursorColumn = 0;
      ++i;
      continue;
    }
    if (b < 0x80) {
      Put(b);
      ++i;
      continue;
    }
    // The first byte tells the length of a UTF-8 character. If the rest has not come yet, the part
    // at hand is kept for the next call.
    const size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    if (i + n > data.size()) {
      pending_ = data.substr(i);
      return;
    }
    // The mask keeps the payload bits of the first byte, and each further byte adds six. E2 82 AC
    // gives 2, then 0x82, then 0x20AC, the euro sign.
    char32_t c = b & (0xFF >> (n + 1));
    for (size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(data[i + k]) & 0x3F);
    Put(c);
    i += n;
  }
}

}  // namespace terminal_test
