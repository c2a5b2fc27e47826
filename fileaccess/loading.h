// Document loading: file buffers, opening, classification into text or rows, line counting.
#pragma once

#include <cstdint>
#include <vector>

#include "fileaccess/linetypes.h"
#include "platform/api.h"
#include "state/viewer.h"

uint16_t LoadDocument(const char* path);
uint16_t OpenDocument(const char* path);
// The next load of a text document shows it in set instead of the one its bytes suggest (the
// Options menu's choice, and a reload of a document shown in a chosen set).
void SetNextCharacterSet(CharacterSet set);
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
// Counts what is left of the document at once.
void CountRest();

// The count in the background: a load counts the first window only, so that the first page
// shows at once; the main window then counts the rest one step at a time whenever nothing
// else waits (PostIdleMessage), sending QVM_COUNTPROGRESS after every step.
inline constexpr uint64_t kCountStepBlocks = 256;  // 4 MB a step
void CountInBackground(HWND window);
void CountStepMessage(HWND window, WPARAM generation);  // QVM_COUNTSTEP
// Counts the rest now, with the wait cursor and the progress, for what needs the whole
// document (End, Find, printing to the end). Esc stops the count: the document is then the
// lines counted. Answers 1 when the count reached the end, 0 when it was stopped.
uint16_t CountToEnd(HWND window);
// How far the count is: 0 to 100.
int CountPercent();
// For work that Esc stops (the count, a search): whether an Esc was typed to window. The other
// characters typed meanwhile are taken out of the queue into kept, in order, to be posted
// again when the work is done; their keys stay queued.
bool EscapePressed(HWND window, std::vector<MSG>* kept);
// printf-style text into a box with OK and Cancel; sets warningCancelled.
void ShowWarning(HWND owner, const char* format, ...);
