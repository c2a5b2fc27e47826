// Scrolling through wrapped rows: Up and Down move one screen row, Page Up and Page Down a
// page of rows, Home and End to the first and to the last row. The thumb still maps lines
// (scroll.cpp): it puts a line's first row on top.
#include <algorithm>

#include "display/display.h"
#include "display/wraprows.h"
#include "fileaccess/document.h"
#include "fileaccess/filewindow.h"

namespace {

struct RowPlace {
  LineNumber line;
  int64_t row = 0;
};

LineNumber LastLine(const View& view) {
  return view.lineLimit > LineNumber(0) ? view.lineLimit - 1 : LineNumber(0);
}

int64_t RowsOf(Document& doc, View& view, LineNumber line) {
  return WrapRowCount(doc, view, WrapLineAt(doc, view, line));
}

// n rows further on, stopping at the last line's last row.
RowPlace Forward(Document& doc, View& view, RowPlace at, int64_t n) {
  const LineNumber last = LastLine(view);
  while (n > 0) {
    const WrapLine line = WrapLineAt(doc, view, at.line);
    WrapRow there;
    if (WrapRowStart(doc, view, line, at.row + n, &there)) {
      at.row = there.row;
      return at;
    }
    const int64_t rows = WrapRowCount(doc, view, line);
    if (at.line >= last) {
      at.row = rows - 1;
      return at;
    }
    n -= rows - at.row;  // the steps to the next line's first row
    ++at.line;
    at.row = 0;
  }
  return at;
}

// n rows back, stopping at the first row.
RowPlace Back(Document& doc, View& view, RowPlace at, int64_t n) {
  while (n > 0) {
    if (at.row >= n) {
      at.row -= n;
      return at;
    }
    if (at.line <= LineNumber(0)) {
      at.row = 0;
      return at;
    }
    n -= at.row + 1;  // the steps to the line before's last row
    --at.line;
    at.row = RowsOf(doc, view, at.line) - 1;
  }
  return at;
}

int64_t RowsInClient(const View& view) {
  const int64_t rows = view.lineHeight > 0 ? view.clientHeight / view.lineHeight : 0;
  return std::max<int64_t>(rows, 1);
}

}  // namespace

bool ScrollWrappedRows(HWND window, Document& doc, View& view, WPARAM code) {
  const RowPlace painted{view.paintedTopLine, view.paintedTopRow};
  const int64_t page = std::max<int64_t>(RowsInClient(view) - 1, 1);
  RowPlace to = painted;
  int64_t pixelRows = 0;  // rows the pixels on screen can move by
  switch (code) {
    case SB_LINEDOWN:
      if (view.mark.marking == 1) return false;  // keyboard marking grows the block
      to = Forward(doc, view, painted, 1);
      pixelRows = 1;
      view.lineScrollUp = 0;
      doc.window.scrollDirection = 1;
      break;
    case SB_LINEUP:
      to = Back(doc, view, painted, 1);
      pixelRows = -1;
      view.lineScrollUp = 1;
      doc.window.scrollDirection = 0;
      break;
    case SB_PAGEDOWN:
      to = Forward(doc, view, painted, page);
      doc.window.scrollDirection = 1;
      break;
    case SB_PAGEUP:
      to = Back(doc, view, painted, page);
      doc.window.scrollDirection = 0;
      break;
    case SB_TOP:
      to = RowPlace{LineNumber(0), 0};
      break;
    case SB_BOTTOM:
      to = RowPlace{LastLine(view), 0};
      if (doc.lineCount > LineNumber(0)) to.row = RowsOf(doc, view, to.line) - 1;
      break;
    default:
      return false;
  }
  view.lineScrollPending = (code == SB_LINEUP || code == SB_LINEDOWN) ? 1 : 0;
  if (to.line == painted.line && to.row == painted.row) {
    view.targetTopLine = painted.line;
    view.targetTopRow = painted.row;
    return true;
  }
  view.targetTopLine = to.line;
  view.targetTopRow = to.row;
  if (pixelRows != 0 && !view.foundLineOnScreen && !view.paintFailed) {
    ScrollWindow(window, 0, static_cast<int>(-pixelRows * view.lineHeight), nullptr, nullptr);
  } else {
    InvalidateRect(window, nullptr, TRUE);
  }
  view.vScrollPos = ThumbPosition(doc, view, view.targetTopLine);
  SetScrollPos(window, SB_VERT, view.vScrollPos, TRUE);
  UpdateWindow(window);
  return true;
}

void PlaceWrappedEnd(Document& doc, View& view, LineNumber oldTop, int64_t oldRow) {
  if (doc.lineCount <= LineNumber(0)) return;
  const LineNumber last = doc.lineCount - 1;
  const RowPlace end{last, RowsOf(doc, view, last) - 1};
  RowPlace to = Back(doc, view, end, RowsInClient(view) - 1);
  // Never up from where the page stood.
  if (to.line < oldTop || (to.line == oldTop && to.row < oldRow)) to = RowPlace{oldTop, oldRow};
  view.targetTopLine = to.line;
  view.targetTopRow = to.row;
}
