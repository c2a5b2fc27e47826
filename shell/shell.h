// The shell: program entry, the profile, the main window procedure, marking and copying.
#pragma once

#include <cstdint>
#include <string>

#include "fileaccess/linetypes.h"
#include "platform/api.h"

// Program entry.
int QuilvaneMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand);
void LoadSettings(HINSTANCE instance);
void SaveSettings(HWND window);
// Start-up up to the first paint (no message loop): the main window, or null when the class
// or the window cannot be made.
HWND StartViewer(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand);
int RunMessageLoop();  // until the quit message; answers its exit code

// The highlight colours follow the normal ones: each with its 24 colour bits inverted. Called
// after the profile is read and after the colour dialog closes.
void UpdateHighlightColors();

// Main window.
LRESULT QUILVMAINPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL ABOUT(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The menu commands the main window handles, by number.
struct CommandRow {
  UINT command;
  void (*handler)(HWND window);
};
extern const CommandRow kCommandTable[];
extern const int kCommandTableSize;

// Block marking and clipboard copy.
void BeginMarkCommand(HWND window);  // 122
void MarkEndCommand(HWND window);    // 124
void UnMarkCommand(HWND window);     // 125
void CopyPageCommand(HWND window);   // 126
void CopyBlockCommand(HWND window);  // 120
void MarkMouse(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LineNumber LineAtPoint(int16_t y);
void CopyLines(LineNumber first, LineNumber last);
// Runs QVM_APPLYDOUBLECLICKS (resources/qvdlg.h).
void ApplyDoubleClickBlock(HWND window);
// Clipboard texts above this many bytes (the NUL not counted) are refused.
inline constexpr uint64_t kMaxClipboardText = 64ull * 1024 * 1024;

// The automation mode's `state NAME` report for ViewerState and FileWindow fields.
bool ReportStateField(const std::string& name, std::string* value);
