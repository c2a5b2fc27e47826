// Scrolling: the vertical and horizontal scroll messages, the scroll ranges with pageLines, and
// the client size. Scrolling never draws text: it sets the top line for the next paint, moves
// the pixels already on screen when that is safe, and has the paint run at once.
#include <algorithm>

#include "display/counting.h"
#include "display/display.h"
#include "display/viewlines.h"
#include "display/viewrows.h"
#include "display/wraprows.h"
#include "fileaccess/document.h"
#include "fileaccess/filewindow.h"
#include "state/hexrows.h"

namespace {

constexpr int kRowBytes = kHexRowBytes;

// Thumb positions reach the window procedure in 16 bits: a range of more columns maps onto
// this many positions.
constexpr int64_t kColumnBarRange = 32767;

int64_t DataLength(const Document& doc) {
  return doc.window.dataEnd - doc.window.buffer;
}

int64_t TopPosition(Document& doc, View& view) {
  return view.topAddress - doc.window.buffer;
}

// Moves topAddress to a distance from the buffer's start, held inside the window's data.
void SetTopPosition(Document& doc, View& view, int64_t position) {
  if (doc.window.buffer == nullptr) return;
  if (position > DataLength(doc)) position = DataLength(doc);
  if (position < 0) position = 0;
  view.topAddress = doc.window.buffer + position;
}

// Up to whole font heights, so the row the bottom edge cuts is painted too; a height that is
// already a multiple has no such row and stays as it is.
int16_t RoundedClientHeight(const View& view, int height) {
  const int16_t font = view.fontHeight;
  return static_cast<int16_t>((height + font - 1) / font * font);
}

int32_t RowsInClient(const View& view) {
  const int32_t rows = view.lineHeight > 0 ? view.clientHeight / view.lineHeight : 0;
  return rows > 1 ? rows : 1;
}

// Page down in hex display: the row 16 × pageLines bytes on. At the file's end the move stops
// at the row holding the last 16 bytes; in the middle of the file it goes on past the window,
// which the paint then moves.
LineNumber HexPageDownTarget(Document& doc, View& view) {
  const int64_t position = TopPosition(doc, view) + int64_t{kRowBytes} * view.pageLines;
  if (doc.window.buffer == nullptr || DataLength(doc) == 0) return view.paintedTopLine;
  if (display_rows::WindowHoldsFileEnd(doc) || position + kRowBytes <= DataLength(doc)) {
    SetTopPosition(doc, view, position > DataLength(doc) ? DataLength(doc) - kRowBytes : position);
    return LineAtAddress(doc, view.topAddress);
  }
  SetTopPosition(doc, view, DataLength(doc) - kRowBytes);
  if (doc.window.rowScheme == RowScheme::hexRows) return view.paintedTopLine + view.pageLines;
  const LineNumber line = LineAtAddress(doc, view.topAddress);
  return line > view.paintedTopLine ? line : view.paintedTopLine + 1;
}

// The columns the lines' cells have: the client area's, less the line number column.
int64_t ClientColumns(const View& view) {
  const int64_t all = view.charWidth > 0 ? view.clientWidth / view.charWidth : 0;
  return std::max<int64_t>(all - view.numberColumns, 0);
}

int BarPosition(const View& view, int64_t column) {
  const int64_t last = view.maxFirstColumn;
  if (last <= kColumnBarRange) return static_cast<int>(column);
  const long double share = static_cast<long double>(column) / static_cast<long double>(last);
  return static_cast<int>(share * kColumnBarRange);
}

// The first column whose thumb position is position: ColumnAtBar then BarPosition is the
// position again.
int64_t ColumnAtBar(const View& view, int position) {
  const int64_t last = view.maxFirstColumn;
  if (last <= kColumnBarRange || position <= 0) return position < 0 ? 0 : position;
  if (position >= kColumnBarRange) return last;
  // position * last / kColumnBarRange, rounded up, without overflow.
  const int64_t whole = last / kColumnBarRange;
  const int64_t part = last % kColumnBarRange;
  return position * whole + (position * part + kColumnBarRange - 1) / kColumnBarRange;
}

// The horizontal range from maxLineWidth, the position held inside it.
void SetColumnRange(HWND window, View& view) {
  view.maxFirstColumn = view.maxLineWidth - ClientColumns(view);
  // Wrapped rows show every cell of a line: nothing lies to the side.
  const bool wrapping = view.wrapLines == 1 && view.hexDisplay == 0 && !IsFiltered(view);
  if (view.maxFirstColumn < 0 || wrapping) {
    view.maxFirstColumn = 0;
  }
  if (view.firstColumn > view.maxFirstColumn) view.firstColumn = view.maxFirstColumn;
  SetScrollRange(window, SB_HORZ, 0,
                 static_cast<int>(std::min(view.maxFirstColumn, kColumnBarRange)), FALSE);
  SetScrollPos(window, SB_HORZ, BarPosition(view, view.firstColumn), TRUE);
  // Hidden while rows wrap; shown again only by the view that hid it.
  const bool hide = wrapping;
  if (hide != view.wrap.columnBarHidden) {
    view.wrap.columnBarHidden = hide;
    ShowScrollBar(window, SB_HORZ, hide ? FALSE : TRUE);
  }
}

// Products of a line and a thumb position need more than 64 bits.
__extension__ typedef __int128 Wide;

// The thumb's range: the last line while it fits the platform's 32-bit range, else this much.
constexpr int64_t kThumbRange = INT32_MAX;

int64_t LastLine(const Document& doc, const View& view) {
  return ViewLineCount(doc, view).get() - 1;
}

bool ThumbIsExact(const Document& doc, const View& view) {
  return LastLine(doc, view) <= kThumbRange;
}

// The line a thumb position stands for: the inverse of ThumbPosition.
LineNumber LineOfThumb(const Document& doc, const View& view, int64_t position) {
  if (ThumbIsExact(doc, view)) return LineNumber(position);
  const auto line = static_cast<Wide>(position) * LastLine(doc, view) / kThumbRange;
  return LineNumber(static_cast<int64_t>(line));
}

// The thumb position of a thumb action: the message holds its low 16 bits, the bar the rest.
int64_t ThumbActionPosition(HWND window, uint16_t position) {
  const int whole = GetScrollTrackPos(window, SB_VERT);
  return (whole & 0xFFFF) == position ? whole : position;
}

}  // namespace

