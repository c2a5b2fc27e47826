// The cell grid behind every window of the in-memory display.
#include "platform/headless/cells.h"

#include <algorithm>

namespace platform::headless {
namespace {

// Cell holding pixel coordinate v, rounding toward minus infinity.
int CellOf(int v, int size) {
  return v >= 0 ? v / size : -((-v + size - 1) / size);
}

// First cell whose top-left coordinate is at or after v.
int FirstCellFrom(int v, int size) {
  return v <= 0 ? -((-v) / size) : (v + size - 1) / size;
}

bool InRect(int x, int y, const RECT& r) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace

bool InClip(int x, int y, const Region& clip) {
  if (clip.empty()) return true;
  return std::any_of(clip.begin(), clip.end(), [&](const RECT& r) { return InRect(x, y, r); });
}

void CellSurface::Resize(int width, int height) {
  const int columns = std::max(0, FirstCellFrom(width, kCellWidth));
  const int rows = std::max(0, FirstCellFrom(height, kCellHeight));
  if (columns == columns_ && rows == rows_) return;
  std::vector<Cell> cells(static_cast<size_t>(columns) * static_cast<size_t>(rows));
  for (int r = 0; r < std::min(rows, rows_); ++r)
    for (int c = 0; c < std::min(columns, columns_); ++c)
      cells[static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c)] =
          At(c, r);
  cells_ = std::move(cells);
  columns_ = columns;
  rows_ = rows;
}

template <typename Paint>
void CellSurface::ForCells(const RECT& rect, const Region& clip, Paint paint) {
  const int c0 = std::max(0, FirstCellFrom(rect.left, kCellWidth));
  const int c1 = std::min(columns_, FirstCellFrom(rect.right, kCellWidth));
  const int r0 = std::max(0, FirstCellFrom(rect.top, kCellHeight));
  const int r1 = std::min(rows_, FirstCellFrom(rect.bottom, kCellHeight));
  for (int r = r0; r < r1; ++r)
    for (int c = c0; c < c1; ++c) {
      const int x = c * kCellWidth, y = r * kCellHeight;
      if (InClip(x, y, clip)) paint(cells_[Index(c, r)], x, y);
    }
}

void CellSurface::Fill(const RECT& rect, COLORREF color, const Region& clip) {
  ForCells(rect, clip, [&](Cell& cell, int, int) { cell = Cell{0x20, color, color}; });
}

void CellSurface::Text(int x, int y, const uint8_t* bytes, int count, FontKind font, COLORREF text,
                       COLORREF bk, bool opaque, const Region& clip) {
  (void)font;  // every font puts one glyph in one cell here
  if (bytes == nullptr) return;
  const int row = CellOf(y, kCellHeight);
  const int first = CellOf(x, kCellWidth);
  for (int i = 0; i < count; ++i) {
    const int column = first + i;
    if (!Inside(column, row)) continue;
    if (!InClip(column * kCellWidth, row * kCellHeight, clip)) continue;
    Cell& cell = cells_[Index(column, row)];
    cell.glyph = bytes[i];
    cell.text = text;
    if (opaque) cell.back = bk;
  }
}

void CellSurface::Frame(const RECT& rect, COLORREF pen, COLORREF fill, const Region& clip) {
  // A cell takes the colour of its top-left pixel: the outline's where that pixel is on it.
  ForCells(rect, clip, [&](Cell& cell, int x, int y) {
    const bool outline =
        x == rect.left || y == rect.top || x == rect.right - 1 || y == rect.bottom - 1;
    const COLORREF color = outline ? pen : fill;
    cell = Cell{0x20, color, color};
  });
}

void CellSurface::Scroll(int dx, int dy, const RECT& area) {
  // Whole cells only: a distance that is not a multiple of the cell size is cut toward zero.
  const int dc = dx / kCellWidth, dr = dy / kCellHeight;
  if (dc == 0 && dr == 0) return;
  const std::vector<Cell> old = cells_;
  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < columns_; ++c) {
      if (!InRect(c * kCellWidth, r * kCellHeight, area)) continue;
      const int sc = c - dc, sr = r - dr;
      if (!Inside(sc, sr) || !InRect(sc * kCellWidth, sr * kCellHeight, area)) continue;
      cells_[Index(c, r)] = old[Index(sc, sr)];
    }
}

}  // namespace platform::headless
