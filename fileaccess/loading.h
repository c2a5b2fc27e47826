// Document loading: file buffers, opening, classification into text or rows, line counting.
#pragma once

#include <cstdint>
#include <vector>

#include "fileaccess/linetypes.h"
#include "platform/api.h"

struct Document;
struct DisplayOptions;

// Loads path into doc: the display options decide text or rows and the load sets hexDisplay,
// the view's display mode, to match; owner is the window the boxes belong to.
uint16_t LoadDocument(Document& doc, DisplayOptions& options, uint16_t& hexDisplay, HWND owner,
                      const char* path);
uint16_t OpenDocument(Document& doc, DisplayOptions& options, uint16_t& hexDisplay, HWND owner,
                      const char* path);
uint16_t InitFileBuffers(Document& doc);
void FreeFileBuffers(Document& doc);
// Counts the whole document at once (rows need no count).
LineNumber CountLines(Document& doc);
// The count of a text document in steps: StartCount begins it, each CountStep counts up to
// the given number of 16 KB blocks more and answers whether blocks are left; lineCount
// follows. StopCount ends it where it stands: the document is then the lines counted.
void StartCount(Document& doc);
bool CountStep(Document& doc, uint64_t blocks);
void StopCount(Document& doc);
// Counts what is left of the document at once.
void CountRest(Document& doc);

// The count in the background: a load counts the first window only, so that the first page
// shows at once; the main window then counts the rest one step at a time whenever nothing
// else waits (PostIdleMessage), sending QVM_COUNTPROGRESS after every step.
inline constexpr uint64_t kCountStepBlocks = 256;  // 4 MB a step
void CountInBackground(HWND window, Document& doc);
void CountStepMessage(HWND window, Document& doc, WPARAM generation);  // QVM_COUNTSTEP
// Counts the rest now, with the wait cursor and the progress, for what needs the whole
// document (End, Find, printing to the end). Esc stops the count: the document is then the
// lines counted. Answers 1 when the count reached the end, 0 when it was stopped.
uint16_t CountToEnd(HWND window, Document& doc);
// How far the count is: 0 to 100.
int CountPercent(Document& doc);
// For work that Esc stops (the count, a search): whether an Esc was typed to window. The other
// characters typed meanwhile are taken out of the queue into kept, in order, to be posted
// again when the work is done; their keys stay queued.
bool EscapePressed(HWND window, std::vector<MSG>* kept);
// printf-style text into a box with OK and Cancel; sets warningCancelled.
void ShowWarning(HWND owner, Document& doc, const char* format, ...);
