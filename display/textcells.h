// The row a line of a UTF-8 document shows: the characters TextOutW draws for its bytes, and
// the cells they take.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/api.h"

struct Utf8Row {
  int elements = 0;  // TextOutW's characters written
  int cells = 0;     // the cells they take
  size_t bytes = 0;  // the line's bytes they show
};

// The characters of count bytes of a line into out (room for size): a valid sequence its
// character, every other byte itself (below 0x80) or kByteAsCharacter + byte, so that nothing
// is hidden; the byte order mark nothing when skipBom. With filter, the ASCII filter's bytes
// are blanks and a tab goes on to the next multiple of 8 cells. A combining mark at the row's
// start takes a cell of its own. Stops before size elements or cellLimit cells are passed.
Utf8Row BuildUtf8Row(const uint8_t* line, size_t count, bool filter, bool skipBom, char32_t* out,
                     int size, int cellLimit);

// The text view's row of a UTF-8 line drawn at (x, y): as many characters as size cells and
// the buffer's size elements hold, with the ASCII filter when asciiFilter is on.
void DrawUtf8Row(HDC dc, int x, int y, const uint8_t* line, size_t count, bool skipBom,
                 char32_t* buffer, int size);