void ShowColumns(HWND window, View& view, int64_t from, int64_t to) {
  const int64_t columns = ClientColumns(view);
  if (columns <= 0) return;
  WidenColumns(window, view, to + 1);
  // Cell c shows at cell c + 1 - firstColumn of the client area (the first is a margin).
  const int64_t left = view.firstColumn - 1;
  if (from >= left && to <= left + columns) return;
  const int64_t margin = std::min<int64_t>(8, columns / 4);
  int64_t first = from + 1 - margin;
  first = std::clamp<int64_t>(first, 0, view.maxFirstColumn);
  if (first == view.firstColumn) return;
  view.firstColumn = first;
  SetScrollPos(window, SB_HORZ, BarPosition(view, view.firstColumn), TRUE);
  InvalidateRect(window, nullptr, TRUE);
}

void SetNumberColumns(HWND window, View& view, int16_t columns) {
  if (columns == view.numberColumns) return;
  view.numberColumns = columns;
  SetColumnRange(window, view);
}

void WidenColumns(HWND window, View& view, int64_t width) {
  if (width <= view.maxLineWidth) return;
  view.maxLineWidth = width;
  SetColumnRange(window, view);
}

int32_t ThumbPosition(const Document& doc, const View& view, LineNumber line) {
  const int64_t last = LastLine(doc, view);
  const int64_t at = std::clamp<int64_t>(line.get(), 0, std::max<int64_t>(last, 0));
  if (last <= kThumbRange) return static_cast<int32_t>(at);
  return static_cast<int32_t>(static_cast<Wide>(at) * kThumbRange / last);
}

void RoundPendingClientHeight(HWND window, View& view) {
  if (!view.clientHeightPending || view.fontHeight <= 0) return;
  RECT client;
  GetClientRect(window, &client);
  if (client.bottom <= 0) return;
  view.clientHeight = RoundedClientHeight(view, client.bottom);
  view.clientHeightPending = false;
}

