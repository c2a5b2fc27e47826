// Dialogs and native pieces in a real terminal (tmux) at sizes they were not drawn for: they
// are clipped or fitted, keep working, and the program goes on.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "tests/terminal/tmux_support.h"

namespace {

using terminal_test::Tmux;

const std::string kProgram = std::string(QV_BINARY_DIR) + "/quilvane";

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
    return !lines.empty() && lines[0].find("File") != std::string::npos;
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

}  // namespace
