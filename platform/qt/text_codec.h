// Bytes of the viewer to desktop text and back. The screen shows every byte through code
// page 437; text that leaves the program (clipboard, printer) keeps valid UTF-8 as it is.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

namespace platform::qt {

// Each byte as its code page 437 glyph (what the OEM fixed font shows).
QString OemGlyphs(const uint8_t* bytes, int count);
// Valid UTF-8 sequences as they are; every other byte of 0x80..0xFF as its code page 437
// character; ASCII unchanged, and tab, CR and LF too (so lines stay lines); the other control
// bytes as the glyphs the screen shows for them (0x00 a blank).
QString DesktopText(const uint8_t* bytes, size_t count);
// The byte that shows character c in code page 437, or -1 when none does. ASCII maps to itself.
int OemByteFor(char32_t c);

}  // namespace platform::qt
