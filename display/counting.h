// The main window's count of a text document's lines: in the background, one step whenever
// nothing else waits, and all at once, with the wait cursor and Esc, for what needs the whole
// document; and the look for an Esc that work of that kind stops on.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/api.h"
#include "state/linetypes.h"

struct Document;

// The count in the background: a load counts the first window only, so that the first page
// shows at once; the main window then counts the rest one step at a time whenever nothing
// else waits (PostIdleMessage), sending QVM_COUNTPROGRESS after every step.
inline constexpr uint64_t kCountStepBlocks = 256;  // 4 MB a step
void CountInBackground(HWND window, Document& doc);
void CountStepMessage(HWND window, Document& doc, WPARAM generation);  // QVM_COUNTSTEP
// Counts the rest now, with the wait cursor and the progress, for what needs the whole
// document (End, Find, Go To, printing to the end); a count that Esc stopped before goes on
// from where it stood. Esc stops the count: the document is then the lines counted. Answers 1
// when the count reached the end, 0 when it was stopped.
uint16_t CountToEnd(HWND window, Document& doc);
// The same as far as line: the count stops being driven once it has the line's start and
// the line after it (the rest of it goes on in the background).
uint16_t CountToLine(HWND window, Document& doc, LineNumber line);
// For work that Esc stops (the count, a search): whether an Esc was typed to window. The other
// characters typed meanwhile are taken out of the queue into kept, in order, to be posted
// again when the work is done; their keys stay queued.
bool EscapePressed(HWND window, std::vector<MSG>* kept);

// Before the view moves to line: a compressed document that must be decompressed a long way
// forward to get there (a file of one xz block or one zstd frame, or a jump far past its
// checkpoints) is decompressed now, with the wait cursor and how far it is in the title. Esc
// stops it: the answer is then false, and the view stays where it was. True for any other.
bool ReachLine(HWND window, Document& doc, LineNumber line);
