// Decoding a UTF-8 line into the characters of its row.
#include "display/textcells.h"

#include <algorithm>
#include <cstring>

#include "fileaccess/charsets.h"
#include "fileaccess/filewindow.h"
#include "fileaccess/lineends.h"
#include "fileaccess/utf8.h"
#include "platform/api.h"

namespace {

struct Character {
  char32_t c = 0;
  size_t length = 1;
  int cells = 1;
};

// The character at line[i] and the cells it takes; a zero-cell mark only after another.
Character NextCharacter(const uint8_t* line, size_t i, size_t count, bool atStart) {
  const uint8_t byte = line[i];
  Character ch;
  ch.c = kByteAsCharacter + byte;
  // Two-byte sequences and the three-byte ones whose second byte has the full range are most
  // of any text: decoded here; the rest by DecodeUtf8.
  if (byte >= 0xC2 && byte <= 0xDF && i + 1 < count && (line[i + 1] & 0xC0) == 0x80) {
    ch.c = (static_cast<char32_t>(byte & 0x1F) << 6) | (line[i + 1] & 0x3F);
    ch.length = 2;
  } else if (byte >= 0xE1 && byte <= 0xEF && byte != 0xED && i + 2 < count &&
             (line[i + 1] & 0xC0) == 0x80 && (line[i + 2] & 0xC0) == 0x80) {
    ch.c = (static_cast<char32_t>(byte & 0x0F) << 12) |
           (static_cast<char32_t>(line[i + 1] & 0x3F) << 6) | (line[i + 2] & 0x3F);
    ch.length = 3;
  } else {
    const Utf8Step step = DecodeUtf8(line + i, count - i);
    if (step.valid) ch.c = step.character;
    ch.length = step.length;
  }
  if (ch.length > 1) {
    ch.cells = ch.c < 0x300 ? 1 : GetCharCells(ch.c);
    if (ch.cells == 0 && atStart) ch.cells = 1;
  }
  return ch;
}

// Bytes a sequence led by byte takes; 1 for a byte that leads none.
size_t SequenceLength(uint8_t byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return 2;
  if (byte >= 0xE0 && byte <= 0xEF) return 3;
  if (byte >= 0xF0 && byte <= 0xF4) return 4;
  return 1;
}

// A sequence begun at line[i] whose bytes go on past count: decided by the next piece.
bool CutSequence(const uint8_t* line, size_t i, size_t count) {
  const size_t need = SequenceLength(line[i]);
  if (i + need <= count) return false;
  for (size_t k = i + 1; k < count; ++k) {
    if ((line[k] & 0xC0) != 0x80) return false;
  }
  return true;
}

// Blanked by the filter outside of tabs.
constexpr bool Filtered(uint8_t byte) {
  return byte == 0x00 || byte == 0x08 || byte == 0x0B || byte == 0x0C || byte == 0x0D;
}

int64_t NextTabStop(int64_t cell) {
  return (cell / 8 + 1) * 8;
}

}  // namespace

Utf8Character Utf8CharacterAt(const uint8_t* line, size_t i, size_t count, bool atStart) {
  const Character ch = NextCharacter(line, i, count, atStart);
  return Utf8Character{ch.c, ch.length, ch.cells};
}

bool Utf8SequenceCut(const uint8_t* line, size_t i, size_t count) {
  return CutSequence(line, i, count);
}

void Utf8Walk::Blanks(int64_t from, int64_t to) {
  for (int64_t k = std::max(from, first); k < std::min(to, end); ++k) Put(U' ');
}

void Utf8Walk::Control(uint8_t byte) {
  const int64_t at = cell;
  if (filter && byte == 0x09) {
    cell = NextTabStop(at);
    Blanks(at, cell);
  } else {
    ++cell;
    if (at >= first && at < end) Put(filter && Filtered(byte) ? U' ' : byte);
  }
  lastShown = at >= first && at < end;
  atStart = false;
}

