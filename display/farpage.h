// A page shown before the count has reached it: End while the lines are still being counted
// shows the last line at once, placed by its offset (View::farTop), and the count goes on in
// the background. Its number is filled in when the count reaches it; what goes by line
// numbers (a scroll from it, a command, marking) first waits for the count there.
#pragma once

#include "platform/api.h"

struct Document;
struct View;

// Whether End goes to the end by offset now: a text document shown as text, still counted.
bool EndGoesByOffset(const Document& doc, const View& view);
// End before the count: the last line on top, placed by its offset. False when the end could
// not be read (the file shrank): End then waits for the count, which ends where the file does.
bool ShowEndByOffset(HWND window, Document& doc, View& view);
// While the count runs the bar stands for the file's bytes, the lines counted so far being
// only part of it: a thumb position is the offset at its share of the file.
int32_t ThumbOfOffset(const Document& doc, const View& view, int64_t offset);
// The thumb dragged while the count runs: the line that holds the offset at the position's
// share of the file goes on top, placed by its offset (its number once the count has it); the
// bottom of the bar is End. False when the page could not be read: the thumb then goes by
// the lines counted.
bool ShowThumbByOffset(HWND window, Document& doc, View& view, int64_t position);
// A page shown by its offset: its thumb keeps its share of the bar as the count adds lines.
void FollowThumb(HWND window, Document& doc, View& view);
// Whether a row of the hex display goes by offset now: a text document shown in hex, still
// counted. Its rows are 16 bytes from any offset, so the page needs no line number.
bool HexGoesByOffset(const Document& doc, const View& view);
// The row that holds offset on top, drawn inverted once as Go To's row is; its line's number
// follows when the count reaches it.
void ShowHexRowByOffset(HWND window, Document& doc, View& view, int64_t offset);
// While HexGoesByOffset: End (the last line's row), the thumb (the row at its share of the
// file) and a line or a page down from a numbered page that would pass the lines counted show
// their rows by offset. position is the thumb's. Answers whether the move was one of those.
bool HexScrollByOffset(HWND window, Document& doc, View& view, WPARAM code, int64_t position);
// A line or a page up or down from a page shown by its offset, by the offsets of the lines
// before and after it; never past the last line. Answers whether the move was one of those
// (marking with the keys goes by numbers and is not).
bool ScrollByOffset(HWND window, Document& doc, View& view, WPARAM code);
// A line or a page down from a numbered page while the count runs, when it would pass the
// lines counted: the view goes on by offsets from its top line. Answers whether it did.
bool ScrollPastCount(HWND window, Document& doc, View& view, WPARAM code);
// The count's progress: once it has reached the far top line, or ended short of it (Esc), the
// view takes the line's number (the last line counted when the count stopped before it) and
// keeps its page. Answers whether the view changed.
bool SettleFarTop(Document& doc, View& view);
// For what goes by line numbers: waits for the count to reach the far top line (Esc stops it
// there), and settles it.
void ResolveFarTop(HWND window, Document& doc, View& view);
