// Document loading: file buffers, opening, classification into text or rows, line counting.
#pragma once

#include <cstdint>

#include "platform/api.h"

uint16_t LoadDocument(const char* path);
uint16_t OpenDocument(const char* path);
uint16_t InitFileBuffers();
void FreeFileBuffers();
uint16_t CountLines();
// printf-style text into a box with OK and Cancel; sets warningCancelled.
void ShowWarning(HWND owner, const char* format, ...);
