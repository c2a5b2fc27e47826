// Text of characters beyond one byte: the layout TextOutW gives them in the font's cells, and
// what a surface or a printer without a drawing of its own makes of them.
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/utf8_text.h"

namespace platform {
namespace {

bool IsByte(char32_t c) {
  return c < 0x80 || (c >= kByteAsCharacter + 0x80 && c <= kByteAsCharacter + 0xFF);
}

// UTF-8 of a character, or the byte it stands for.
void AppendBytes(char32_t c, std::string* out) {
  if (c >= 0x80 && IsByte(c)) {
    out->push_back(static_cast<char>(c - kByteAsCharacter));
  } else {
    AppendUtf8(out, c);
  }
}

}  // namespace

void Surface::Characters(int x, int y, const char32_t* chars, const uint8_t* cells, int count,
                         FontKind font, COLORREF text, COLORREF bk, bool opaque,
                         const Region& clip) {
  std::string bytes;
  for (int i = 0; i < count; ++i) {
    if (cells[i] == 0) continue;
    bytes.push_back(IsByte(chars[i]) ? static_cast<char>(chars[i] & 0xFF) : '?');
    if (cells[i] == 2) bytes.push_back(' ');
  }
  Text(x, y, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()), font,
       text, bk, opaque, clip);
}

void PrinterDevice::TextOutW(int x, int y, const char32_t* chars, int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) AppendBytes(chars[i], &bytes);
  TextOut(x, y, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
}

namespace core {

void LayOutCharacters(const char32_t* text, int count, std::u32string* chars,
                      std::vector<uint8_t>* cells) {
  chars->resize(static_cast<size_t>(count));
  if (cells != nullptr) cells->resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    char32_t c = text[i];
    if (c < 0x300) {  // one cell, and a character as it is
      (*chars)[static_cast<size_t>(i)] = c;
      if (cells != nullptr) (*cells)[static_cast<size_t>(i)] = 1;
      continue;
    }
    const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
    if (c > 0x10FFFF || (surrogate && !IsByte(c))) c = 0xFFFD;
    (*chars)[static_cast<size_t>(i)] = c;
    if (cells == nullptr) continue;
    int n = c < 0x300 || IsByte(c) ? 1 : GetCharCells(c);
    if (n == 0 && i == 0) n = 1;  // a mark with no cell before it in the call
    (*cells)[static_cast<size_t>(i)] = static_cast<uint8_t>(n);
  }
}

}  // namespace core
}  // namespace platform