void UpdateScrollRanges(HWND window, Document& doc, View& view) {
  const LineNumber lineCount = ViewLineCount(doc, view);
  view.maxVScrollPos = lineCount > LineNumber(0) ? ThumbPosition(doc, view, lineCount - 1) : -1;
  if (view.vScrollPos > view.maxVScrollPos) view.vScrollPos = view.maxVScrollPos;

  SetScrollRange(window, SB_VERT, 0, view.maxVScrollPos, FALSE);
  SetScrollPos(window, SB_VERT, view.vScrollPos, TRUE);
  SetColumnRange(window, view);

  const int32_t rows = view.lineHeight > 0 ? view.clientHeight / view.lineHeight : 0;
  view.pageLines = static_cast<uint16_t>(std::min<int64_t>(rows, lineCount.get()));
}

void ResizeView(HWND window, Document& doc, View& view, uint16_t width, uint16_t height) {
  if (width == 0 && height == 0) return;  // minimised: keep the last size
  view.clientWidth = static_cast<int16_t>(width);
  if (view.fontHeight > 0) {
    view.clientHeight = RoundedClientHeight(view, height);
    view.clientHeightPending = false;
  } else {
    view.clientHeight = static_cast<int16_t>(height);
    view.clientHeightPending = true;
  }
  UpdateScrollRanges(window, doc, view);
  DefWindowProc(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
}

void ScrollVertical(HWND window, Document& doc, View& view, WPARAM code, uint16_t position) {
  const bool wrapped = WrapsRows(doc, view);
  if (wrapped && ScrollWrappedRows(window, doc, view, code)) return;
  const bool hex = view.hexDisplay == 1;
  uint8_t* const paintedTopAddress = view.topAddress;
  // Where the thumb stands and its end, in lines: past the 32-bit range the thumb only
  // follows the top line.
  const bool exact = ThumbIsExact(doc, view);
  const LineNumber at = exact ? LineNumber(view.vScrollPos) : view.paintedTopLine;
  const LineNumber end = exact ? LineNumber(view.maxVScrollPos) : LineNumber(LastLine(doc, view));
  int64_t d = 0;
  bool towardEnd = false;

  switch (code) {
    case SB_LINEUP:
      if (at <= LineNumber(0)) break;
      d = -1;
      if (hex) SetTopPosition(doc, view, TopPosition(doc, view) - kRowBytes);
      view.targetTopLine = view.paintedTopLine - 1;
      view.lineScrollUp = 1;
      doc.window.scrollDirection = 0;
      break;
    case SB_LINEDOWN:
      if (at >= end) break;
      if (view.mark.marking == 1) {
        // Keyboard marking: Down grows the block instead of moving the view.
        ++view.mark.markLast;
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
        break;
      }
      if (hex) {
        if (TopPosition(doc, view) + kRowBytes > DataLength(doc)) break;
        SetTopPosition(doc, view, TopPosition(doc, view) + kRowBytes);
      }
      d = 1;
      view.targetTopLine = view.paintedTopLine + 1;
      view.lineScrollUp = 0;
      doc.window.scrollDirection = 1;
      towardEnd = true;
      break;
    case SB_PAGEUP:
      d = -RowsInClient(view);
      if (hex && at > LineNumber(0)) {
        SetTopPosition(doc, view,
                       TopPosition(doc, view) - int64_t{kRowBytes} * (view.pageLines - 1));
      }
      view.targetTopLine = view.paintedTopLine - (view.pageLines - 1);
      doc.window.scrollDirection = 0;
      break;
    case SB_PAGEDOWN:
      d = RowsInClient(view);
      view.targetTopLine =
          hex ? HexPageDownTarget(doc, view) : view.paintedTopLine + (view.pageLines - 1);
      doc.window.scrollDirection = 1;
      towardEnd = true;
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      view.targetTopLine = LineOfThumb(doc, view, ThumbActionPosition(window, position));
      d = view.targetTopLine - at;
      break;
    case SB_TOP:
      d = -at.get();
      if (hex) SetTopPosition(doc, view, 0);
      view.targetTopLine = LineNumber(0);
      break;
    case SB_BOTTOM:
      d = end - at;
      view.targetTopLine = view.lineLimit - 1;
      break;
    default:
      break;
  }

  view.lineScrollPending = (code == SB_LINEUP || code == SB_LINEDOWN) ? 1 : 0;

  // Never past the document's last line, and a move toward the end never moves up.
  const LineNumber lastTop = view.lineLimit > LineNumber(0) ? view.lineLimit - 1 : LineNumber(0);
  if (view.targetTopLine > lastTop) view.targetTopLine = lastTop;
  if (view.targetTopLine < LineNumber(0)) view.targetTopLine = LineNumber(0);
  if (towardEnd && view.targetTopLine < view.paintedTopLine) {
    view.targetTopLine = view.paintedTopLine;
  }

  if (d > end - at) d = end - at;
  if (d < -at.get()) d = -at.get();

  // The pixels move by the top line's real change, which differs from d for pages and at the
  // ends; a move that changes nothing leaves nothing pending for a later repaint.
  const int64_t moved = view.targetTopLine - view.paintedTopLine;
  // A move that Esc stopped while a compressed file was read forward to it stays undone.
  if (d == 0 || moved == 0 || !ReachLine(window, doc, view.targetTopLine)) {
    view.targetTopLine = view.paintedTopLine;
    view.topAddress = paintedTopAddress;
    return;
  }
  view.targetTopRow = 0;  // a thumb move puts its line's first row on top
  // A text document's hex rows start at its lines, so they do not move by whole rows.
  const bool rowsFollowLines = !(hex && doc.window.rowScheme == RowScheme::lines);
  if (!rowsFollowLines || wrapped || view.foundLineOnScreen || view.paintFailed ||
      moved > view.maxScrollLines || moved < -view.maxScrollLines) {
    InvalidateRect(window, nullptr, TRUE);
  } else {
    ScrollWindow(window, 0, static_cast<int>(-moved * view.lineHeight), nullptr, nullptr);
  }
  view.vScrollPos = ThumbPosition(doc, view, view.targetTopLine);
  SetScrollPos(window, SB_VERT, view.vScrollPos, TRUE);
  UpdateWindow(window);
}

namespace {
void MoveColumns(HWND window, const Document& doc, View& view, int64_t a);
}  // namespace

void ScrollToLineEdge(HWND window, Document& doc, View& view, bool toEnd) {
  const int64_t column = toEnd ? PageWidestLine(view) - ClientColumns(view) : 0;
  MoveColumns(window, doc, view, std::max<int64_t>(column, 0) - view.firstColumn);
}

void ScrollHorizontal(HWND window, Document& doc, View& view, WPARAM code, uint16_t position) {
  int64_t a = 0;
  switch (code) {
    case SB_LINEUP:
      a = -1;
      break;
    case SB_LINEDOWN:
      a = 1;
      break;
    case SB_PAGEUP:
      a = -8;
      break;
    case SB_PAGEDOWN:
      a = 8;
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      a = ColumnAtBar(view, position) - view.firstColumn;
      break;
    default:
      break;
  }
  MoveColumns(window, doc, view, a);
}

namespace {

void MoveColumns(HWND window, const Document& doc, View& view, int64_t a) {
  if (a > view.maxFirstColumn - view.firstColumn) a = view.maxFirstColumn - view.firstColumn;
  if (a < -view.firstColumn) a = -view.firstColumn;
  if (a == 0) return;
  view.firstColumn += a;
  // A move of a whole window or more leaves no pixels to keep.
  // The line number column stays where it is: nothing is moved under it.
  if (view.foundLineOnScreen || view.paintFailed || view.numberColumns > 0 ||
      a > ClientColumns(view) || -a > ClientColumns(view)) {
    InvalidateRect(window, nullptr, TRUE);
  } else {
    ScrollWindow(window, static_cast<int>(-a * view.charWidth), 0, nullptr, nullptr);
    if (doc.characterSet == CharacterSet::utf8 && view.hexDisplay != 1) {
      // A wide character cut by the left edge shows as a blank, and one moved out of that
      // column shows whole: the kept pixels of the first column after the strip go too.
      RECT seam;
      GetClientRect(window, &seam);
      seam.left = 0;
      seam.right = static_cast<int>((a > 0 ? 1 : 1 - a) * view.charWidth);
      InvalidateRect(window, &seam, FALSE);
    }
  }
  SetScrollPos(window, SB_HORZ, BarPosition(view, view.firstColumn), TRUE);
  UpdateWindow(window);
}

}  // namespace
