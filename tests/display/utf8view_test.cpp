// The text view of UTF-8 documents: the cells each kind of line gives, the block boundary and
// the window's end inside a character, horizontal scrolling through wide characters.
#include <algorithm>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/textcells.h"
#include "fileaccess/filewindow.h"
#include "resources/qvdlg.h"
#include "shell/viewer.h"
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
      {"ASCII is UTF-8 and looks the same", "plain text\n", true, " plain text"},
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
  Command(IDM_CHARSETFIRST + static_cast<int>(CharacterSet::utf8));
  ASSERT_EQ(viewer.document.characterSet, CharacterSet::utf8);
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
  // The character cut by the left edge is a blank.
  EXPECT_EQ(Row(0), " " + page + "\\u{4e2d}");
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

// The screen report's cells of a UTF-8 line of ASCII, "\xC3\xA9" and the wide "\xE4\xB8\xAD".
std::vector<std::string> CellsOf(const std::string& line) {
  std::vector<std::string> cells;
  for (size_t i = 0; i < line.size();) {
    if (line.compare(i, 2, "\xC3\xA9") == 0) {
      cells.emplace_back("\\u{e9}");
      i += 2;
    } else if (line.compare(i, 3, "\xE4\xB8\xAD") == 0) {
      cells.emplace_back("\\u{4e2d}");
      cells.emplace_back("\\+");
      i += 3;
    } else {
      cells.emplace_back(1, line[i++]);
    }
  }
  return cells;
}

// Cells [from, from + count) as a row shows them, trailing blanks left out.
std::string Shown(const std::vector<std::string>& cells, size_t from, size_t count) {
  std::string row;
  for (size_t k = from; k < std::min(cells.size(), from + count); ++k) row += cells[k];
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

// A line of numbered pieces with two- and three-byte characters, so a row taken from the
// wrong byte or cell shows.
std::string NumberedUtf8(size_t size) {
  std::string line;
  for (int n = 0; line.size() < size; ++n) {
    line += "<" + std::to_string(n) + (n % 3 == 0 ? "\xE4\xB8\xAD" : "\xC3\xA9") + ">";
  }
  return line;
}

TEST_F(Utf8ViewTest, LongLineScrollsToItsLastColumn) {
  const std::string line = NumberedUtf8(200000);
  const std::vector<std::string> cells = CellsOf(line);
  Open("long.txt", "a\xC3\xA9\nb\n" + line + "\nend\n");
  ASSERT_EQ(viewer.document.characterSet, CharacterSet::utf8);
  const int64_t width = static_cast<int64_t>(cells.size()) + 1;
  const int columns = viewer.view.clientWidth / viewer.view.charWidth;
  // The range covers the cells the line gives, though the window holds only 32 KB of it.
  Run("hscroll thumbtrack 16000");
  EXPECT_EQ(viewer.view.maxLineWidth, width);
  EXPECT_EQ(viewer.view.maxFirstColumn, width - columns);
  Run("hscroll thumbtrack 32767");
  ASSERT_EQ(viewer.view.firstColumn, viewer.view.maxFirstColumn);
  const size_t first = static_cast<size_t>(viewer.view.firstColumn - 1);
  EXPECT_EQ(Text(2), Shown(cells, first, columns + 1));
  EXPECT_EQ(Text(2).substr(Text(2).size() - 1), ">") << "the line's last cell is shown";
  EXPECT_EQ(Text(3), "");
  // Positions before, across and past the window's end; a step by key repaints the same.
  for (const int position : {1, 9000, 16384, 30000}) {
    SCOPED_TRACE(position);
    Run("hscroll thumbtrack " + std::to_string(position));
    EXPECT_EQ(Text(2), Shown(cells, static_cast<size_t>(viewer.view.firstColumn - 1),
                             static_cast<size_t>(columns + 1)));
  }
  Run("key Right");
  EXPECT_EQ(Snapshot(), FullRepaint());
}

// A line that starts near the window's end and goes on past it, with a character across the
// window's last byte.
TEST_F(Utf8ViewTest, LineAcrossTheWindowsEnd) {
  std::string text = "\xC3\xA9\n";
  while (text.size() < 32000) text += std::string(63, '-') + "\n";
  const auto lineNumber = std::count(text.begin(), text.end(), '\n');
  const std::string line =
      std::string(32767 - text.size(), 'a') + "\xE4\xB8\xAD" + NumberedUtf8(3000);
  text += line + "\nend\n";
  ASSERT_EQ(text.substr(32767, 3), "\xE4\xB8\xAD");
  const std::vector<std::string> cells = CellsOf(line);
  Open("across.txt", text);
  ASSERT_EQ(viewer.document.characterSet, CharacterSet::utf8);
  Run("vscroll thumbposition " + std::to_string(lineNumber));
  ASSERT_EQ(Text(0).substr(0, 4), " aaa");
  const int columns = viewer.view.clientWidth / viewer.view.charWidth;
  for (const int position : {700, 767, 768, 2000}) {
    SCOPED_TRACE(position);
    Run("hscroll thumbposition " + std::to_string(position));
    ASSERT_EQ(viewer.view.firstColumn, position);
    EXPECT_EQ(Text(0),
              Shown(cells, static_cast<size_t>(position - 1), static_cast<size_t>(columns + 1)));
    EXPECT_EQ(Text(1), "") << "the short line after it has no cells there";
  }
}

TEST_F(Utf8ViewTest, WideCharacterCutByTheLeftEdgeIsBlank) {
  // The second line only gives the range to scroll through.
  Open("cut.txt",
       "a\xE4\xB8\xAD"
       "bc\xE4\xB8\xAD"
       "d\xC3\xA9\n" +
           std::string(200, '-') + "\n");
  ASSERT_EQ(viewer.document.characterSet, CharacterSet::utf8);
  struct Case {
    int firstColumn;
    const char* text;
  } const cases[] = {
      {1, "a\\u{4e2d}\\+bc\\u{4e2d}\\+d\\u{e9}"},
      {2, "\\u{4e2d}\\+bc\\u{4e2d}\\+d\\u{e9}"},
      {3, " bc\\u{4e2d}\\+d\\u{e9}"},  // its second cell
      {6, "\\u{4e2d}\\+d\\u{e9}"},
      {7, " d\\u{e9}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstColumn);
    Run("hscroll thumbposition " + std::to_string(c.firstColumn));
    ASSERT_EQ(viewer.view.firstColumn, c.firstColumn);
    EXPECT_EQ(Text(0), c.text);
    EXPECT_EQ(Snapshot(), FullRepaint());
  }
}
