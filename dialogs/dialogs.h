// The settings dialogs: Display Mode (QVOPTION) and colours (SETTINGS).
#pragma once

#include "platform/api.h"

BOOL QVOPTIONDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SETTINGSDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
