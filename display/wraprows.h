// Wrapped rows: with Wrap Lines on, a text line longer than the window goes on in the rows
// below it, cut before the cell that would pass the window's last full cell (a wide character
// is never split; the blanks of a tab run on into the next row). The rows of a line are found
// by walking it from its start, or from a checkpoint of a long line, never counted for the
// whole file.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "display/display.h"
#include "platform/api.h"
#include "state/linetypes.h"
#include "state/viewer.h"

struct Document;

// A text line as its rows read it: its bytes, the file offset of its first byte and of its
// first shown byte (after a byte order mark that line 0 of a UTF-8 document does not show).
struct WrapLine {
  LineBytes bytes;
  int64_t start = 0;
  int64_t contentStart = 0;
  CharacterSet set = CharacterSet::oem;
};

// Whether the view wraps the rows of this document: Wrap Lines on, the text display of a
// text document.
bool WrapsRows(const Document& doc, const View& view);
// Cells a wrapped row holds: the window's full cells after the margin, at least 2 so that a
// wide character always finds room.
int64_t WrapCells(const View& view);

// The line's bytes, the file window moved onto it as FetchLine moves it.
WrapLine WrapLineAt(Document& doc, View& view, LineNumber line);
// The line's bytes from the row's boundary on, for the row's cells to be drawn.
LineBytes WrapRowBytes(const WrapLine& line, const WrapRow& row);

// Row 0 of the line.
WrapRow FirstWrapRow(const WrapLine& line);
// The start of row `row` of the line into *out; false (and *out untouched) when the line has
// no such row.
bool WrapRowStart(Document& doc, View& view, const WrapLine& line, int64_t row, WrapRow* out);
// The row after *at; false when *at is the line's last row.
bool NextWrapRow(Document& doc, View& view, const WrapLine& line, WrapRow* at);
// The rows of the line (at least 1).
int64_t WrapRowCount(Document& doc, View& view, const WrapLine& line);
// The row that shows the byte at file offset `offset` of the line (its last row for an offset
// past its end).
int64_t WrapRowOfOffset(Document& doc, View& view, const WrapLine& line, int64_t offset);

// The rows of one line in order from a row on, the line walked once.
class WrapRowCursor {
 public:
  WrapRowCursor(Document& doc, View& view, const WrapLine& line, const WrapRow& from);
  ~WrapRowCursor();
  const WrapRow& row() const { return row_; }
  // On to the next row; false when the row is the line's last.
  bool Next();

 private:
  struct Walk;
  Document& doc_;
  const WrapLine& line_;
  WrappedLine* kept_ = nullptr;
  WrapRow row_;
  std::unique_ptr<Walk> walk_;
};

// The wrapped page, from row targetTopRow of line top on (the line's last row when it has
// fewer): sets topRow, bottomLine and the line of every screen row. buffer holds a row's
// cells (outside OEM, characters of size char32_t).
void PaintWrappedRows(HDC dc, Document& doc, View& view, const DisplayOptions& options,
                      const PAINTSTRUCT& paint, LineNumber top, uint8_t* buffer, CharacterSet set,
                      int characters);
// The top line a search hands over, with its row: kept when the found line is already on the
// page below its first line, else the found line with the row that holds the found text.
LineNumber WrappedTopForFoundLine(Document& doc, View& view, LineNumber targetLine);

// A vertical move in rows (Up, Down, Page Up, Page Down, Home, End); false for the codes it
// leaves to ScrollVertical (the thumb, and Down while marking from the keyboard).
bool ScrollWrappedRows(HWND window, Document& doc, View& view, WPARAM code);

// Follow End with wrapped rows: the page that ends with the document's last row, never above
// the top line and row it had.
void PlaceWrappedEnd(Document& doc, View& view, LineNumber oldTop, int64_t oldRow);

// Printing: where the rows of count bytes of a line in set start (offsets from bytes), cut
// at `cells` cells, unfiltered as printing is; the first row starts after a byte order mark
// when skipBom.
std::vector<size_t> WrapRowStarts(const uint8_t* bytes, size_t count, CharacterSet set,
                                  int64_t cells, bool skipBom);

// Forgets every checkpoint: a new document, or a new reading of it.
void ForgetWrappedLines(View& view);
