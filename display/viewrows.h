// What the text view and the hex view share about their rows: which colours a line gets, the
// first row a paint has to draw, and the set-up of a document's first paint.
#pragma once

#include <cstdint>

#include "display/display.h"
#include "fileaccess/filewindow.h"
#include "platform/api.h"
#include "shell/viewer.h"

namespace display_rows {

// The found line (while it is to be highlighted) and the lines of the marked block are drawn in
// the inverse colours.
inline bool Highlighted(int32_t line) {
  if (viewer.search.highlightFound == 1 && line == viewer.search.foundLine) return true;
  const MarkState& mark = viewer.mark;
  return mark.markFirst != kNoLine && mark.markLast != kNoLine && mark.markFirst <= line &&
         line < mark.markLast;
}

inline void SetLineColors(HDC dc, bool highlighted) {
  const ColorSettings& colors = viewer.colors;
  SetTextColor(dc, highlighted ? colors.highlightText : colors.textColor);
  SetBkColor(dc, highlighted ? colors.highlightBackground : colors.backgroundColor);
}

// After a one-line move down the pixels above the uncovered strip are already right, so the
// paint starts at the row the update rectangle's top falls in.
inline int FirstRowToPaint(const PAINTSTRUCT& paint) {
  const ViewState& view = viewer.view;
  if (view.lineScrollPending == 1 && view.lineScrollUp == 0 && view.lineHeight > 0 &&
      paint.rcPaint.top > 0) {
    return paint.rcPaint.top / view.lineHeight;
  }
  return 0;
}

// The top line a search hands over: kept when the found line is already on the page below its
// first line, never so low that the page would run past the document's end.
inline int32_t TopForFoundLine(int32_t targetLine) {
  ViewState& view = viewer.view;
  int32_t top = targetLine;
  if (view.topLine < viewer.search.foundLine && viewer.search.foundLine < view.bottomLine) {
    top = view.topLine;
  }
  viewer.search.highlightFound = 1;
  const int32_t lowest = static_cast<int32_t>(viewer.document.lineCount) - view.pageLines;
  if (top > lowest) top = lowest;
  if (top < 0) top = 0;
  return top;
}

// A top line the document has (0 for an empty one).
inline int32_t ClampTop(int32_t top) {
  const int32_t last = static_cast<int32_t>(viewer.document.lineCount) - 1;
  if (top > last) top = last;
  if (top < 0) top = 0;
  return top;
}

// The found line was drawn inverse by a paint and its pixels may still be on screen. It is
// inverse for one paint only, so a scroll must not move those pixels: it repaints everything.
inline bool foundLineOnScreen = false;

// A paint could not draw its rows: what is on screen is not what the top line says, so the next
// paint draws the whole client area and no scroll moves the pixels before it has.
inline bool paintFailed = false;

// Called by a paint before BeginPaint: after a failed paint it covers the whole client area.
inline void RepaintAllAfterFailure(HWND window) {
  if (paintFailed) InvalidateRect(window, nullptr, TRUE);
}

// Called by a paint before it draws: a paint of the whole client area leaves no old pixels.
inline void NoteUpdateRect(HWND window, const PAINTSTRUCT& paint) {
  RECT client;
  GetClientRect(window, &client);
  if (paint.rcPaint.top <= client.top && paint.rcPaint.left <= client.left &&
      paint.rcPaint.bottom >= client.bottom && paint.rcPaint.right >= client.right) {
    foundLineOnScreen = false;
  }
}

// True when the window's data reaches the end of the file.
inline bool WindowHoldsFileEnd() {
  const uint64_t held =
      fileWindow.bufferFileOffset + static_cast<uint64_t>(fileWindow.dataEnd - fileWindow.buffer);
  return static_cast<int64_t>(held) >= viewer.document.fileSize;
}

// The font metrics of the display font, taken at the first paint of a document.
inline void MeasureFont(HDC dc) {
  TEXTMETRIC metrics;
  GetTextMetrics(dc, &metrics);
  ViewState& view = viewer.view;
  view.lineHeight = static_cast<int16_t>(metrics.tmHeight + metrics.tmExternalLeading);
  view.fontHeight = static_cast<int16_t>(metrics.tmHeight);
  view.charWidth = static_cast<int16_t>(metrics.tmAveCharWidth);
}

}  // namespace display_rows

// Scrolling's part of the first paint: the client height, if the last size message came before
// any font was measured, is rounded now (scroll.cpp).
void RoundPendingClientHeight(HWND window);

namespace display_rows {

// A document's first paint, with the display font selected: the widest row, the font, the
// scroll ranges and the class background all follow the document from here on.
inline void SetUpFirstPaint(HWND window, HDC dc, int64_t maxLineWidth) {
  ViewState& view = viewer.view;
  view.maxLineWidth = maxLineWidth;
  MeasureFont(dc);
  RoundPendingClientHeight(window);
  view.lineLimit = viewer.document.lineCount;
  UpdateScrollRanges(window);
  ApplyBackgroundBrush(dc);
}

}  // namespace display_rows