void Utf8Walk::Shown(char32_t c, int cells) {
  atStart = false;
  if (cells == 0) {
    if (lastShown) Put(c);  // drawn onto the cell before it
    return;
  }
  const int64_t at = cell;
  cell += cells;
  lastShown = at >= first && cell <= end;
  if (lastShown) {
    Put(c);
  } else if (at < first && cell > first) {
    Blanks(first, cell);  // the part of a wide character past the left edge
  }
}

size_t Utf8Walk::FeedSet(const uint8_t* line, size_t count, bool final) {
  size_t i = 0;
  while (i < count) {
    const DecodedCharacter d = DecodeCharacter(set, line + i, count - i);
    if (d.cut && !final) break;  // the next piece decides
    const char32_t c = d.character;
    if (!d.valid) {
      // A byte that begins no character shows its OEM glyph.
      const uint8_t byte = line[i];
      Shown(byte < 0x80 ? byte : kByteAsCharacter + byte, 1);
    } else if (c < 0x20 || c == 0x7F) {
      Control(static_cast<uint8_t>(c));
    } else if (c < 0x80) {
      Shown(c, 1);
    } else if (c < 0xA0) {
      // A C1 control is no character to draw: the glyph of its byte (its unit's low byte).
      Shown(kByteAsCharacter + c, 1);
    } else {
      int cells = c < 0x300 ? 1 : GetCharCells(c);
      if (cells == 0 && atStart) cells = 1;
      Shown(c, cells);
    }
    i += d.length;
  }
  return i;
}

size_t Utf8Walk::Feed(const uint8_t* line, size_t count, bool final) {
  if (set != CharacterSet::utf8) return FeedSet(line, count, final);
  size_t i = 0;
  while (i < count) {
    const uint8_t byte = line[i];
    if (byte >= 0x20 && byte < 0x7F) {
      // A run of printable ASCII, a cell each: its shown part copied at once.
      size_t j = i + 1;
      while (j < count && line[j] >= 0x20 && line[j] < 0x7F) ++j;
      const int64_t at = cell;
      cell += static_cast<int64_t>(j - i);
      const int64_t a = std::max(at, first), b = std::min(cell, end);
      for (int64_t k = a; k < b && elements < size; ++k) out[elements++] = line[i + (k - at)];
      lastShown = cell - 1 >= first && cell - 1 < end;
      atStart = false;
      i = j;
      continue;
    }
    if (byte < 0x80) {
      const int64_t at = cell;
      if (filter && byte == 0x09) {
        cell = NextTabStop(at);
        Blanks(at, cell);
      } else {
        ++cell;
        if (at >= first && at < end) Put(filter && Filtered(byte) ? U' ' : byte);
      }
      lastShown = at >= first && at < end;
      atStart = false;
      ++i;
      continue;
    }
    // The two-byte and the common three-byte sequences of a character of one cell or two,
    // decoded here: most of any text beyond ASCII.
    if (i + 2 < count) {
      const uint8_t b1 = line[i + 1];
      char32_t c = 0;
      size_t length = 0;
      if (byte >= 0xC2 && byte <= 0xDF && (b1 & 0xC0) == 0x80) {
        c = (static_cast<char32_t>(byte & 0x1F) << 6) | (b1 & 0x3F);
        length = 2;
      } else if (byte >= 0xE1 && byte <= 0xEF && byte != 0xED && (b1 & 0xC0) == 0x80 &&
                 (line[i + 2] & 0xC0) == 0x80) {
        c = (static_cast<char32_t>(byte & 0x0F) << 12) | (static_cast<char32_t>(b1 & 0x3F) << 6) |
            (line[i + 2] & 0x3F);
        length = 3;
      }
      const int cells = length != 0 ? GetCharCells(c) : 0;
      if (cells != 0) {
        const int64_t at = cell;
        cell += cells;
        lastShown = at >= first && cell <= end;
        if (lastShown) {
          Put(c);
        } else if (at < first && cell > first) {
          Blanks(first, cell);  // the part of a wide character past the left edge
        }
        atStart = false;
        i += length;
        continue;
      }
    }
    if (!final && CutSequence(line, i, count)) break;
    const Character ch = NextCharacter(line, i, count, atStart);
    atStart = false;
    i += ch.length;
    if (ch.cells == 0) {
      if (lastShown) Put(ch.c);  // drawn onto the cell before it
      continue;
    }
    const int64_t at = cell;
    cell += ch.cells;
    lastShown = at >= first && cell <= end;
    if (lastShown) {
      Put(ch.c);
    } else if (at < first && cell > first) {
      Blanks(first, cell);  // the part of a wide character past the left edge
    }
  }
  return i;
}

