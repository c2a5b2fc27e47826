// Display: the text view, the hex view with the hex row text, and scrolling.
#pragma once

#include <cstdint>

#include "fileaccess/linetypes.h"
#include "platform/api.h"
#include "state/hexrows.h"

// Text view.
void PaintTextView(HWND window, LineNumber targetLine);
// The ASCII filter applied to count bytes of line into out (room for size bytes, which must
// be zero-filled); answers the new count.
uint16_t FilterLine(const uint8_t* line, uint16_t count, uint8_t* out, uint16_t size);

// Hex view.
void PaintHexView(HWND window);
// The 75-character hex row text and its NUL into out (at least 76 bytes); answers out.
char* FormatHexRow(char* out, const uint8_t* source, int32_t count, int16_t rowWidth,
                   uint32_t offset);

// Scrolling.
void ScrollVertical(HWND window, WPARAM code, uint16_t position);
void ScrollHorizontal(HWND window, WPARAM code, uint16_t position);
void UpdateScrollRanges(HWND window);
// The vertical thumb position of a top line: the line itself while the document's lines fit
// the scroll range, else in proportion to it.
int32_t ThumbPosition(LineNumber line);
void ResizeView(HWND window, uint16_t width, uint16_t height);
