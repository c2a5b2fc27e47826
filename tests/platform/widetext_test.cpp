// Characters beyond one byte: the cells the OEM font gives each character, the layout the wide
// text call makes of them, and what the cell surface keeps and the report shows of each cell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/cells/cells.h"
#include "platform/core/core.h"
#include "platform/headless/script.h"

namespace platform::headless {
namespace {

TEST(CharCells, WideFullwidthCombiningAndTheRest) {
  struct Case {
    char32_t c;
    int cells;
  } const cases[] = {
      {U'a', 1},
      {0x01, 1},
      {0x7F, 1},
      {0xE9, 1},  // ASCII, controls, Latin
      {0x3B1, 1},
      {0x434, 1},
      {0x5D0, 1},
      {0xAD, 1},  // Greek, Cyrillic, Hebrew
      {0x300, 0},
      {0x301, 0},
      {0x36F, 0},
      {0x20DD, 0},  // combining marks
      {0x200D, 0},
      {0xFE0F, 0},
      {0xFEFF, 0},
      {0x1160, 0},  // joiners, selectors
      {0x4E2D, 2},
      {0x3042, 2},
      {0xAC00, 2},
      {0xFF21, 2},  // CJK, kana, Hangul, FW
      {0x1F600, 2},
      {0x1F44D, 2},
      {0x20000, 2},
      {0x3FFFD, 2},  // emoji, ideograph planes
      {0x9FFF, 2},
      {0x2FFF0, 2},
      {0xFF61, 1},
      {0x10FFFF, 1},  // unassigned in wide blocks
      {0x2500, 1},
      {0xFFFD, 1},
      {0x1100, 2},
      {0x11FF, 0},
      // Marks that are East Asian wide still go onto the character before them.
      {0x3099, 0},
      {0x309A, 0},
      {0x302A, 0},
      {0x302D, 0},
      {0x309B, 2},
      {0x3029, 2},
      {0x302E, 2},
      {0x3000, 2},
      // One rule for conjoining jamo: vowels and finals in either block join the syllable.
      {0x1160, 0},
      {0xD7B0, 0},
      {0xD7CB, 0},
      {0xD7FB, 0},
      {0xA960, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetCharCells(c.c), c.cells) << std::hex << static_cast<unsigned>(c.c);
  }
  // The blocks answered before the tables are looked at: the tables agree on every character.
  for (char32_t c = 0; c < 0x10000; ++c) {
    if (GetCharCells(c) != GetCharCellsFromTables(c)) {
      ADD_FAILURE() << std::hex << static_cast<unsigned>(c);
      break;
    }
  }
}

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// Draws text as TextOutW does: the core's layout, then the surface.
void Draw(CellSurface& s, int x, int y, const std::u32string& text, const Region& clip = {}) {
  std::u32string chars;
  std::vector<uint8_t> cells;
  core::LayOutCharacters(text.data(), static_cast<int>(text.size()), &chars, &cells);
  s.Characters(x, y, chars.data(), cells.data(), static_cast<int>(chars.size()), FontKind::OemFixed,
               kBlack, kBlue, true, clip);
}

// A row as `screen` shows it.
std::string Screen(const CellSurface& s, int row) {
  std::string out;
  for (int c = 0; c < s.Columns(); ++c) {
    const Cell cell = s.At(c, row);
    out += EscapeCell(cell, cell.character >= kFirstCluster ? &s.Cluster(cell.character) : nullptr);
  }
  return out;
}

constexpr char32_t B(uint8_t byte) {
  return kByteAsCharacter + byte;
}

TEST(WideText, EachCharacterTakesItsCellsAndTheReportNamesIt) {
  struct Case {
    const char* what;
    int x;
    std::u32string text;
    Region clip;
    const char* row;
  };
  const Case cases[] = {
      {"ASCII as bytes", 0, U"abc\x01", {}, "abc\\x01    "},
      {"Latin", 0, U"Caf\u00e9", {}, "Caf\\u{e9}    "},
      {"wide takes two", 0, U"\u4e2d\u6587!", {}, "\\u{4e2d}\\+\\u{6587}\\+!   "},
      {"mark onto the cell before", 0, U"e\u0301x", {}, "\\u{65+301}x      "},
      {"two marks", 0, U"a\u0301\u0323", {}, "\\u{61+301+323}       "},
      {"leading mark has a cell", 0, U"\u0301a", {}, "\\u{301}a      "},
      {"bytes as their glyphs", 0, std::u32string{B(0xE9), B(0x80), U'z'}, {}, "\\xe9\\x80z     "},
      {"mark onto a byte", 0, std::u32string{B(0xE9), 0x301}, {}, "\\u{xe9+301}       "},
      {"mark onto a control byte",
       0,
       U"\x01\u0301\x7f\u0301",
       {},
       "\\u{x01+301}\\u{x7f+301}      "},
      {"decomposed kana", 0, U"\u304b\u3099a", {}, "\\u{304b+3099}\\+a     "},
      {"none a character", 0, std::u32string{0xD800, 0x110000}, {}, "\\u{fffd}\\u{fffd}      "},
      {"wide cut by the left edge", -8, U"\u4e2db", {}, "\\+b      "},
      {"wide cut by the right edge", 48, U"ab\u4e2d", {}, "      ab"},
      {"clip keeps cells by their left pixel",
       0,
       U"\u4e2d\u4e2d",
       {RECT{8, 0, 24, 12}},
       " \\+\\u{4e2d}     "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CellSurface s(64, 12);
    Draw(s, c.x, 0, c.text, c.clip);
    EXPECT_EQ(Screen(s, 0), c.row);
  }
}

TEST(WideText, BytesFillsAndScrollsKeepCharactersWhereTheCellsGo) {
  CellSurface s(64, 36);
  Draw(s, 0, 0, U"\u00e9\u4e2d\u00e9\u00e9");
  // Bytes written over characters leave no character behind.
  const uint8_t ab[] = {'a', 'b'};
  s.Text(0, 0, ab, 2, FontKind::OemFixed, kBlack, kBlue, true, {});
  EXPECT_EQ(Screen(s, 0), "ab\\+\\u{e9}\\u{e9}   ");
  // Scrolling moves the characters with their cells.
  s.Scroll(0, 12, RECT{0, 0, 64, 36});
  EXPECT_EQ(Screen(s, 1), "ab\\+\\u{e9}\\u{e9}   ");
  s.Scroll(8, 0, RECT{0, 0, 64, 36});
  EXPECT_EQ(Screen(s, 1), "aab\\+\\u{e9}\\u{e9}  ");
  // A fill blanks them.
  s.Fill(RECT{0, 12, 32, 24}, kWhite, {});
  EXPECT_EQ(Screen(s, 1), "    \\u{e9}\\u{e9}  ");
  // A resize keeps what stays inside.
  s.Resize(48, 24);
  EXPECT_EQ(Screen(s, 1), "    \\u{e9}\\u{e9}");
}

// Many different marked characters in turn: the cells still showing one keep it.
TEST(WideText, ClustersStayRightWhenTheTableIsPruned) {
  CellSurface s(16, 12);
  Draw(s, 0, 0, U"a\u0301");
  for (char32_t i = 0; i < 5000; ++i)
    Draw(s, 8, 0, std::u32string{U'b', 0x300 + (i % 112), 0x591 + (i / 112)});
  EXPECT_EQ(Screen(s, 0), "\\u{61+301}\\u{62+347+5bd}");
}

}  // namespace
}  // namespace platform::headless
