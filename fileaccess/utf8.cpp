// Decoding UTF-8 and choosing a loaded document's character set.
#include "fileaccess/utf8.h"

#include "fileaccess/charsets.h"
#include "fileaccess/document.h"
#include "fileaccess/filewindow.h"
#include "fileaccess/scan.h"
#include "platform/api.h"

// Decodes one UTF-8 sequence at a time, and on that rests both the choice of a document's
// character set and the width of a line in cells. ChooseCharacterSet hands the held window to
// LooksLikeUtf8, which jumps over ASCII runs and decodes only what lies between them. The decoder
// reads the first byte unchecked, so count must be at least 1, which both calling loops ensure.
Utf8Step DecodeUtf8(const uint8_t* bytes, size_t count) {
  Utf8Step step;
  const uint8_t lead = bytes[0];
  if (lead < 0x80) {
    step.character = lead;
    step.valid = true;
    return step;
  }
  size_t length = 0;
  char32_t c = 0;
  // The second byte's range rules out overlong forms, surrogates and values past U+10FFFF.
  uint8_t low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return step;
  }
  for (size_t i = 1; i < length; ++i) {
    // Reached only when the bytes present all fit, so a wrong byte before the end counts as
    // invalid, not cut.
    if (i >= count) {
      step.cut = true;
      return step;
    }
    const uint8_t next = bytes[i];
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return step;
    // Each further byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    c = (c << 6) | (next & 0x3F);
  }
  step.character = c;
  step.length = static_cast<uint8_t>(length);
  step.valid = true;
  return step;
}

bool IsValidUtf8(const uint8_t* bytes, size_t count, bool cutAllowed) {
  size_t i = 0;
  while (i < count) {
    i += AsciiPrefix(bytes + i, count - i);
    if (i == count) break;
    const Utf8Step step = DecodeUtf8(bytes + i, count - i);
    if (step.cut) return cutAllowed;  // the window's end cuts it: what came before decides
    if (!step.valid) return false;
    i += step.length;
  }
  return true;
}

void ChooseCharacterSet(Document& doc, const DisplayOptions& options) {
  // UTF-16 is chosen before the count, which its lines need.
  if (IsUtf16(doc.characterSet) && doc.fileLoaded == 1) return;
  doc.characterSet = CharacterSet::oem;
  if (doc.fileLoaded != 1 || doc.lineBreakText != 1 || options.hexFileType == 1 ||
      options.forcedText == 1 || doc.window.buffer == nullptr || doc.window.dataEnd == nullptr) {
    return;
  }
  // ASCII is UTF-8 too: a window of it is shown the same in either set, and the lines added
  // to a followed log beyond it are most likely UTF-8.
  const FileWindow& w = doc.window;
  const size_t held = static_cast<size_t>(w.dataEnd - w.buffer);
  const bool cutAllowed = w.bufferFileOffset + held < w.documentSize;
  // The byte order mark says UTF-8 whatever follows it.
  if (StartsWithUtf8Bom(w.buffer, held) || IsValidUtf8(w.buffer, held, cutAllowed)) {
    doc.characterSet = CharacterSet::utf8;
  }
}

uint32_t Utf8LineCells(const uint8_t* bytes, size_t count, bool skipBom) {
  size_t i = skipBom && StartsWithUtf8Bom(bytes, count) ? 3 : 0;
  const size_t start = i;
  uint32_t cells = 0;
  while (i < count) {
    if (bytes[i] < 0x80) {
      const size_t run = AsciiPrefix(bytes + i, count - i);
      cells += static_cast<uint32_t>(run);
      i += run;
      continue;
    }
    const Utf8Step step = DecodeUtf8(bytes + i, count - i);
    if (!step.valid) {
      ++cells;
    } else {
      const int n = GetCharCells(step.character);
      cells += n == 0 && i == start ? 1 : static_cast<uint32_t>(n);
    }
    i += step.length;
  }
  return cells;
}
