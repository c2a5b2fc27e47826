// Conversions between the viewer's bytes and desktop text.
#include "platform/qt/text_codec.h"

#include "platform/qt/cp437_table.h"

namespace platform::qt {

QString OemGlyphs(const uint8_t* bytes, int count) {
  QString text;
  text.reserve(count);
  for (int i = 0; i < count; ++i) text.append(QChar(kCp437[bytes[i]]));
  return text;
}

namespace {

// Length of the valid UTF-8 sequence at p (at most n bytes available), or 0 when none starts
// there. Overlong forms, surrogates and values past U+10FFFF are not valid.
size_t Utf8Length(const uint8_t* p, size_t n, char32_t* value) {
  const uint8_t b = p[0];
  size_t length = 0;
  char32_t c = 0, minimum = 0;
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2, c = b & 0x1F, minimum = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3, c = b & 0x0F, minimum = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4, c = b & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  if (length > n) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    c = (c << 6) | (p[i] & 0x3F);
  }
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  *value = c;
  return length;
}

}  // namespace

QString DesktopText(const uint8_t* bytes, size_t count) {
  QString text;
  text.reserve(static_cast<qsizetype>(count));
  size_t i = 0;
  while (i < count) {
    const uint8_t b = bytes[i];
    if (b < 0x80) {
      // Tab and the line-end bytes keep their meaning; other controls show as the screen
      // shows them (0x01 a smiling face, 0x00 a blank).
      const bool plain = (b >= 0x20 && b < 0x7F) || b == '\t' || b == '\n' || b == '\r';
      text.append(plain ? QChar(b) : QChar(kCp437[b]));
      ++i;
      continue;
    }
    char32_t c = 0;
    if (const size_t length = Utf8Length(bytes + i, count - i, &c)) {
      text.append(QString::fromUcs4(&c, 1));
      i += length;
    } else {
      text.append(QChar(kCp437[b]));
      ++i;
    }
  }
  return text;
}

int OemByteFor(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<int>(c);
  for (int b = 0x80; b < 256; ++b) {
    if (kCp437[b] == c) return b;
  }
  return -1;
}

}  // namespace platform::qt
