// Fast scans over the window buffer: counting line feeds (the load's pass over the whole file),
// listing line starts (every window move) and the run of ASCII bytes (the character set's
// choice). Vectorised where the processor allows.
#pragma once

#include <cstddef>
#include <cstdint>

// The instruction sets the scans may use: the best the processor has, unless asked for less
// (so that the fallbacks can be checked on a processor that has more).
enum class ScanLevel { portable, sse2, avx2 };

// Uses at most level from now on, never more than the processor has; answers the level in use.
ScanLevel UseScanLevel(ScanLevel level);
// The level the scans use now (the needle search too).
ScanLevel ScanLevelInUse();

// Number of LF bytes in [bytes, bytes + count).
size_t CountLineFeeds(const uint8_t* bytes, size_t count);

// Appends to out, for each LF in [bytes, bytes + count), the offset just past it counted from
// base, and answers how many it wrote. out must have room for count entries.
size_t ListLineStarts(const uint8_t* base, const uint8_t* bytes, size_t count, uint16_t* out);

// Number of bytes from bytes on, up to count, before the first byte of 0x80 or more.
size_t AsciiPrefix(const uint8_t* bytes, size_t count);
