// What the text view and the hex view share about their rows: which colours a line gets, the
// first row a paint has to draw, and the set-up of a document's first paint (viewrows.cpp).
#pragma once

#include <cstdint>

#include "platform/api.h"
#include "state/linetypes.h"

struct Document;
struct View;

namespace display_rows {

// The match found and the other matches on the page, in colours of their own.
inline constexpr COLORREF kMatchText = 0x00000000;
inline constexpr COLORREF kFoundMatchBack = 0x0000C0FF;  // orange
inline constexpr COLORREF kOtherMatchBack = 0x0080FFFF;  // pale yellow

// The found line (while it is to be highlighted) and the lines of the marked block are drawn in
// the inverse colours.
bool Highlighted(const View& view, LineNumber line);
void SetLineColors(HDC dc, const View& view, bool highlighted);

// After a one-line move down the pixels above the uncovered strip are already right, so the
// paint starts at the row the update rectangle's top falls in.
int FirstRowToPaint(const View& view, const PAINTSTRUCT& paint);

// The top line a search hands over: kept when the found line is already on the page below its
// first line, never so low that the page would run past the document's end.
LineNumber TopForFoundLine(const Document& doc, View& view, LineNumber targetLine);

// A top line the document has (0 for an empty one).
LineNumber ClampTop(const Document& doc, const View& view, LineNumber top);

// Called by a paint before BeginPaint: after a failed paint it covers the whole client area.
void RepaintAllAfterFailure(HWND window, View& view);

// Called by a paint before it draws: a paint of the whole client area leaves no old pixels.
void NoteUpdateRect(HWND window, View& view, const PAINTSTRUCT& paint);

// True when the window's data reaches the end of the document (a count stopped by Esc ends it
// before the file does).
bool WindowHoldsFileEnd(const Document& doc);

// A document's first paint, with the display font selected: the widest row, the font, the
// scroll ranges and the class background all follow the document from here on.
void SetUpFirstPaint(HWND window, Document& doc, View& view, HDC dc, int64_t maxLineWidth);

}  // namespace display_rows

// Scrolling's part of the first paint: the client height, if the last size message came before
// any font was measured, is rounded now (scroll.cpp).
void RoundPendingClientHeight(HWND window, View& view);
