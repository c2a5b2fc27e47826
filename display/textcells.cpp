// Decoding a UTF-8 line into the characters of its row.
#include "display/textcells.h"

#include "fileaccess/utf8.h"
#include "platform/api.h"
#include "state/viewer.h"

namespace {

// Blanked by the filter: NUL, backspace, tab, vertical tab, form feed and CR.
constexpr bool Filtered(uint8_t byte) {
  return byte == 0x00 || byte == 0x08 || byte == 0x09 || byte == 0x0B || byte == 0x0C ||
         byte == 0x0D;
}

}  // namespace

Utf8Row BuildUtf8Row(const uint8_t* line, size_t count, bool filter, bool skipBom, char32_t* out,
                     int size, int cellLimit) {
  Utf8Row row;
  size_t i = skipBom && StartsWithUtf8Bom(line, count) ? 3 : 0;
  while (i < count && row.elements < size) {
    const uint8_t byte = line[i];
    if (byte < 0x80) {
      if (filter && byte == 0x09) {
        int stop = (row.cells / 8 + 1) * 8;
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
    char32_t c = kByteAsCharacter + byte;
    size_t length = 1;
    // Two-byte sequences and the three-byte ones whose second byte has the full range are most
    // of any text: decoded here; the rest by DecodeUtf8.
    if (byte >= 0xC2 && byte <= 0xDF && i + 1 < count && (line[i + 1] & 0xC0) == 0x80) {
      c = (static_cast<char32_t>(byte & 0x1F) << 6) | (line[i + 1] & 0x3F);
      length = 2;
    } else if (byte >= 0xE1 && byte <= 0xEF && byte != 0xED && i + 2 < count &&
               (line[i + 1] & 0xC0) == 0x80 && (line[i + 2] & 0xC0) == 0x80) {
      c = (static_cast<char32_t>(byte & 0x0F) << 12) |
          (static_cast<char32_t>(line[i + 1] & 0x3F) << 6) | (line[i + 2] & 0x3F);
      length = 3;
    } else {
      const Utf8Step step = DecodeUtf8(line + i, count - i);
      if (step.valid) c = step.character;
      length = step.length;
    }
    int cells = 1;
    if (length > 1) {
      cells = c < 0x300 ? 1 : GetCharCells(c);
      if (cells == 0 && row.elements == 0) cells = 1;
    }
    if (row.cells + cells > cellLimit) break;
    out[row.elements++] = c;
    row.cells += cells;
    i += length;
  }
  row.bytes = i;
  return row;
}

void DrawUtf8Row(HDC dc, int x, int y, const uint8_t* line, size_t count, bool skipBom,
                 char32_t* buffer, int size) {
  const bool filter = viewer.options.asciiFilter == 1;
  const Utf8Row row =
      line != nullptr ? BuildUtf8Row(line, count, filter, skipBom, buffer, size, size) : Utf8Row{};
  TextOutW(dc, x, y, buffer, row.elements);
}
