// The desktop's drawing of characters beyond one byte, offscreen: a wide character covers its
// two cells, with the system's fallback fonts or, where no font has the glyph, a box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/qt/fonts.h"
#include "platform/qt/surface.h"
#include "tests/qt/desktop_support.h"

namespace platform::qt {
namespace {

class WideGlyphTest : public QtTest {
 protected:
  // Draws text as TextOutW does at cell column 1 of a fresh white surface.
  void Draw(const std::u32string& text) {
    surface_.Resize(cell_ * 8, line_);
    surface_.Fill(RECT{0, 0, cell_ * 8, line_}, 0x00FFFFFF, {RECT{0, 0, cell_ * 8, line_}});
    std::u32string chars;
    std::vector<uint8_t> cells;
    core::LayOutCharacters(text.data(), static_cast<int>(text.size()), &chars, &cells);
    surface_.Characters(cell_, 0, chars.data(), cells.data(), static_cast<int>(chars.size()),
                        FontKind::OemFixed, 0, 0x00FFFFFF, true, {RECT{0, 0, cell_ * 8, line_}});
  }

  // True when cell column c holds a pixel that is not white.
  bool Inked(int c) {
    const QImage& image = surface_.Image();
    const int scale = surface_.Scale();
    for (int y = 0; y < line_ * scale; ++y) {
      for (int x = c * cell_ * scale; x < (c + 1) * cell_ * scale; ++x) {
        if (image.pixelColor(x, y) != QColor(Qt::white)) return true;
      }
    }
    return false;
  }

  ImageSurface surface_{nullptr, false, {}, {}};
  int cell_ = OemMetrics().tmAveCharWidth;
  int line_ = OemMetrics().tmHeight;
};

TEST_F(WideGlyphTest, WideCharactersCoverTwoCellsNarrowOnesOne) {
  struct Case {
    const char* what;
    std::u32string text;
    std::vector<bool> inked;  // cells 0 to 3
  } const cases[] = {
      {"emoji from a fallback font", U"\U0001F600", {false, true, true, false}},
      {"CJK, glyph or box", U"\u4e2d", {false, true, true, false}},
      {"wide character in the OEM font", U"\u2614", {false, true, true, false}},
      {"Latin", U"\u00e9", {false, true, false, false}},
      {"no font has it: a box", U"\ue000", {false, true, false, false}},
      {"a mark onto the cell before", U"e\u0301x", {false, true, true, false}},
      {"an invalid byte's OEM glyph",
       std::u32string{kByteAsCharacter + 0xE9},
       {false, true, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Draw(c.text);
    for (int cell = 0; cell < 4; ++cell) EXPECT_EQ(Inked(cell), c.inked[cell]) << "cell " << cell;
  }
}

// A control byte with a mark drawn onto it shows the byte's OEM glyph under the mark, as the
// same glyph's character with the mark does; the control character itself has no glyph.
TEST_F(WideGlyphTest, AMarkOnAControlByteIsDrawnOnTheBytesGlyph) {
  Draw(U"\x01\u0301");
  const QImage onByte = surface_.Image().copy();
  Draw(U"\u263a\u0301");
  EXPECT_EQ(onByte, surface_.Image());
  Draw(U" \u0301");
  EXPECT_NE(onByte, surface_.Image());
}

}  // namespace
}  // namespace platform::qt
