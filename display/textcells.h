// The row a line of a UTF-8 document shows: the characters TextOutW draws for its bytes, and
// the cells they take.
#pragma once

#include <cstddef>
#include <cstdint>

#include "display/display.h"
#include "platform/api.h"
#include "state/viewer.h"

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

// The character at line[i] of count bytes and the cells it takes, as a row shows it: a
// zero-cell mark takes a cell of its own only at the line's start.
struct Utf8Character {
  char32_t c = 0;
  size_t length = 1;
  int cells = 1;
};
Utf8Character Utf8CharacterAt(const uint8_t* line, size_t i, size_t count, bool atStart);
// True when the sequence begun at line[i] goes on past count bytes (the next piece decides).
bool Utf8SequenceCut(const uint8_t* line, size_t i, size_t count);

// The walk over a UTF-8 line's cells: the characters of cells [first, end) go to out (room for
// size), the rest are only counted. A wide character cut by the left edge shows as blanks.
// In another set than UTF-8 (set), its characters decoded by the set's table.
struct Utf8Walk {
  CharacterSet set = CharacterSet::utf8;
  int64_t first = 0;
  int64_t end = 0;
  bool filter = false;
  char32_t* out = nullptr;
  int size = 0;
  int elements = 0;
  int64_t cell = 0;        // cells of the line so far
  bool atStart = true;     // no character walked yet
  bool lastShown = false;  // the character before went to out: a mark goes onto it
  // The next count bytes of the line; answers the bytes taken, short of a sequence cut by
  // count unless final.
  size_t Feed(const uint8_t* line, size_t count, bool final);
  size_t FeedSet(const uint8_t* line, size_t count, bool final);
  void Put(char32_t c) {
    if (elements < size) out[elements++] = c;
  }
  void Control(uint8_t byte);  // a character below 0x20, or 0x7F
  void Shown(char32_t c, int cells);
  void Blanks(int64_t from, int64_t to);
};

struct Utf8Cells {
  int elements = 0;     // characters written
  int64_t reached = 0;  // cells of the line walked; its width when ended
  bool ended = false;   // the line ends within what was walked
};

// LineCells for a line of a UTF-8 document, or one in set: up to `cells` cells from `first` as
// characters for TextOutW, the part past the window read from the file; measureBytes as for
// LineCells.
Utf8Cells LineCharacters(const LineBytes& line, int64_t first, uint32_t cells, bool filter,
                         bool skipBom, char32_t* out, int size, int64_t measureBytes,
                         CharacterSet set = CharacterSet::utf8);
