// Dialogs and native pieces in a real terminal (tmux) at sizes they were not drawn for: they
// are clipped or fitted, keep working, and the program goes on.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/terminal/tmux_support.h"

namespace {

using terminal_test::Tmux;

const std::string kProgram = terminal_test::ProgramUnderTest();

class TerminalDialogs : public testing::Test {
 protected:
  void SetUp() override {
    if (!terminal_test::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    char pattern[] = "/tmp/qvdlg-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::ofstream out(dir_ + "/lines.txt", std::ios::binary);
    for (int i = 0; i < 200; ++i) out << "line " << i << ": the quick brown fox\n";
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  std::string Viewer(const std::string& file = "lines.txt") const {
    return "sh -c '" + kProgram + " --terminal " + dir_ + "/" + file + "; echo exit=$?; sleep 60'";
  }
  static bool HasMenuBar(const std::vector<std::string>& lines) {
    return !lines.empty() && lines[0].find("Fil") != std::string::npos;
  }
  // The row of the pane that holds text, or -1.
  static int RowOf(const std::vector<std::string>& lines, const std::string& text) {
    for (size_t r = 0; r < lines.size(); ++r)
      if (lines[r].find(text) != std::string::npos) return static_cast<int>(r);
    return -1;
  }

  std::string dir_;
};

// Squeezed to 14 columns with the Open or the print dialog up, the program goes on: the piece
// is clipped, and back at full width it shows whole and still takes its keys.
TEST_F(TerminalDialogs, NarrowTerminalClipsOpenAndPrintDialogs) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    std::string shows;
  };
  const Case cases[] = {{"open", {"M-f", "o"}, "Folder: "}, {"print", {"M-p", "f"}, "PDF file:"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tmux tmux(80, 24, Viewer(), dir_);
    ASSERT_TRUE(tmux.WaitFor(HasMenuBar)) << tmux.Screen();
    tmux.Keys(c.keys);
    ASSERT_TRUE(tmux.WaitForText(c.shows)) << tmux.Screen();
    tmux.Resize(14, 24);
    EXPECT_TRUE(tmux.WaitFor([](const std::vector<std::string>& l) {
      return RowOf(l, "exit=") < 0 && l.size() == 24 && RowOf(l, "\u250c") > 0 &&
             l[static_cast<size_t>(RowOf(l, "\u250c"))].rfind("\u250c", 0) == 0;
    })) << tmux.Screen();
    tmux.Type("x");
    tmux.Resize(13, 5);
    tmux.Resize(80, 24);
    EXPECT_TRUE(tmux.WaitForText(c.shows)) << tmux.Screen();
    EXPECT_LT(RowOf(tmux.Lines(), "exit="), 0) << tmux.Screen();
    tmux.Keys({"Escape"});
    EXPECT_TRUE(tmux.WaitFor([&](const std::vector<std::string>& l) {
      return RowOf(l, c.shows) < 0 && HasMenuBar(l);
    })) << tmux.Screen();
    // Esc ends the program (after the box that says a cancelled print job was not printed).
    for (int i = 0; i < 3 && !tmux.WaitForText("exit=", 1000); ++i) tmux.Keys({"Escape"});
    EXPECT_TRUE(tmux.WaitForText("exit=0")) << tmux.Screen();
  }
}

// A message box takes its buttons' mnemonics as every box does, alone or with Alt: the file
// that was missing is there when Retry is pressed by its letter.
TEST_F(TerminalDialogs, MessageBoxTakesItsButtonsMnemonics) {
  for (const char* key : {"r", "M-r"}) {
    SCOPED_TRACE(key);
    const std::string name = std::string("late") + (key[0] == 'M' ? "-alt" : "") + ".txt";
    Tmux tmux(80, 24, Viewer(name), dir_);
    ASSERT_TRUE(tmux.WaitForText("Retry")) << tmux.Screen();
    std::ofstream(dir_ + "/" + name) << "made after the box opened\n";
    tmux.Keys({key});
    EXPECT_TRUE(tmux.WaitForText("made after the box opened")) << tmux.Screen();
    tmux.Keys({"Escape"});
    EXPECT_TRUE(tmux.WaitForText("exit=0")) << tmux.Screen();
  }
}

// The characters of a pane row (its UTF-8 decoded), so that columns can be counted.
std::u32string Characters(const std::string& row) {
  std::u32string out;
  for (size_t i = 0; i < row.size();) {
    const auto b = static_cast<unsigned char>(row[i]);
    const size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    char32_t c = n == 1 ? b : b & (0xFF >> (n + 1));
    for (size_t k = 1; k < n && i + k < row.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(row[i + k]) & 0x3F);
    out.push_back(c);
    i += n;
  }
  return out;
}

size_t Borders(const std::string& row) {
  const std::u32string chars = Characters(row);
  return static_cast<size_t>(std::count(chars.begin(), chars.end(), U'\u2502'));
}

// At 80 x 24 the Display Mode dialog shows whole: OK and Cancel on screen, every label inside
// its group box (a label's row has as many borders as a row the groups hold nothing wide on).
TEST_F(TerminalDialogs, DisplayModeFitsAndItsLabelsStayInTheirGroups) {
  Tmux tmux(80, 24, Viewer(), dir_);
  ASSERT_TRUE(tmux.WaitFor(HasMenuBar)) << tmux.Screen();
  tmux.Keys({"M-o", "d"});
  ASSERT_TRUE(tmux.WaitForText("FileType")) << tmux.Screen();
  EXPECT_TRUE(tmux.WaitForText("[ Cancel ]")) << tmux.Screen();
  const std::vector<std::string> lines = tmux.Lines();
  EXPECT_GE(RowOf(lines, "OK"), 0) << tmux.Screen();
  // The dialog's two sides and those of the groups the row crosses (the Display group ends
  // above Warnings ON).
  const std::pair<const char*, size_t> rows[] = {{"Auto detect", 6},
                                                 {"Hex (binary)", 6},
                                                 {"TEXT", 6},
                                                 {"ASCII Filter", 6},
                                                 {"Warnings ON", 4}};
  for (const auto& [label, borders] : rows) {
    const int row = RowOf(lines, label);
    ASSERT_GE(row, 0) << label;
    EXPECT_EQ(Borders(lines[static_cast<size_t>(row)]), borders) << label << "\n" << tmux.Screen();
  }
  tmux.Keys({"Enter"});
  EXPECT_TRUE(tmux.WaitFor([](const std::vector<std::string>& l) {
    return RowOf(l, "FileType") < 0;
  })) << tmux.Screen();
}

// Where a row of a dialog puts a control's text against the next control's mark or against a
// border: answers the first such row and column, or an empty text.
std::string GluedOn(const std::vector<std::string>& lines) {
  const auto isLine = [](char32_t c) { return c >= U'\u2500' && c <= U'\u257f'; };
  const auto isShape = [](char32_t c) { return c >= U'\u25a0' && c <= U'\u25ff'; };
  for (size_t r = 1; r < lines.size(); ++r) {
    const std::u32string row = Characters(lines[r]);
    // From the box's left side on: the page behind it is the file's text.
    size_t side = 0;
    while (side < row.size() && !isLine(row[side])) ++side;
    for (size_t c = side + 1; c < row.size(); ++c) {
      const char32_t before = row[c - 1], at = row[c];
      const bool mark = (at == U'(' || at == U'[' || at == U'<') && c + 2 < row.size() &&
                        (row[c + 1] == U' ' || row[c + 1] == U'\u2022' || row[c + 1] == U'x');
      const bool border = at == U'\u2502';
      if (!(mark || border) || before == U' ' || isLine(before) || (border && isShape(before)))
        continue;
      return "row " + std::to_string(r) + " column " + std::to_string(c) + ": " + lines[r];
    }
  }
  return "";
}

// At 80 columns no dialog puts a label against the next control or a border: the Find
// dialog's "Regular expression" keeps a blank before "Backward" (its template's columns are
// one cell closer than the terminal's radio buttons need).
TEST_F(TerminalDialogs, NoLabelRunsIntoTheNextControl) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    std::string shows;
  };
  const Case cases[] = {
      {"find", {"F8"}, "Enter Text to find:"},
      {"filter", {"M-s", "i"}, "Show the lines that hold:"},
      {"go to", {"C-g"}, "Line number"},
      {"display mode", {"M-o", "d"}, "FileType"},
      {"colors", {"M-o", "c"}, "Display Color Settings"},
      {"about", {"M-h", "a"}, "About Quilvane"},
      {"print", {"M-p", "f"}, "PDF file:"},
      {"open", {"M-f", "o"}, "Folder: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tmux tmux(80, 24, Viewer(), dir_);
    ASSERT_TRUE(tmux.WaitFor(HasMenuBar)) << tmux.Screen();
    tmux.Keys(c.keys);
    ASSERT_TRUE(tmux.WaitForText(c.shows)) << tmux.Screen();
    usleep(200000);  // the whole box drawn
    const std::vector<std::string> lines = tmux.Lines();
    EXPECT_EQ(GluedOn(lines), "") << tmux.Screen();
    // A centred label wider than its cells in the terminal grows to both sides.
    if (c.keys[0] == "M-h") {
      EXPECT_GE(RowOf(lines, "a Text Browser for Windows 3.x"), 0) << tmux.Screen();
    }
    if (c.keys[0] == "F8") {
      const int row = RowOf(lines, "Regular expression");
      ASSERT_GE(row, 0) << tmux.Screen();
      EXPECT_NE(lines[static_cast<size_t>(row)].find("( ) Regular expression ( ) Backward"),
                std::string::npos)
          << tmux.Screen();
    }
  }
  // The blank before the frame goes first where the terminal is narrow: at 40 columns the Find
  // dialog still shows whole, both its sides on the terminal.
  Tmux tmux(40, 24, Viewer(), dir_);
  ASSERT_TRUE(tmux.WaitFor(HasMenuBar)) << tmux.Screen();
  tmux.Keys({"F8"});
  EXPECT_TRUE(tmux.WaitFor([](const std::vector<std::string>& l) {
    const int row = RowOf(l, "Ignore Case");
    if (row < 0) return false;
    const std::u32string chars = Characters(l[static_cast<size_t>(row)]);
    return chars.size() == 40 && chars.front() == U'\u2502' && chars.back() == U'\u2502';
  })) << tmux.Screen();
}

// The Find dialog at 40 x 10 shows its buttons; resized, it is centred anew.
TEST_F(TerminalDialogs, FindDialogFitsSmallTerminalsAndIsCentredOnResize) {
  Tmux tmux(40, 10, Viewer(), dir_);
  ASSERT_TRUE(tmux.WaitFor(HasMenuBar)) << tmux.Screen();
  tmux.Keys({"F8"});
  ASSERT_TRUE(tmux.WaitForText("Enter Text to find:")) << tmux.Screen();
  EXPECT_TRUE(tmux.WaitForText("< Search >")) << tmux.Screen();
  EXPECT_TRUE(tmux.WaitForText("[ Cancel ]")) << tmux.Screen();
  for (const std::pair<int, int>& size : {std::pair{80, 24}, std::pair{61, 20}}) {
    const int columns = size.first, rows = size.second;
    tmux.Resize(columns, rows);
    EXPECT_TRUE(tmux.WaitFor([&](const std::vector<std::string>& l) {
      const int top = RowOf(l, "Quilvane \u2500");
      if (static_cast<int>(l.size()) != rows || top < 0) return false;
      const std::u32string row = Characters(l[static_cast<size_t>(top)]);
      const size_t left = row.find(U'\u250c'), right = row.find(U'\u2510');
      if (left == std::u32string::npos || right == std::u32string::npos) return false;
      const int after = columns - 1 - static_cast<int>(right);
      const int bottom = RowOf(l, "\u2514");
      return std::abs(static_cast<int>(left) - after) <= 1 &&
             std::abs(top - (rows - 1 - bottom)) <= 1;
    })) << columns
        << "x" << rows << "\n"
        << tmux.Screen();
  }
  tmux.Keys({"Escape"});
  tmux.Keys({"Escape"});
  EXPECT_TRUE(tmux.WaitForText("exit=0")) << tmux.Screen();
}

// Below the width of its titles the menu bar shortens them, and a title cut off comes into
// view with its menu.
TEST_F(TerminalDialogs, MenuBarTitlesStayReachableWhenNarrow) {
  Tmux tmux(40, 12, Viewer(), dir_);
  ASSERT_TRUE(tmux.WaitFor([](const std::vector<std::string>& l) {
    return !l.empty() && l[0].find("Hel") != std::string::npos &&
           l[0].find("Fil") != std::string::npos;
  })) << tmux.Screen();
  tmux.Resize(14, 12);
  tmux.Keys({"M-h"});
  EXPECT_TRUE(tmux.WaitFor([](const std::vector<std::string>& l) {
    return !l.empty() && l[0].find("H") != std::string::npos && RowOf(l, "About") > 0;
  })) << tmux.Screen();
  tmux.Keys({"Escape"});
  tmux.Keys({"Escape"});
  EXPECT_TRUE(tmux.WaitForText("exit=0")) << tmux.Screen();
}

// Where even its empty rows gone the dialog is taller than the terminal, its buttons stay on a
// bar at the foot while Tab scrolls the rest to the focused control.
TEST_F(TerminalDialogs, TallDialogKeepsItsButtonsInViewWhileTabScrolls) {
  Tmux tmux(80, 14, Viewer(), dir_);
  ASSERT_TRUE(tmux.WaitFor(HasMenuBar)) << tmux.Screen();
  tmux.Keys({"M-o", "d"});
  ASSERT_TRUE(tmux.WaitForText("FileType")) << tmux.Screen();
  const auto buttons = [](const std::vector<std::string>& l) {
    const int row = RowOf(l, "[ Cancel ]");
    return row == 12 && RowOf(l, "<   OK   >") == row && RowOf(l, "[  Help  ]") == row;
  };
  EXPECT_TRUE(tmux.WaitFor(buttons)) << tmux.Screen();
  EXPECT_LT(RowOf(tmux.Lines(), "Set File Types"), 0) << tmux.Screen();
  tmux.Keys({"Tab", "Tab", "Tab", "Tab", "Tab", "Tab"});  // to the list of file types
  EXPECT_TRUE(tmux.WaitFor([&](const std::vector<std::string>& l) {
    return buttons(l) && RowOf(l, "Text Files") > 0 && RowOf(l, "Text Files") < 11;
  })) << tmux.Screen();
  tmux.Keys({"Enter"});
  EXPECT_TRUE(tmux.WaitFor([](const std::vector<std::string>& l) {
    return RowOf(l, "FileType") < 0;
  })) << tmux.Screen();
}

}  // namespace
