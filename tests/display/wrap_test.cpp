// Wrapped rows against a model: the test wraps the same lines on its own (every row of the
// whole file, cell by cell) and the screen must show the model's rows from the model's place
// after every move, on short, long and very long lines in the OEM set and UTF-8, with tabs,
// wide characters and combining marks.
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "display/wraprows.h"
#include "resources/qvdlg.h"
#include "shell/viewer.h"
#include "tests/display/display_support.h"

namespace {

// One cell as the screen report writes it.
using Cell = std::string;

struct ModelRow {
  size_t line = 0;
  std::vector<Cell> cells;
  int64_t firstByte = 0;  // file offset of the first byte the row shows
};

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", value);
  return text;
}

Cell ByteCell(uint8_t byte) {
  if (byte == '\\') return "\\\\";
  if (byte >= 0x20 && byte <= 0x7E) return std::string(1, static_cast<char>(byte));
  char text[8];
  std::snprintf(text, sizeof text, "\\x%02x", byte);
  return text;
}

// The characters of the model's UTF-8 lines: every sequence valid, and only these wide
// characters and marks (the fixtures use no others).
bool Wide(uint32_t c) {
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x1F300 && c <= 0x1FAFF);
}
bool Mark(uint32_t c) {
  return c >= 0x300 && c <= 0x36F;
}

struct Character {
  std::vector<uint32_t> points;  // a base and the marks drawn onto it
  bool tab = false;
  int cells = 1;
  int64_t offset = 0;
};

// A line's characters, each with its marks.
std::vector<Character> Characters(const std::string& line, bool utf8, int64_t start) {
  std::vector<Character> out;
  size_t i = 0;
  while (i < line.size()) {
    const auto b = static_cast<uint8_t>(line[i]);
    uint32_t c = b;
    size_t n = 1;
    if (utf8 && b >= 0xC0) {
      n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
      c = b & (0x7F >> n);
      for (size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<uint8_t>(line[i + k]) & 0x3F);
    }
    if (utf8 && Mark(c) && !out.empty()) {
      out.back().points.push_back(c);
    } else {
      Character ch;
      ch.points.push_back(c);
      ch.tab = b == '\t';
      ch.cells = utf8 && Wide(c) ? 2 : 1;
      ch.offset = start + static_cast<int64_t>(i);
      out.push_back(ch);
    }
    i += n;
  }
  return out;
}

Cell CharacterCell(const Character& ch, bool utf8) {
  if (!utf8) return ByteCell(static_cast<uint8_t>(ch.points[0]));
  if (ch.points.size() == 1 && ch.points[0] < 0x80)
    return ByteCell(static_cast<uint8_t>(ch.points[0]));
  std::string text = "\\u{";
  for (size_t k = 0; k < ch.points.size(); ++k) text += (k > 0 ? "+" : "") + Hex(ch.points[k]);
  return text + "}";
}

