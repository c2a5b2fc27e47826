// Glyph mapping through the shared code page 437 table.
#include "platform/terminal/glyphs.h"

#include "platform/cp437.h"

namespace platform::terminal {

// Turns code page 437 bytes into characters the terminal can print: the byte indexes the shared
// table, and without Unicode the result passes through a mapping to ASCII that ends in a period
// for whatever it doesn't know.
char32_t Glyph(uint8_t b, bool unicode) {
  const char32_t ch = kCp437[b];
  return unicode ? ch : AsciiStandIn(ch);
}

char32_t AsciiStandIn(char32_t ch) {
  if (ch >= 0x20 && ch < 0x7F) return ch;
  // Latin-1 letters without their accents.
  static const char kLatin[] =
      "AAAAAAACEEEEIIII"   // C0
      "DNOOOOOxOUUUUYTs"   // D0
      "aaaaaaaceeeeiiii"   // E0
      "dnooooo/ouuuuyty";  // F0
  // The table must keep one letter for each code from 0xC0 to 0xFF, in order: é (0xE9) gives index
  // 41, an e.
  if (ch >= 0xC0 && ch <= 0xFF) return static_cast<char32_t>(kLatin[ch - 0xC0]);
  if (ch == 0xA0) return U' ';
  if (ch >= 0x2500 && ch <= 0x257F) {
    switch (ch) {
      case 0x2500:
      case 0x2550:
        return U'-';
      case 0x2502:
      case 0x2551:
        return U'|';
      // What is neither a plain horizontal nor a plain vertical line, such as a corner or a tee,
      // becomes a plus.
      default:
        return U'+';
    }
  }
  switch (ch) {
    case 0x2591:
      return U':';  // light shade: a scroll bar's track
    case 0x2592:
    case 0x2593:
    case 0x2588:
    case 0x25A0:
      return U'#';
    case 0x2580:
    case 0x2584:
    case 0x258C:
    case 0x2590:
      return U'#';
    case 0x25B2:
    case 0x2191:
      return U'^';
    case 0x25BC:
    case 0x2193:
      return U'v';
    case 0x25C4:
    case 0x2190:
      return U'<';
    case 0x25BA:
    case 0x2192:
      return U'>';
    case 0x2022:
    case 0x2219:
    case 0x00B7:
    case 0x25CF:
      return U'*';
    case 0x221A:
    case 0x2713:
      return U'x';
    case 0x00B0:
      return U'o';
    default:
      return U'.';
  }
}

}  // namespace platform::terminal
