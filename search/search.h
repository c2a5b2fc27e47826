// Text search: the Find dialog, Find and Find Next, and the search across the whole file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fileaccess/linetypes.h"
#include "platform/api.h"

BOOL FINDDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void FindCommand(HWND window);                                // 106
void FindNextCommand(HWND window);                            // 107
LineNumber FindLine(const char* text, LineNumber startLine);  // kNoLine when there is none
// The same for length bytes of text, which may hold NULs (UTF-16).
LineNumber FindLine(const char* text, size_t length, LineNumber startLine);
// The bytes that Find looks for in the document for the text typed (UTF-8 outside OEM), in
// the document's character set; false when a character of it has none there.
bool SearchBytes(const char* text, std::string* bytes);
int32_t SearchRegion(const uint8_t* region, const char* text, uint16_t length);
void UpperCaseBytes(uint8_t* address, uint32_t count);
