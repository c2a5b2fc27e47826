// The characters the terminal shows for the program's bytes: code page 437 glyphs as Unicode in
// a UTF-8 locale, ASCII stand-ins otherwise; and the backend's own drawing characters.
#pragma once

#include <cstdint>

namespace platform::terminal {

// The character for byte b as the OEM fixed font shows it.
char32_t Glyph(uint8_t b, bool unicode);
// An ASCII character that stands for ch on a terminal without UTF-8.
char32_t AsciiStandIn(char32_t ch);
// A drawing character (a box line, an arrow, a shade) or its stand-in.
inline char32_t Draw(char32_t ch, bool unicode) {
  return unicode ? ch : AsciiStandIn(ch);
}

}  // namespace platform::terminal
