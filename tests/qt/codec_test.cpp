// The byte tables of the desktop: glyphs on screen, text on the clipboard and the printer.
#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "platform/qt/text_codec.h"

namespace platform::qt {
namespace {

// The length goes along, so a zero byte inside the string does not end it.
QString Desktop(const std::string& bytes) {
  return DesktopText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// On screen each byte becomes one character: 0x00 a blank, the tab a circle, 0xFF a no-break
// space.
TEST(OemGlyphsTest, ControlAndHighBytesShowTheirCodePageGlyphs) {
  const uint8_t bytes[] = {0x00, 0x01, 0x09, 0x41, 0x7F, 0xB3, 0xC4, 0xDB, 0xFF};
  EXPECT_EQ(OemGlyphs(bytes, 9), QString::fromUtf8(" \u263A\u25CBA\u2302\u2502\u2500\u2588\u00A0"));
}

// Tab, CR and LF pass through here, though OemGlyphs gives the tab a glyph. Valid UTF-8 is found
// piece by piece: in DB C3 A9 the first byte cannot pair with C3, so it turns into its block
// glyph, while C3 A9 stays the letter U+00E9.
TEST(DesktopTextTest, Utf8KeptOtherBytesAsTheScreenShowsThem) {
  struct Case {
    const char* name;
    std::string bytes;
    QString text;
  } cases[] = {
      {"ascii with line breaks", "a\tb\r\nc", QStringLiteral("a\tb\r\nc")},
      {"valid utf-8", "caf\xC3\xA9 \xE2\x82\xAC", QString::fromUtf8("caf\u00E9 \u20AC")},
      {"lone high bytes", "\x82t\xE9", QString::fromUtf8("\u00E9t\u0398")},
      {"truncated sequence at the end", "ok\xE2\x82", QString::fromUtf8("ok\u0393\u00E9")},
      {"overlong form is not utf-8", "\xC0\xAF", QString::fromUtf8("\u2514\u00BB")},
      {"surrogate is not utf-8", "\xED\xA0\x80", QString::fromUtf8("\u03C6\u00E1\u00C7")},
      {"mixed", "\xDB\xC3\xA9", QString::fromUtf8("\u2588\u00E9")},
      // Pasted as the screen shows them, not as invisible controls.
      {"control bytes", std::string("\x01\x1A\x7F\x00x", 5),
       QString::fromUtf8("\u263A\u2192\u2302 x")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Desktop(c.bytes), c.text);
  }
}

TEST(OemByteForTest, TypedCharactersBecomeTheBytesTheScreenShows) {
  EXPECT_EQ(OemByteFor(U'a'), 'a');
  EXPECT_EQ(OemByteFor(U'\u00E9'), 0x82);
  EXPECT_EQ(OemByteFor(U'\u2588'), 0xDB);
  // The euro sign has no byte to stand for it, and -1 lies outside the byte range.
  EXPECT_EQ(OemByteFor(U'\u20AC'), -1);
}

}  // namespace
}  // namespace platform::qt
