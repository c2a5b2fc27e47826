#include "display/viewrows.h"

#include <cstdint>

#include "display/display.h"
#include "fileaccess/filewindow.h"
#include "platform/api.h"
#include "state/background.h"
#include "state/viewer.h"

namespace display_rows {

// The found line (while it is to be highlighted) and the lines of the marked block are drawn in
// the inverse colours.
bool Highlighted(LineNumber line) {
  if (viewer.search.highlightFound == 1 && line == viewer.search.foundLine) return true;
  const MarkState& mark = viewer.mark;
  return mark.markFirst != kNoLine && mark.markLast != kNoLine && mark.markFirst <= line &&
         line < mark.markLast;
}

void SetLineColors(HDC dc, bool highlighted) {
  const ColorSettings& colors = viewer.colors;
  SetTextColor(dc, highlighted ? colors.highlightText : colors.textColor);
  SetBkColor(dc, highlighted ? colors.highlightBackground : colors.backgroundColor);
}

// After a one-line move down the pixels above the uncovered strip are already right, so the
// paint starts at the row the update rectangle's top falls in.
int FirstRowToPaint(const PAINTSTRUCT& paint) {
  const ViewState& view = viewer.view;
  if (view.lineScrollPending == 1 && view.lineScrollUp == 0 && view.lineHeight > 0 &&
      paint.rcPaint.top > 0) {
    return paint.rcPaint.top / view.lineHeight;
  }
  return 0;
}

// The top line a search hands over: kept when the found line is already on the page below its
// first line, never so low that the page would run past the document's end.
LineNumber TopForFoundLine(LineNumber targetLine) {
  ViewState& view = viewer.view;
  LineNumber top = targetLine;
  if (view.topLine < viewer.search.foundLine && viewer.search.foundLine < view.bottomLine) {
    top = view.topLine;
  }
  viewer.search.highlightFound = 1;
  const LineNumber lowest = viewer.document.lineCount - view.pageLines;
  if (top > lowest) top = lowest;
  if (top < LineNumber(0)) top = LineNumber(0);
  return top;
}

// A top line the document has (0 for an empty one).
LineNumber ClampTop(LineNumber top) {
  const LineNumber last = viewer.document.lineCount - 1;
  if (top > last) top = last;
  if (top < LineNumber(0)) top = LineNumber(0);
  return top;
}

namespace {
bool foundLineOnScreen = false;
bool paintFailed = false;
}  // namespace

void NoteFoundLineDrawn() {
  foundLineOnScreen = true;
}

bool FoundLineOnScreen() {
  return foundLineOnScreen;
}

void SetPaintFailed(bool failed) {
  paintFailed = failed;
}

bool PaintFailed() {
  return paintFailed;
}

void RepaintAllAfterFailure(HWND window) {
  if (paintFailed) InvalidateRect(window, nullptr, TRUE);
}

// Called by a paint before it draws: a paint of the whole client area leaves no old pixels.
void NoteUpdateRect(HWND window, const PAINTSTRUCT& paint) {
  RECT client;
  GetClientRect(window, &client);
  if (paint.rcPaint.top <= client.top && paint.rcPaint.left <= client.left &&
      paint.rcPaint.bottom >= client.bottom && paint.rcPaint.right >= client.right) {
    foundLineOnScreen = false;
  }
}

// True when the window's data reaches the end of the file.
bool WindowHoldsFileEnd() {
  const uint64_t held =
      fileWindow.bufferFileOffset + static_cast<uint64_t>(fileWindow.dataEnd - fileWindow.buffer);
  return held >= fileWindow.documentSize;
}

namespace {

// The font metrics of the display font, taken at the first paint of a document.
void MeasureFont(HDC dc) {
  TEXTMETRIC metrics;
  GetTextMetrics(dc, &metrics);
  ViewState& view = viewer.view;
  view.lineHeight = static_cast<int16_t>(metrics.tmHeight + metrics.tmExternalLeading);
  view.fontHeight = static_cast<int16_t>(metrics.tmHeight);
  view.charWidth = static_cast<int16_t>(metrics.tmAveCharWidth);
}

}  // namespace

void SetUpFirstPaint(HWND window, HDC dc, int64_t maxLineWidth) {
  ViewState& view = viewer.view;
  view.maxLineWidth = maxLineWidth;
  MeasureFont(dc);
  RoundPendingClientHeight(window);
  view.lineLimit = viewer.document.lineCount;
  UpdateScrollRanges(window);
  ApplyBackgroundBrush(dc);
}

}  // namespace display_rows
