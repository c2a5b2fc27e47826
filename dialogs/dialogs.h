// The settings dialogs, Display Mode (QVOPTION) and colours (SETTINGS), and the centring that
// every dialog uses.
#pragma once

#include "platform/api.h"

BOOL QVOPTIONDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SETTINGSDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Every dialog of the viewer centres itself with this when it initialises.
void CenterDialog(HWND dialog);
