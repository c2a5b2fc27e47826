// Line ends by the document's unit: the byte scanners for LF bytes, the UTF-16 ones for units.
#include "fileaccess/lineends.h"

#include <cstring>

#include "fileaccess/charsets.h"
#include "fileaccess/scan.h"

// Each function takes a byte path, or a UTF-16 path that tests two-byte units at even document
// offsets, which is why the scanners need firstOffset. Offsets answered lie just past an LF, where
// the next line starts. EndsWithLineFeed and CrBefore get no offset, so the end they are given
// must fall on a unit boundary.
size_t CountLineEnds(LineEnds ends, const uint8_t* bytes, size_t count, uint64_t firstOffset) {
  if (ends == LineEnds::byte) return CountLineFeeds(bytes, count);
  return CountUtf16LineFeeds(bytes, count, firstOffset, (ends == LineEnds::utf16be));
}

size_t ListLineEnds(LineEnds ends, const uint8_t* base, const uint8_t* bytes, size_t count,
                    uint64_t firstOffset, uint16_t* out) {
  if (ends == LineEnds::byte) return ListLineStarts(base, bytes, count, out);
  size_t n = 0;
  size_t i = 0;
  while (i < count) {
    const size_t end =
        FindUtf16LineEnd(bytes + i, count - i, firstOffset + i, (ends == LineEnds::utf16be));
    if (end == count - i) break;
    i += end;
    // Entries are 16 bits wide: a line start must lie less than 65536 bytes past base, or the cast
    // wraps it.
    out[n++] = static_cast<uint16_t>(bytes + i - base);
  }
  return n;
}

size_t FindLineEnd(LineEnds ends, const uint8_t* bytes, size_t count, uint64_t firstOffset) {
  if (ends == LineEnds::byte) {
    const auto* lf = static_cast<const uint8_t*>(std::memchr(bytes, '\n', count));
    return lf == nullptr ? kNoLineEnd : static_cast<size_t>(lf - bytes) + 1;
  }
  const size_t end = FindUtf16LineEnd(bytes, count, firstOffset, (ends == LineEnds::utf16be));
  // An answer of count can mean an LF in the last unit or none at all; the last two bytes tell
  // which.
  return end == count && !EndsWithLineFeed(ends, bytes, count) ? kNoLineEnd : end;
}

size_t FindLastLineEnd(LineEnds ends, const uint8_t* bytes, size_t count, uint64_t firstOffset) {
  if (ends == LineEnds::byte) {
    const void* lf = count > 0 ? memrchr(bytes, '\n', count) : nullptr;
    return lf == nullptr ? kNoLineEnd
                         : static_cast<size_t>(static_cast<const uint8_t*>(lf) - bytes) + 1;
  }
  // Units from the end back: the first LF unit met.
  const size_t skip = firstOffset % 2;
  if (count < skip + 2) return kNoLineEnd;
  // With firstOffset 5 and count 8, skip is 1 and at starts at 7, testing bytes 5 and 6 (document
  // offset 10); the half units at both ends are left out.
  for (size_t at = skip + (count - skip) / 2 * 2; at >= skip + 2; at -= 2) {
    if (EndsWithLineFeed(ends, bytes + at - 2, 2)) return at;
  }
  return kNoLineEnd;
}

bool EndsWithLineFeed(LineEnds ends, const uint8_t* bytes, size_t count) {
  if (ends == LineEnds::byte) return count >= 1 && bytes[count - 1] == '\n';
  if (count < 2) return false;
  const uint8_t* u = bytes + count - 2;
  // Both bytes count: 0A 00 is an LF in little endian but the character U+0A00 in big endian.
  return (ends == LineEnds::utf16be) ? u[0] == 0 && u[1] == '\n' : u[0] == '\n' && u[1] == 0;
}

size_t CrBefore(LineEnds ends, const uint8_t* begin, const uint8_t* end) {
  if (ends == LineEnds::byte) return end > begin && end[-1] == '\r' ? 1 : 0;
  if (end - begin < 2) return 0;
  const uint8_t* u = end - 2;
  const bool cr =
      (ends == LineEnds::utf16be) ? u[0] == 0 && u[1] == '\r' : u[0] == '\r' && u[1] == 0;
  return cr ? 2 : 0;
}
