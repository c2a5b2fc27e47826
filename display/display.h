// Display: the text view, the hex view with the hex row text, and scrolling.
#pragma once

#include <cstdint>

#include "fileaccess/lineends.h"
#include "platform/api.h"
#include "state/hexrows.h"
#include "state/linetypes.h"

struct Document;
struct View;
struct DisplayOptions;

// kHexRowLength is the row of a document under 16 MiB: 6 offset digits, two blanks, the bytes
// and the character column. Larger documents widen the offset column (HexOffsetDigits).
inline constexpr int kHexOffsetDigits = 6;
// Room for the widest row (16 offset digits) and its NUL.
inline constexpr int kHexRowRoom = kHexRowLength + 16 - kHexOffsetDigits + 1;

// Text view.
void PaintTextView(HWND window, Document& doc, View& view, DisplayOptions& options,
                   LineNumber targetLine);
// The ASCII filter applied to count bytes of line into out (room for size bytes, which must
// be zero-filled); answers the new count.
uint16_t FilterLine(const uint8_t* line, uint16_t count, uint8_t* out, uint16_t size);

// A text line as a row reads it: the bytes the window holds of it from its first byte on, and
// when it goes on past them, the file offset where it does (the rest is read from the file up
// to its LF, a CR before that LF left out).
struct LineBytes {
  const uint8_t* held = nullptr;
  size_t heldLength = 0;
  bool goesOn = false;
  int64_t next = 0;              // file offset of the byte after the held ones
  Document* document = nullptr;  // where the rest is read from
  int64_t cell = 0;              // the line's cell its first byte is at (tab stops count from 0)
};
// The line FetchLine handed out (address, length), as a row reads it: a text line that runs to
// the end of the window's data while the document goes on continues in the file.
LineBytes TextLineBytes(Document& doc, const uint8_t* address, int32_t length);
// The cells a row shows of a line from cell `first` on: the line's bytes, with the filter
// tabs expanded to every 8th cell counted from the line's first byte and the filtered bytes
// blank.
struct RowCells {
  uint32_t count = 0;   // cells written
  int64_t reached = 0;  // cells of the line walked; its width when ended
  bool ended = false;   // the line ends within what was walked
};
// Up to `cells` cells from `first` into out. The bytes before `first` are read once, at
// memory speed; after the cells, up to measureBytes more are walked to measure the line.
RowCells LineCells(const LineBytes& line, int64_t first, uint32_t cells, bool filter, uint8_t* out,
                   int64_t measureBytes);
// The rest of a line read from the file, kLineChunk bytes at a time: of got bytes read, the
// piece that belongs to the line (up to its LF, a CR before the LF left out), and ended when
// the line ends in them. A CR that ends a full read is left for the next read, which shows
// whether an LF follows it.
inline constexpr size_t kLineChunk = 16384;
// offset: the file offset of read[0] (UTF-16's LF unit lies at an even one).
size_t LinePiece(const uint8_t* read, size_t got, bool* ended, int64_t offset, LineEnds ends);

// Hex view.
void PaintHexView(HWND window, Document& doc, View& view);
// The hex row text and its NUL into out (at least HexRowLength(offsetDigits) + 1 bytes);
// answers out. The offset has at least offsetDigits digits and the row is cut to
// HexRowLength(offsetDigits), so an offset wider than its column takes the blanks after it.
char* FormatHexRow(char* out, const uint8_t* source, int32_t count, int16_t rowWidth,
                   uint64_t offset, int offsetDigits = kHexOffsetDigits);
// The offset column of a document of size bytes: 6 digits up to 16 MiB, beyond that as many
// as its last offset needs, so no offset in it loses the blanks after it.
int HexOffsetDigits(int64_t size);
// The same for the document shown.
int DocumentOffsetDigits(const Document& doc);
constexpr int HexRowLength(int offsetDigits) {
  return kHexRowLength + offsetDigits - kHexOffsetDigits;
}

// Scrolling.
void ScrollVertical(HWND window, Document& doc, View& view, WPARAM code, uint16_t position);
void ScrollHorizontal(HWND window, Document& doc, View& view, WPARAM code, uint16_t position);
// Sideways to the start of the lines (toEnd false) or to the end of the longest line on the
// page as far as it has been measured (toEnd true).
void ScrollToLineEdge(HWND window, Document& doc, View& view, bool toEnd);
// The widest of the lines on the page as their last paint measured them (text lines; the
// hex view's rows are all one width).
int64_t PageWidestLine(const View& view);
void UpdateScrollRanges(HWND window, Document& doc, View& view);
// The display font's size changed (the zoom): the view measures it again, pages by its lines
// and is drawn again.
void RemeasureFont(HWND window, Document& doc, View& view);
// Scrolls sideways, when needed, so that cells [from, to) of the rows are shown (their start
// when they are more than the window's columns).
void ShowColumns(HWND window, View& view, int64_t from, int64_t to);
// The line number column becomes columns cells wide (0: none); the horizontal range follows.
void SetNumberColumns(HWND window, View& view, int16_t columns);
// The horizontal range grown to a line of width cells (and the column after them).
void WidenColumns(HWND window, View& view, int64_t width);
// The vertical thumb position of a top line: the line itself while the document's lines fit
// the scroll range, else in proportion to it.
int32_t ThumbPosition(const Document& doc, const View& view, LineNumber line);
void ResizeView(HWND window, Document& doc, View& view, uint16_t width, uint16_t height);