Utf8Cells LineCharacters(const LineBytes& line, int64_t first, uint32_t cells, bool filter,
                         bool skipBom, char32_t* out, int size, int64_t measureBytes,
                         CharacterSet set) {
  Utf8Walk w;
  w.set = set;
  w.first = first < 0 ? 0 : first;
  w.end = w.first + cells;
  w.filter = filter;
  w.out = out;
  w.size = size;
  w.cell = line.cell;
  w.atStart = line.cell == 0;
  bool ended = !line.goesOn;
  // Room for the bytes of a sequence cut by a piece's end before the next piece.
  static uint8_t chunk[kLineChunk + 4];
  size_t carry = 0;
  if (line.held != nullptr) {
    const size_t bom = skipBom ? ByteOrderMarkBytes(set, line.held, line.heldLength) : 0;
    const size_t used = bom + w.Feed(line.held + bom, line.heldLength - bom, ended);
    carry = line.heldLength - used;
    std::memcpy(chunk, line.held + used, carry);
  }
  int64_t at = line.next;
  int64_t walkedPast = 0;  // bytes walked after the last shown cell
  while (!ended && (w.cell < w.end || walkedPast < measureBytes)) {
    uint8_t* const read = chunk + carry;
    const size_t got = line.document == nullptr
                           ? 0
                           : ReadDocumentBytes(*line.document, FileOffset(at), read, kLineChunk);
    const size_t piece = LinePiece(read, got, &ended, at, LineEndsOf(set));
    const bool shown = w.cell >= w.end;
    const size_t total = carry + piece;
    const size_t used = w.Feed(chunk, total, ended);
    if (shown) walkedPast += static_cast<int64_t>(piece);
    at += static_cast<int64_t>(piece);
    carry = total - used;
    std::memmove(chunk, chunk + used, carry);
  }
  Utf8Cells result;
  result.elements = w.elements;
  result.reached = w.cell;
  result.ended = ended;
  return result;
}

Utf8Row BuildUtf8Row(const uint8_t* line, size_t count, bool filter, bool skipBom, char32_t* out,
                     int size, int cellLimit) {
  Utf8Row row;
  size_t i = skipBom && StartsWithUtf8Bom(line, count) ? 3 : 0;
  while (i < count && row.elements < size) {
    const uint8_t byte = line[i];
    if (byte < 0x80) {
      if (filter && byte == 0x09) {
        int stop = static_cast<int>(NextTabStop(row.cells));
        if (stop > cellLimit) stop = cellLimit;
        if (stop - row.cells > size - row.elements) stop = row.cells + (size - row.elements);
        while (row.cells < stop) {
          out[row.elements++] = U' ';
          ++row.cells;
        }
      } else {
        if (row.cells >= cellLimit) break;
        out[row.elements++] = filter && Filtered(byte) ? U' ' : byte;
        ++row.cells;
      }
      ++i;
      continue;
    }
    const Character ch = NextCharacter(line, i, count, row.elements == 0);
    if (row.cells + ch.cells > cellLimit) break;
    out[row.elements++] = ch.c;
    row.cells += ch.cells;
    i += ch.length;
  }
  row.bytes = i;
  return row;
}
