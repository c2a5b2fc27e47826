// Printing of line ranges with a progress dialog that can cancel, and printer set-up.
#pragma once

#include <cstdint>

#include "platform/api.h"
#include "state/viewer.h"

struct Document;

// 109, 110, 111, 112: the range goes to the view's mark.rangeFirst and rangeLast.
void PrintCommand(HWND window, Document& doc, View& view, ShellState& shell, int command);
void SetupPrinterCommand(HWND window, PRINTDLG& record);  // 132
uint16_t PrintRange(HWND window, Document& doc, View& view, ShellState& shell);
// The printer's context: the one kept in record, or one the print dialog gives.
HDC GetPrinterDC(PRINTDLG& record);
BOOL PRTABORTPROC(HDC printer, int code);
BOOL PRTABORTDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
