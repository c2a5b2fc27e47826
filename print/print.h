// Printing of line ranges with a progress dialog that can cancel, and printer set-up.
#pragma once

#include <cstdint>

#include "platform/api.h"

void PrintCommand(HWND window, int command);  // 109, 110, 111, 112
void SetupPrinterCommand(HWND window);        // 132
uint16_t PrintRange(HWND window);
HDC GetPrinterDC();
BOOL PRTABORTPROC(HDC printer, int code);
BOOL PRTABORTDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
