// The sliding file window: one 32768-byte buffer holding two consecutive 16 KB blocks of the
// file, the BlockTable of cumulative line counts per block for the whole file, and the
// LineTable of line starts for the bytes now in the buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fileaccess/linetypes.h"
#include "platform/api.h"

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
  uint32_t upperBlock = 0;  // block index; a file of any size has more than 65535 blocks
  uint16_t firstLine = 0;
  uint32_t blockCount = 0;
  uint64_t bufferFileOffset = 0;  // file offset of buffer[0], true for a file of any size
  uint32_t lineBufferOffset = 0;
  RowScheme rowScheme = RowScheme::lines;
  HGLOBAL lineTableHandle = nullptr;
  HGLOBAL blockTableHandle = nullptr;
  uint16_t* LineTable = nullptr;   // kLineTableEntries entries
  uint16_t* BlockTable = nullptr;  // blockTableSize entries, counts held at 65535
  uint32_t blockTableSize = 0;
  // Set by CountLines: the bytes of the file the document shows (the file's size, less when it
  // was cut at its 65535th line or read short), and 1 when lines past 65535 were left out.
  uint64_t documentSize = 0;
  uint16_t linesCut = 0;
};

inline FileWindow fileWindow;

void ResetFileWindow();
void IndexWindow();
uint16_t LoadFirstWindow();
int32_t SlideForward();  // the new upperBlock, or -1 when no block follows
void SlideBackward();
uint16_t PositionWindow(uint16_t line);
// Blocks upperBlock - 1 and upperBlock read straight in (upperBlock >= 1): the window the
// slides that reach upperBlock leave.
void LoadWindowAt(uint32_t upperBlock);
// The first block whose cumulative line count reaches line: the block holding the LF that ends
// line - 1, so the window whose lower half it is holds the line's first byte; the last block
// when none reaches it. Only for blockCount > 0.
uint32_t BlockOfLineStart(uint16_t line);
// The line's first byte in the buffer and its display length. A line that is not in the
// window is first positioned on.
uint8_t* FetchLine(uint16_t line, int32_t* length, int direction);
uint8_t* LineStart(uint16_t line);
uint16_t LineAtAddress(const uint8_t* address);
uint16_t LongestLineWidth();

// Up to count bytes of the document from offset into dest, taken from the window where it
// holds them and read from the file otherwise; never past the document's end (the bytes the
// document shows). Answers the number of bytes given.
size_t ReadDocumentBytes(FileOffset offset, uint8_t* dest, size_t count);
