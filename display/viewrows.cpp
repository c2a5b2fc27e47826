#include "display/viewrows.h"

#include <cstdint>

#include "display/background.h"
#include "display/display.h"
#include "display/viewlines.h"
#include "fileaccess/document.h"
#include "fileaccess/filewindow.h"
#include "platform/api.h"

namespace display_rows {

// The found line (while it is to be highlighted) and the lines of the marked block are drawn in
// the inverse colours.
bool Highlighted(const View& view, LineNumber line) {
  if (view.highlightFound == 1 && line == view.foundLine) return true;
  const MarkState& mark = view.mark;
  return mark.markFirst != kNoLine && mark.markLast != kNoLine && mark.markFirst <= line &&
         line < mark.markLast;
}

void SetLineColors(HDC dc, const View& view, bool highlighted) {
  const ColorSettings& colors = view.colors;
  SetTextColor(dc, highlighted ? colors.highlightText : colors.textColor);
  SetBkColor(dc, highlighted ? colors.highlightBackground : colors.backgroundColor);
}

// After a one-line move down the pixels above the uncovered strip are already right, so the
// paint starts at the row the update rectangle's top falls in.
int FirstRowToPaint(const View& view, const PAINTSTRUCT& paint) {
  if (view.lineScrollPending == 1 && view.lineScrollUp == 0 && view.lineHeight > 0 &&
      paint.rcPaint.top > 0) {
    return paint.rcPaint.top / view.lineHeight;
  }
  return 0;
}

// The top line a search hands over: kept when the found line is already on the page below its
// first line, never so low that the page would run past the document's end.
LineNumber TopForFoundLine(const Document& doc, View& view, LineNumber targetLine) {
  LineNumber top = targetLine;
  if (view.topLine < view.foundLine && view.foundLine < view.bottomLine) {
    top = view.topLine;
  }
  view.highlightFound = 1;
  const LineNumber lowest = ViewLineCount(doc, view) - view.pageLines;
  if (top > lowest) top = lowest;
  if (top < LineNumber(0)) top = LineNumber(0);
  return top;
}

// A top line the document has (0 for an empty one).
LineNumber ClampTop(const Document& doc, const View& view, LineNumber top) {
  const LineNumber last = ViewLineCount(doc, view) - 1;
  if (top > last) top = last;
  if (top < LineNumber(0)) top = LineNumber(0);
  return top;
}

void RepaintAllAfterFailure(HWND window, View& view) {
  if (view.paintFailed) InvalidateRect(window, nullptr, TRUE);
}

// Called by a paint before it draws: a paint of the whole client area leaves no old pixels.
void NoteUpdateRect(HWND window, View& view, const PAINTSTRUCT& paint) {
  RECT client;
  GetClientRect(window, &client);
  if (paint.rcPaint.top <= client.top && paint.rcPaint.left <= client.left &&
      paint.rcPaint.bottom >= client.bottom && paint.rcPaint.right >= client.right) {
    view.foundLineOnScreen = false;
  }
}

// True when the window's data reaches the end of the file.
bool WindowHoldsFileEnd(const Document& doc) {
  const uint64_t held =
      doc.window.bufferFileOffset + static_cast<uint64_t>(doc.window.dataEnd - doc.window.buffer);
  return held >= doc.window.documentSize;
}

namespace {

// The font metrics of the display font, taken at the first paint of a document.
void MeasureFont(HDC dc, View& view) {
  TEXTMETRIC metrics;
  GetTextMetrics(dc, &metrics);
  view.lineHeight = static_cast<int16_t>(metrics.tmHeight + metrics.tmExternalLeading);
  view.fontHeight = static_cast<int16_t>(metrics.tmHeight);
  view.charWidth = static_cast<int16_t>(metrics.tmAveCharWidth);
}

}  // namespace

void RemeasureFontIn(HWND window, Document& doc, View& view) {
  HDC dc = GetDC(window);
  if (dc == nullptr) return;
  SelectObject(dc, GetStockObject(OEM_FIXED_FONT));
  MeasureFont(dc, view);
  ReleaseDC(window, dc);
  RECT client;
  GetClientRect(window, &client);
  ResizeView(window, doc, view, static_cast<uint16_t>(client.right),
             static_cast<uint16_t>(client.bottom));
  InvalidateRect(window, nullptr, TRUE);
}

void SetUpFirstPaint(HWND window, Document& doc, View& view, HDC dc, int64_t maxLineWidth) {
  view.maxLineWidth = maxLineWidth;
  MeasureFont(dc, view);
  RoundPendingClientHeight(window, view);
  view.lineLimit = ViewLineCount(doc, view);
  UpdateScrollRanges(window, doc, view);
  ApplyBackgroundBrush(window, dc, view.colors.backgroundColor);
}

}  // namespace display_rows

void RemeasureFont(HWND window, Document& doc, View& view) {
  display_rows::RemeasureFontIn(window, doc, view);
}
