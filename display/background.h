// The main window's class background: the one brush of the background colour, set by the first
// paint of a document and by the colours dialog.
#pragma once

#include "platform/api.h"

// Makes the main window's class background a brush of the background colour (the nearest one
// dc has), frees the brush it replaces, and repaints the client area with it.
void ApplyBackgroundBrush(HWND window, HDC dc, COLORREF background);
