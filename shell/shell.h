// The shell: program entry, the profile, the main window procedure, marking and copying.
#pragma once

#include <cstdint>
#include <string>

#include "platform/api.h"

// Program entry.
int QuilvaneMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand);
void LoadSettings(HINSTANCE instance);
void SaveSettings(HWND window);

// Main window.
LRESULT QUILVMAINPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL ABOUT(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Block marking and clipboard copy.
void BeginMarkCommand(HWND window);  // 122
void MarkEndCommand(HWND window);    // 124
void UnMarkCommand(HWND window);     // 125
void CopyPageCommand(HWND window);   // 126
void CopyBlockCommand(HWND window);  // 120
void MarkMouse(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
uint16_t LineAtPoint(int16_t y);
void CopyLines(int32_t first, int32_t last);

// The automation mode's `state NAME` report for ViewerState and FileWindow fields.
bool ReportStateField(const std::string& name, std::string* value);
