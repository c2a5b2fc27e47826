// The cell grid behind every window of the in-memory display.
#include "platform/headless/cells.h"

#include <algorithm>
#include <cstring>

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

// The cells whose top-left pixel lies in a rectangle: columns [c0, c1), rows [r0, r1).
struct Cells {
  int c0, c1, r0, r1;
  bool Empty() const { return c1 <= c0 || r1 <= r0; }
};

Cells CellsOf(const RECT& r) {
  return Cells{FirstCellFrom(r.left, kCellWidth), FirstCellFrom(r.right, kCellWidth),
               FirstCellFrom(r.top, kCellHeight), FirstCellFrom(r.bottom, kCellHeight)};
}

Cells Meet(const Cells& a, const Cells& b) {
  return Cells{std::max(a.c0, b.c0), std::min(a.c1, b.c1), std::max(a.r0, b.r0),
               std::min(a.r1, b.r1)};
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

// Painting a cell sets it from its position alone, so a cell covered by two of the clip's
// rectangles may be painted twice with the same result: each rectangle is walked on its own.
template <typename Paint>
void CellSurface::ForCells(const RECT& rect, const Region& clip, Paint paint) {
  const Cells target = Meet(CellsOf(rect), Cells{0, columns_, 0, rows_});
  if (target.Empty()) return;
  const auto walk = [&](const Cells& cells) {
    if (cells.Empty()) return;
    for (int r = cells.r0; r < cells.r1; ++r) {
      Cell* row = &cells_[Index(0, r)];
      for (int c = cells.c0; c < cells.c1; ++c) paint(row[c], c * kCellWidth, r * kCellHeight);
    }
  };
  if (clip.empty()) {
    walk(target);
    return;
  }
  for (const RECT& piece : clip) walk(Meet(target, CellsOf(piece)));
}

void CellSurface::Fill(const RECT& rect, COLORREF color, const Region& clip) {
  const Cell blank{0x20, color, color};
  ForCells(rect, clip, [&](Cell& cell, int, int) { cell = blank; });
}

void CellSurface::Text(int x, int y, const uint8_t* bytes, int count, FontKind font, COLORREF text,
                       COLORREF bk, bool opaque, const Region& clip) {
  (void)font;  // every font puts one glyph in one cell here
  if (bytes == nullptr || count <= 0) return;
  const int row = CellOf(y, kCellHeight);
  if (row < 0 || row >= rows_) return;
  const int first = CellOf(x, kCellWidth);
  const int64_t end = static_cast<int64_t>(first) + count;
  const Cells line{std::max(first, 0), static_cast<int>(std::min<int64_t>(end, columns_)), row,
                   row + 1};
  if (line.Empty()) return;
  Cell* cells = &cells_[Index(0, row)];
  const auto write = [&](const Cells& span) {
    if (span.Empty()) return;
    const uint8_t* from = bytes + (span.c0 - first);
    if (opaque) {
      for (int c = span.c0; c < span.c1; ++c) cells[c] = Cell{*from++, text, bk};
    } else {
      for (int c = span.c0; c < span.c1; ++c) {
        cells[c].glyph = *from++;
        cells[c].text = text;
      }
    }
  };
  if (clip.empty()) {
    write(line);
    return;
  }
  for (const RECT& piece : clip) write(Meet(line, CellsOf(piece)));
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
  // A cell of the area takes the cell (dc, dr) before it when that one is in the area too.
  const Cells inArea = Meet(CellsOf(area), Cells{0, columns_, 0, rows_});
  if (inArea.Empty()) return;
  const int64_t sc0 = static_cast<int64_t>(inArea.c0) + dc,
                sc1 = static_cast<int64_t>(inArea.c1) + dc;
  const int64_t sr0 = static_cast<int64_t>(inArea.r0) + dr,
                sr1 = static_cast<int64_t>(inArea.r1) + dr;
  const int c0 = static_cast<int>(std::max<int64_t>(inArea.c0, sc0));
  const int c1 = static_cast<int>(std::min<int64_t>(inArea.c1, sc1));
  const int r0 = static_cast<int>(std::max<int64_t>(inArea.r0, sr0));
  const int r1 = static_cast<int>(std::min<int64_t>(inArea.r1, sr1));
  if (c1 <= c0 || r1 <= r0) return;
  const size_t bytes = static_cast<size_t>(c1 - c0) * sizeof(Cell);
  // Rows move in the order that reads each source row before it is overwritten.
  const auto move = [&](int r) {
    std::memmove(&cells_[Index(c0, r)], &cells_[Index(c0 - dc, r - dr)], bytes);
  };
  if (dr > 0) {
    for (int r = r1 - 1; r >= r0; --r) move(r);
  } else {
    for (int r = r0; r < r1; ++r) move(r);
  }
}

}  // namespace platform::headless
