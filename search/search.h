// Text search: the Find dialog, Find and Find Next, and the search across the whole file.
#pragma once

#include <cstdint>

#include "fileaccess/linetypes.h"
#include "platform/api.h"

BOOL FINDDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void FindCommand(HWND window);                                // 106
void FindNextCommand(HWND window);                            // 107
LineNumber FindLine(const char* text, LineNumber startLine);  // kNoLine when there is none
int32_t SearchRegion(const uint8_t* region, const char* text, uint16_t length);
void UpperCaseBytes(uint8_t* address, uint32_t count);
