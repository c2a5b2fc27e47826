// Where a text document's lines end: at the LF byte, or in UTF-16 at the LF unit (0x000A at an
// even offset, in the document's byte order). The counting, the window's line table and every
// reader of a line's bytes ask here, so that a UTF-16 document's lines are its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "state/viewer.h"

enum class LineEnds : uint8_t { byte, utf16le, utf16be };

// The line ends of a document shown in set: a document in UTF-16 is counted in its units.
constexpr LineEnds LineEndsOf(CharacterSet set) {
  return set == CharacterSet::utf16le   ? LineEnds::utf16le
         : set == CharacterSet::utf16be ? LineEnds::utf16be
                                        : LineEnds::byte;
}
// Bytes of one LF: 1, or 2 in UTF-16.
constexpr size_t LineFeedBytes(LineEnds ends) {
  return ends == LineEnds::byte ? 1 : 2;
}

// firstOffset is the document offset of bytes[0] (only its parity matters).
// LFs wholly inside [bytes, bytes + count).
size_t CountLineEnds(LineEnds ends, const uint8_t* bytes, size_t count, uint64_t firstOffset);
// For each LF in [bytes, bytes + count), the offset just past it counted from base, into out
// (room for count entries); answers how many.
size_t ListLineEnds(LineEnds ends, const uint8_t* base, const uint8_t* bytes, size_t count,
                    uint64_t firstOffset, uint16_t* out);
// The offset just past the first LF in [bytes, bytes + count), or kNoLineEnd.
inline constexpr size_t kNoLineEnd = static_cast<size_t>(-1);
size_t FindLineEnd(LineEnds ends, const uint8_t* bytes, size_t count, uint64_t firstOffset);
// The offset just past the last LF in [bytes, bytes + count), or kNoLineEnd.
size_t FindLastLineEnd(LineEnds ends, const uint8_t* bytes, size_t count, uint64_t firstOffset);
// True when the LF bytes (LineFeedBytes of them) that end [bytes, bytes + count) are an LF.
bool EndsWithLineFeed(LineEnds ends, const uint8_t* bytes, size_t count);
// Bytes of a CR just before end (a CR unit in UTF-16), not before begin; 0 when there is none.
size_t CrBefore(LineEnds ends, const uint8_t* begin, const uint8_t* end);
