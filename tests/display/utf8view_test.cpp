// The text view of UTF-8 documents: the cells each kind of line gives, the block boundary and
// the window's end inside a character, horizontal scrolling through wide characters.
#include <string>

#include "display/display.h"
#include "display/textcells.h"
#include "fileaccess/filewindow.h"
#include "state/viewer.h"
#include "tests/display/display_support.h"

namespace {

using Utf8ViewTest = DisplayTest;

TEST_F(Utf8ViewTest, EachKindOfLineGivesItsCells) {
  struct Case {
    const char* what;
    std::string bytes;
    bool utf8;  // chosen at the load
    const char* row;
  } const cases[] = {
      {"ASCII looks the same", "plain text\n", false, " plain text"},
      {"Latin", "Caf\xC3\xA9 cr\xC3\xA8me\n", true, " Caf\\u{e9} cr\\u{e8}me"},
      {"Greek", "\xCE\xB1\xCE\xB2\xCE\xB3 abc\n", true, " \\u{3b1}\\u{3b2}\\u{3b3} abc"},
      {"Cyrillic", "\xD0\x94\xD0\xBE\xD0\xBC\n", true, " \\u{414}\\u{43e}\\u{43c}"},
      {"CJK wide", "\xE4\xB8\xAD\xE6\x96\x87x\n", true, " \\u{4e2d}\\+\\u{6587}\\+x"},
      {"combining marks", "e\xCC\x81!a\xCC\x81\xCC\xA3\n", true, " \\u{65+301}!\\u{61+301+323}"},
      {"emoji", "\xF0\x9F\x98\x80.\n", true, " \\u{1f600}\\+."},
      {"BOM not shown", "\xEF\xBB\xBFhi\n", true, " hi"},
      {"tabs by cells", "\xE4\xB8\xAD\tx\n", true, " \\u{4e2d}\\+      x"},
      {"controls as today", "\xC3\xA9\x01\x0C.\n", true, " \\u{e9}\\x01 ."},
      {"Latin-1 stays OEM", "caf\xE9\n", false, " caf\\xe9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each line a program of its own: the state and the display start afresh.
    TearDown();
    SetUp();
    Open("line.txt", c.bytes);
    EXPECT_EQ(viewer.document.characterSet == CharacterSet::utf8, c.utf8);
    EXPECT_EQ(Text(0), c.row);
  }
}

// Switched to UTF-8 as the menu item does: every byte outside a valid sequence keeps its OEM
// glyph.
TEST_F(Utf8ViewTest, InvalidBytesShowTheirOemGlyphs) {
  Open("mixed.txt", "\xC3\xA9 \xFF\xE9\x80 \xE4\xB8 ok\n");
  ASSERT_EQ(viewer.document.characterSet, CharacterSet::oem);
  viewer.document.characterSet = CharacterSet::utf8;
  InvalidateRect(window, nullptr, TRUE);
  session->Pump();
  EXPECT_EQ(Text(0), " \\u{e9} \\xff\\xe9\\x80 \\xe4\\xb8 ok");
}

// Lines of 64 bytes, but line 255 holds a character across offset 16384 and line 511 one
// across the window's end at 32768.
std::string AcrossBoundaries() {
  std::string text;
  const std::string plain = std::string(63, '-') + "\n";
  for (int line = 0; line < 600; ++line) {
    if (line == 255) {
      text += std::string(62, 'a') + "\xE4\xB8\xAD" + "z\n";  // 67 bytes
    } else if (line == 511) {
      text += std::string(59, 'a') + "\xE4\xB8\xAD" + "z\n";
    } else {
      text += plain;
    }
  }
  return text;
}

TEST_F(Utf8ViewTest, CharacterAcrossTheBlockAndTheWindowEnd) {
  const std::string text = AcrossBoundaries();
  ASSERT_EQ(text.substr(16382, 3), "\xE4\xB8\xAD");
  ASSERT_EQ(text.substr(32766, 3), "\xE4\xB8\xAD");
  Open("across.txt", text);
  ASSERT_EQ(viewer.document.characterSet, CharacterSet::utf8);
  for (const int line : {255, 511}) {
    SCOPED_TRACE(line);
    Run("vscroll thumbposition " + std::to_string(line));
    EXPECT_EQ(Text(0), " " + std::string(line == 255 ? 62 : 59, 'a') + "\\u{4e2d}\\+z");
    EXPECT_EQ(Text(1), " " + std::string(63, '-'));
  }
}

TEST_F(Utf8ViewTest, HorizontalScrollingCountsCellsThroughWideCharacters) {
  std::string wide;
  for (int i = 0; i < 50; ++i) wide += "\xE4\xB8\xAD";  // 100 cells
  Open("wide.txt", wide + "x\nshort\n");
  // The widest line in cells (with its LF), not in bytes.
  EXPECT_EQ(viewer.view.maxLineWidth, 102);
  std::string page;
  for (int i = 0; i < 37; ++i) page += "\\u{4e2d}\\+";
  EXPECT_EQ(Row(0), " " + page + "\\u{4e2d}");
  Run("hscroll linedown");
  EXPECT_EQ(viewer.view.firstColumn, 1);
  EXPECT_EQ(Row(0), page + "\\u{4e2d}\\+");
  Run("hscroll linedown");
  EXPECT_EQ(Row(0), "\\+" + page + "\\u{4e2d}");
  EXPECT_EQ(Snapshot(), FullRepaint());
  // At the far right the line's last character and its end are shown.
  EXPECT_EQ(viewer.view.maxFirstColumn, 102 - 75);
  Run("hscroll thumbposition 27");
  EXPECT_EQ(viewer.view.firstColumn, 27);
  EXPECT_EQ(Text(0), page + "x");
  EXPECT_EQ(Snapshot(), FullRepaint());
}

TEST(Utf8Row, StopsAtTheCellLimitAndKeepsWholeCharacters) {
  const std::string line = "ab\xE4\xB8\xAD\tc";
  char32_t out[16];
  const auto* bytes = reinterpret_cast<const uint8_t*>(line.data());
  const Utf8Row all = BuildUtf8Row(bytes, line.size(), true, false, out, 16, 100);
  EXPECT_EQ(all.elements, 8);  // a, b, the character, 4 blanks, c
  EXPECT_EQ(all.cells, 9);
  EXPECT_EQ(all.bytes, line.size());
  // A wide character that would pass the limit is left out whole.
  const Utf8Row cut = BuildUtf8Row(bytes, line.size(), true, false, out, 16, 3);
  EXPECT_EQ(cut.elements, 2);
  EXPECT_EQ(cut.cells, 2);
  EXPECT_EQ(cut.bytes, 2u);
  // The tab's blanks stop at the limit too.
  const Utf8Row tab = BuildUtf8Row(bytes, line.size(), true, false, out, 16, 6);
  EXPECT_EQ(tab.cells, 6);
  EXPECT_EQ(tab.bytes, 6u);
}

}  // namespace
