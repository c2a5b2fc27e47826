// The settings dialogs, Display Mode (QVOPTION) and colours (SETTINGS), and the centring that
// every dialog uses.
#pragma once

#include <cstdint>

#include "platform/api.h"
#include "state/viewer.h"

// What each dialog works on, handed to it by DialogBoxParam: Display Mode edits the options
// and the view's display mode; the colours dialog the view's colours, which it can also save
// to the profile as the default.
struct OptionsDialogData {
  DisplayOptions* options = nullptr;
  uint16_t* hexDisplay = nullptr;
  const char* helpPath = "";
};
struct ColorsDialogData {
  ColorSettings* colors = nullptr;
  const char* profilePath = "";
};

BOOL QVOPTIONDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SETTINGSDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Every dialog of the viewer centres itself with this when it initialises.
void CenterDialog(HWND dialog);