// Every row of the file: cut before the character that would pass `cells` (a tab's blanks
// go on into the next row), the filter's tabs to every 8th cell of the line.
std::vector<ModelRow> WrapAll(const std::vector<std::string>& lines, bool utf8, int64_t cells) {
  std::vector<ModelRow> rows;
  int64_t start = 0;
  for (size_t l = 0; l < lines.size(); ++l) {
    ModelRow row;
    row.line = l;
    row.firstByte = start;
    int64_t cell = 0;
    for (const Character& ch : Characters(lines[l], utf8, start)) {
      const int64_t width = ch.tab ? (cell / 8 + 1) * 8 - cell : ch.cells;
      for (int64_t k = 0; k < width; ++k) {
        if (static_cast<int64_t>(row.cells.size()) == cells ||
            (!ch.tab && k == 0 && static_cast<int64_t>(row.cells.size()) + width > cells)) {
          rows.push_back(row);
          row.cells.clear();
          row.firstByte = ch.offset;
        }
        if (ch.tab) {
          row.cells.push_back(" ");
        } else if (k == 0) {
          row.cells.push_back(CharacterCell(ch, utf8));
        } else {
          row.cells.push_back("\\+");
        }
      }
      cell += width;
    }
    rows.push_back(row);
    start += static_cast<int64_t>(lines[l].size()) + 1;
  }
  return rows;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

class WrapTest : public DisplayTest {
 protected:
  void OpenWrapped(const std::vector<std::string>& lines, bool utf8) {
    lines_ = lines;
    utf8_ = utf8;
    Open("wrapped.txt", Joined(lines));
    // A file of ASCII alone loads as UTF-8: the OEM cases choose the OEM set.
    if (!utf8) Command(IDM_CHARSETFIRST + static_cast<int>(CharacterSet::oem));
    ASSERT_EQ(viewer.document.characterSet == CharacterSet::utf8, utf8);
    Command(IDM_WRAPLINES);
    ASSERT_EQ(viewer.view.wrapLines, 1);
    Remodel();
  }
  void Remodel() {
    cells_ = WrapCells(viewer.view);
    rows_ = WrapAll(lines_, utf8_, cells_);
    screenRows_ = static_cast<int64_t>(Screen().size());
  }

  // The model's page from row index `at`, as the screen's rows without trailing blanks.
  std::vector<std::string> ModelPage(int64_t at) const {
    std::vector<std::string> page;
    for (int64_t r = 0; r < screenRows_; ++r) {
      std::string text = " ";
      const int64_t k = at + r;
      if (k < static_cast<int64_t>(rows_.size())) {
        for (const Cell& cell : rows_[static_cast<size_t>(k)].cells) text += cell;
      }
      page.push_back(Trimmed(text));
    }
    return page;
  }

  // The screen and the view's place agree with the model at row index `at`.
  void ExpectAt(int64_t at, const std::string& after) {
    SCOPED_TRACE(after);
    std::vector<std::string> screen = Screen();
    for (std::string& row : screen) row = Trimmed(row);
    const ModelRow& top = rows_[static_cast<size_t>(at)];
    int64_t rowInLine = 0;
    while (at - rowInLine > 0 && rows_[static_cast<size_t>(at - rowInLine - 1)].line == top.line) {
      ++rowInLine;
    }
    ASSERT_EQ(viewer.view.topLine, LineNumber(static_cast<int64_t>(top.line)));
    ASSERT_EQ(viewer.view.topRow, rowInLine);
    ASSERT_EQ(screen, ModelPage(at));
  }

  // A run of moves, each checked against the model's own move.
  void WalkAbout(unsigned seed, int moves) {
    const int64_t last = static_cast<int64_t>(rows_.size()) - 1;
    const int64_t page = std::max<int64_t>(screenRows_ - 1, 1);
    int64_t at = 0;
    ExpectAt(at, "start");
    std::mt19937 random(seed);
    const char* keys[] = {"Down", "Up", "PageDown", "PageUp", "Home", "End"};
    const int weights[] = {30, 20, 25, 15, 2, 3};
    std::discrete_distribution<int> pick(std::begin(weights), std::end(weights));
    for (int m = 0; m < moves; ++m) {
      const int k = pick(random);
      Run(std::string("key ") + keys[k]);
      switch (k) {
        case 0:
          at = std::min(at + 1, last);
          break;
        case 1:
          at = std::max<int64_t>(at - 1, 0);
          break;
        case 2:
          at = std::min(at + page, last);
          break;
        case 3:
          at = std::max<int64_t>(at - page, 0);
          break;
        case 4:
          at = 0;
          break;
        default:
          at = last;
          break;
      }
      ExpectAt(at, "move " + std::to_string(m) + ": " + keys[k]);
      if (HasFatalFailure()) return;
    }
  }

  std::vector<std::string> lines_;
  bool utf8_ = false;
  int64_t cells_ = 0;
  int64_t screenRows_ = 0;
  std::vector<ModelRow> rows_;
};

// Lines around the row's width: shorter, exact, one more, with tabs that straddle the cut.
std::vector<std::string> OemLines(int64_t cells) {
  std::vector<std::string> lines = {"short", "", std::string(static_cast<size_t>(cells), 'x'),
                                    std::string(static_cast<size_t>(cells) + 1, 'y')};
  std::string tabs;
  for (int i = 0; i < 40; ++i) tabs += "ab\tc" + std::string(static_cast<size_t>(i % 7), 'd');
  lines.push_back(tabs);
  lines.push_back(std::string(static_cast<size_t>(cells) - 3, 'z') + "\t\tq");
  std::string high;
  for (int i = 0; i < 40; ++i) high += static_cast<char>(0x80 + i * 3);
  lines.push_back(high + "\\end");
  for (int i = 0; i < 30; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

TEST_F(WrapTest, OemShortAndLongLinesAgreeWithTheModel) {
  ASSERT_NO_FATAL_FAILURE(OpenWrapped(OemLines(74), false));
  ASSERT_EQ(cells_, 74);  // 75 full cells, the margin first
  WalkAbout(1, 160);
}

// A line far past the window (checkpoints, the rows read from the file) among short ones.
TEST_F(WrapTest, OemVeryLongLineAgreesWithTheModel) {
  std::vector<std::string> lines = {"first"};
  std::string longLine;
  for (int i = 0; longLine.size() < 200000; ++i) {
    longLine += "word" + std::to_string(i) + (i % 11 == 0 ? "\t" : " ");
  }
  lines.push_back(longLine);
  lines.push_back("after");
  ASSERT_NO_FATAL_FAILURE(OpenWrapped(lines, false));
  WalkAbout(2, 120);
  // End puts the last row on top, and Up from the next line reaches the long line's last row.
  Run("key End");
  ExpectAt(static_cast<int64_t>(rows_.size()) - 1, "End");
  Run("key Up");
  Run("key Up");
  ExpectAt(static_cast<int64_t>(rows_.size()) - 3, "Up twice from the end");
}

std::vector<std::string> Utf8Lines(int64_t cells) {
  const std::string wide = "\xE4\xB8\xAD";       // 中
  const std::string accent = "e\xCC\x81";        // e and a combining acute
  const std::string emoji = "\xF0\x9F\x98\x80";  // a wide emoji
  std::vector<std::string> lines = {"caf\xC3\xA9"};
  // A wide character on the row's last cell goes to the next row whole.
  lines.push_back(std::string(static_cast<size_t>(cells) - 1, 'a') + wide + "b");
  // A mark after the row's last cell stays on it.
  lines.push_back(std::string(static_cast<size_t>(cells) - 1, 'c') + accent + "next");
  std::string mixed;
  for (int i = 0; i < 120; ++i) {
    mixed += (i % 3 == 0   ? wide
              : i % 3 == 1 ? accent
                           : emoji) +
             "\t" + std::string(static_cast<size_t>(i % 5), 'w');
  }
  lines.push_back(mixed);
  std::string wides;
  for (int i = 0; i < 200; ++i) wides += wide;
  lines.push_back("x" + wides);
  for (int i = 0; i < 20; ++i) lines.push_back("\xCE\xB1 " + std::to_string(i));
  return lines;
}

TEST_F(WrapTest, Utf8WideCharactersTabsAndMarksAgreeWithTheModel) {
  ASSERT_NO_FATAL_FAILURE(OpenWrapped(Utf8Lines(74), true));
  WalkAbout(3, 160);
}

// UTF-16LE with its byte order mark: the same characters as the UTF-8 lines, the same rows.
std::string Utf16le(const std::string& utf8) {
  std::string out = "\xFF\xFE";
  for (const Character& ch : Characters(utf8, true, 0)) {
    for (uint32_t c : ch.points) {
      auto unit = [&out](uint32_t u) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
      };
      if (c >= 0x10000) {
        unit(0xD800 + ((c - 0x10000) >> 10));
        unit(0xDC00 + ((c - 0x10000) & 0x3FF));
      } else {
        unit(c);
      }
    }
  }
  return out;
}

TEST_F(WrapTest, Utf16AgreesWithTheModel) {
  lines_ = Utf8Lines(74);
  utf8_ = true;
  Open("wrapped16.txt", Utf16le(Joined(lines_)));
  ASSERT_EQ(viewer.document.characterSet, CharacterSet::utf16le);
  Command(IDM_WRAPLINES);
  Remodel();
  WalkAbout(5, 120);
}

TEST_F(WrapTest, Utf8VeryLongLineAgreesWithTheModel) {
  std::vector<std::string> lines = {"\xCE\xB1\xCE\xB2"};
  std::string longLine;
  for (int i = 0; longLine.size() < 150000; ++i) {
    longLine += (i % 4 == 0 ? "\xE4\xB8\xAD" : "o") + std::string(i % 7 == 0 ? "\t" : "") +
                (i % 9 == 0 ? "e\xCC\x81" : "");
  }
  lines.push_back(longLine);
  lines.push_back("\xCE\xB3");
  ASSERT_NO_FATAL_FAILURE(OpenWrapped(lines, true));
  WalkAbout(4, 120);
}

// A narrower window cuts the rows anew and keeps the byte that was on top on the top row.
TEST_F(WrapTest, ResizeCutsTheRowsAgainAndKeepsTheTopByte) {
  ASSERT_NO_FATAL_FAILURE(OpenWrapped(OemLines(74), false));
  for (int i = 0; i < 9; ++i) Run("key Down");
  const ModelRow before = rows_[9];
  Run("resize 300 375");
  Remodel();
  ASSERT_LT(cells_, 74);
  // The new top row is the one that shows the old top row's first byte.
  int64_t at = 0;
  for (size_t k = 0; k < rows_.size(); ++k) {
    if (rows_[k].line == before.line && rows_[k].firstByte <= before.firstByte) {
      at = static_cast<int64_t>(k);
    }
  }
  ExpectAt(at, "after the resize");
  EXPECT_EQ(Run("scrollbars"), "vscroll range=0.." + std::to_string(lines_.size() - 1) +
                                   " pos=" + std::to_string(viewer.view.topLine.get()) +
                                   "\nhscroll range=0..0 pos=0 hidden\n");
}

// Wrapping off again shows the line on top from its start, with the sideways range back.
TEST_F(WrapTest, OffAgainShowsTheTopLineUnwrapped) {
  ASSERT_NO_FATAL_FAILURE(OpenWrapped(OemLines(74), false));
  for (int i = 0; i < 4; ++i) Run("key Down");
  ASSERT_EQ(viewer.view.topLine, LineNumber(3));
  ASSERT_EQ(viewer.view.topRow, 1);
  Command(IDM_WRAPLINES);
  EXPECT_EQ(viewer.view.wrapLines, 0);
  EXPECT_EQ(viewer.view.topLine, LineNumber(3));
  EXPECT_EQ(viewer.view.topRow, 0);
  EXPECT_EQ(Text(0), " " + std::string(74, 'y') + "y");
  EXPECT_GT(viewer.view.maxFirstColumn, 0);
}

// The thumb still maps lines: a drag puts a line's first row on top, and the keys go on in
// rows from there. Keyboard marking grows the block by lines, all of a line's rows inverse.
TEST_F(WrapTest, TheThumbMapsLinesAndMarkingTakesWholeLines) {
  ASSERT_NO_FATAL_FAILURE(OpenWrapped(OemLines(74), false));
  Run("vscroll thumbtrack 4");
  int64_t at = 0;
  while (rows_[static_cast<size_t>(at)].line != 4) ++at;
  ExpectAt(at, "thumb on line 4");
  Run("key Down");
  ExpectAt(at + 1, "Down from there");
  Run("key Home");
  Run("key Down Down Down");  // line 3, its row 0
  Run("key F2 Down F3");
  EXPECT_EQ(viewer.view.mark.markFirst, LineNumber(3));
  EXPECT_EQ(viewer.view.mark.markLast, LineNumber(4));
  EXPECT_EQ(CellColors(0, 5), kInverse);
  EXPECT_EQ(CellColors(1, 1), kInverse);  // line 3's second row
  EXPECT_EQ(CellColors(2, 1), kNormal);   // line 4
}

// Switching the character set cuts the rows anew around the byte on top; back from the hex
// display, a line starts at its first row.
TEST_F(WrapTest, AnotherCharacterSetKeepsTheTopByte) {
  ASSERT_NO_FATAL_FAILURE(OpenWrapped(Utf8Lines(74), true));
  Run("key Down Down Down Down Down Down");  // line 3 (wide characters, tabs, marks), row 1
  ASSERT_EQ(viewer.view.topLine, LineNumber(3));
  ASSERT_EQ(viewer.view.topRow, 1);
  const int64_t byte = rows_[6].firstByte;
  Command(IDM_CHARSETFIRST + static_cast<int>(CharacterSet::oem));
  ASSERT_EQ(viewer.document.characterSet, CharacterSet::oem);
  utf8_ = false;
  Remodel();
  int64_t at = 0;
  for (size_t k = 0; k < rows_.size(); ++k) {
    if (rows_[k].line == 3 && rows_[k].firstByte <= byte) at = static_cast<int64_t>(k);
  }
  ExpectAt(at, "as OEM");
  Command(IDM_HEXDISPLAY);
  Command(IDM_TEXTDISPLAY);
  // Back on the line of the hex view's top row (a row of 16 bytes from a multiple of 16).
  EXPECT_EQ(viewer.view.topLine, LineNumber(2));
  EXPECT_EQ(viewer.view.topRow, 0);
}

// Find backward shows the row of the last occurrence in the found line.
TEST_F(WrapTest, FindBackwardShowsTheRowOfTheLastOccurrence) {
  std::vector<std::string> lines;
  for (int i = 0; i < 60; ++i) lines.push_back("filler " + std::to_string(i));
  lines.push_back("mark " + std::string(300, '.') + "mark" + std::string(100, '.'));
  for (int i = 0; i < 60; ++i) lines.push_back("more " + std::to_string(i));
  ASSERT_NO_FATAL_FAILURE(OpenWrapped(lines, false));
  Run("key End");
  session_->Queue("settext 401 \"MARK\"");
  session_->Queue("click 136");  // backward
  session_->Queue("click 1");
  Command(IDM_FIND);
  EXPECT_EQ(viewer.view.foundLine, LineNumber(60));
  EXPECT_EQ(viewer.view.topLine, LineNumber(60));
  EXPECT_EQ(viewer.view.topRow, 305 / 74);  // the second "mark" at cell 305
  EXPECT_EQ(CellColors(0, 1), kInverse);
}

}  // namespace
