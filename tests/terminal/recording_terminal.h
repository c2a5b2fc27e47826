// A recording terminal: interprets what the screen writes (cursor moves, colours, the scrolling
// region, scrolls, erasing, UTF-8 text) into cells, and counts the cells written.
#pragma once

#include <string>
#include <vector>

#include "platform/api.h"

namespace terminal_test {

struct ShownCell {
  char32_t ch = U'?';  // never written
  COLORREF fg = 0, bg = 0;
  std::u32string marks;    // combining marks written after ch
  bool wideRight = false;  // the right half of the wide character before
  bool operator==(const ShownCell&) const = default;
};

class RecordingTerminal {
 public:
  RecordingTerminal(int columns, int rows);
  void Write(const std::string& bytes);
  const ShownCell& At(int column, int row) const {
    return cells_[static_cast<size_t>(row * columns_ + column)];
  }
  // Characters written, a wide one and its marks counting once.
  int CellsWritten() const { return written_; }
  void ResetCount() { written_ = 0; }
  // The row's characters as UTF-8, a wide character once and marks after their character.
  std::string Row(int row) const;
  bool cursorVisible = true;
  int cursorRow = 0, cursorColumn = 0;

 private:
  void Csi(const std::string& params, char final);
  void Put(char32_t ch);
  void ScrollRegion(int rows);  // positive: content up
  int columns_, rows_;
  std::vector<ShownCell> cells_;
  int top_ = 0, bottom_;
  COLORREF fg_ = 0xAAAAAA, bg_ = 0x000000;
  int written_ = 0;
  std::string pending_;  // an unfinished sequence or UTF-8 character
};

}  // namespace terminal_test
