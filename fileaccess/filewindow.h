// The sliding file window: one 32768-byte buffer holding two consecutive 16 KB blocks of the
// file, and the LineTable of line starts for the bytes now in the buffer. The lines of the
// whole file come from the line index (lineindex.h) for text and from the size for rows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/api.h"
#include "state/linetypes.h"

inline constexpr uint32_t kBlockSize = 16384;
inline constexpr uint32_t kWindowSize = 32768;
inline constexpr uint16_t kLineTableEnd = 0xFFFF;
// Room for every line start a full window can hold (32768 LF bytes), entry 0 and the marker.
inline constexpr uint32_t kLineTableEntries = kWindowSize + 2;

enum class RowScheme { lines, hexRows };

struct FileWindow {
  HGLOBAL bufferHandle = nullptr;
  uint8_t* buffer = nullptr;
  uint8_t* upperHalf = nullptr;
  uint8_t* dataEnd = nullptr;
  uint64_t upperBlock = 0;  // block index
  LineNumber firstLine;
  // Entries of the cumulative block table a full count leaves: two per 32 KB read, the second
  // only when that read passed 16 KB, and one for the final (possibly empty) read.
  uint64_t blockCount = 0;
  uint64_t bufferFileOffset = 0;  // file offset of buffer[0]
  uint32_t lineBufferOffset = 0;
  RowScheme rowScheme = RowScheme::lines;
  HGLOBAL lineTableHandle = nullptr;
  uint16_t* LineTable = nullptr;  // kLineTableEntries entries
  uint32_t lineEntries = 0;       // line starts the window holds: the end marker's index
  // The bytes of the file the document shows: its size at load, less when it was read short
  // or its count was stopped.
  uint64_t documentSize = 0;
  // 0 while a text document's lines are still being counted: the line index then covers only
  // its first blocks, and lineCount grows.
  uint16_t countDone = 1;
  uint16_t countStopped = 0;  // 1 when Esc ended the count: the document is the lines counted
  // A file whose size the system does not know (under /proc or /sys) is read once at load;
  // the document is then this copy of its bytes.
  HGLOBAL snapshotHandle = nullptr;
  const uint8_t* snapshot = nullptr;
  uint64_t snapshotSize = 0;
  // 1 while the view last moved toward the end: the window slides ahead of it.
  uint16_t scrollDirection = 1;
};

struct Document;

// Entries of the cumulative block table a full count of a document of size bytes leaves.
uint64_t BlockEntriesFor(uint64_t size);
void ResetFileWindow(Document& doc);
void IndexWindow(Document& doc);
uint16_t LoadFirstWindow(Document& doc);
int64_t SlideForward(Document& doc);  // the new upperBlock, or -1 when no block follows
void SlideBackward(Document& doc);
uint16_t PositionWindow(Document& doc, LineNumber line);
// Blocks upperBlock - 1 and upperBlock read straight in (upperBlock >= 1): the window the
// slides that reach upperBlock leave.
void LoadWindowAt(Document& doc, uint64_t upperBlock);
// Entry k of the cumulative block table: the display lines that end in blocks 0 to k (text),
// or the rows that start in them; entries past blockCount repeat the last.
uint64_t LinesThroughBlock(const Document& doc, uint64_t k);
// The first block whose cumulative line count reaches line: the block holding the LF that ends
// line - 1, so the window whose lower half it is holds the line's first byte; the last block
// when none reaches it. Only for blockCount > 0.
uint64_t BlockOfLineStart(const Document& doc, LineNumber line);
// The line's first byte in the buffer and its display length. A line that is not in the
// window is first positioned on.
// Moving forward (direction 1), the window slides on while the pageLines lines from line on
// would pass it.
uint8_t* FetchLine(Document& doc, LineNumber line, int32_t* length, int direction,
                   uint16_t pageLines);
uint8_t* LineStart(Document& doc, LineNumber line);
LineNumber LineAtAddress(Document& doc, const uint8_t* address);
// The widest line the window holds, in cells; the hex row width in hex display.
uint16_t LongestLineWidth(Document& doc, bool hexDisplay);
// The file offset of the line's first byte, moving the window so that it holds it; the end of
// the document's bytes for a line at or past lineCount.
FileOffset LineFileOffset(Document& doc, LineNumber line);

// Up to count bytes of the document from offset into dest, taken from the window where it
// holds them and read from the file otherwise; never past the document's end (the bytes the
// document shows). Answers the number of bytes given.
size_t ReadDocumentBytes(Document& doc, FileOffset offset, uint8_t* dest, size_t count);
