// Document loading: file buffers, opening, classification into text or rows, line counting.
#pragma once

#include <cstdint>

#include "fileaccess/linetypes.h"
#include "platform/api.h"

uint16_t LoadDocument(const char* path);
uint16_t OpenDocument(const char* path);
uint16_t InitFileBuffers();
void FreeFileBuffers();
// Counts the whole document at once (rows need no count).
LineNumber CountLines();
// The count of a text document in steps: StartCount begins it, each CountStep counts up to
// the given number of 16 KB blocks more and answers whether blocks are left; lineCount
// follows. StopCount ends it where it stands: the document is then the lines counted.
void StartCount();
bool CountStep(uint64_t blocks);
void StopCount();
// printf-style text into a box with OK and Cancel; sets warningCancelled.
void ShowWarning(HWND owner, const char* format, ...);
