// Wrap Lines through the real main window: kept in the profile, and Reload and Follow End
// placing the page at the right row.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "resources/qvdlg.h"
#include "shell/viewer.h"
#include "tests/support/viewer_fixture.h"

namespace {

bool Has(const std::string& output, const std::string& piece) {
  return output.find(piece) != std::string::npos;
}

// A line of n cells and its LF: 'a' ... 'z' over and over, so that every row differs.
std::string Letters(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
  return s + "\n";
}

class WrapNavigation : public qvtest::ViewerSessionTest {
 protected:
  std::string Run(const std::string& line) { return session_->Run(line); }
  std::string Row(int row) {
    return Run("screen " + std::to_string(row) + " " + std::to_string(row));
  }
  std::string ProfileText() {
    std::ifstream in(dir_ / "quilvane.ini", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void Append(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
  }
};

TEST_F(WrapNavigation, WrapLinesIsKeptInTheProfileAtExit) {
  Start(WriteFile("doc.txt", Letters(200)));
  Run("command 149");
  Run("command 102");
  EXPECT_TRUE(Has(ProfileText(), "WrapLines=1\n")) << ProfileText();
  session_->Pump();
  NewSession();
  Start(WriteFile("doc.txt", Letters(200)));
  EXPECT_TRUE(Has(Run("menu 1"), "item 149 \"&Wrap Lines\" enabled checked"));
  EXPECT_EQ(viewer.view.wrapLines, 1);
  EXPECT_TRUE(Has(Row(1), "| wxyzab")) << Row(1);  // row 1 goes on at cell 74
  Run("command 149");
  Run("command 102");
  EXPECT_TRUE(Has(ProfileText(), "WrapLines=0\n")) << ProfileText();
}

// Reload keeps the row on top; a new end comes in at the page's foot when the end was shown.
TEST_F(WrapNavigation, ReloadKeepsTheRowAndFollowEndShowsTheNewLastRow) {
  const std::string path = WriteFile("log.txt", Letters(10) + Letters(400) + Letters(10));
  Start(path);
  Run("command 149");
  Run("key Down Down");
  ASSERT_EQ(viewer.view.topLine, LineNumber(1));
  ASSERT_EQ(viewer.view.topRow, 1);
  Run("key Ctrl+R");
  EXPECT_EQ(viewer.view.topLine, LineNumber(1));
  EXPECT_EQ(viewer.view.topRow, 1);

  Run("command 142");
  // Rows shown: 5 of line 1 from its row 1 and line 2, so the end is in view. 40 lines of 150
  // cells (3 rows each) pass the page: its last row must show the last line's last row.
  std::string more;
  for (int i = 0; i < 40; ++i) more += std::string(149, static_cast<char>('A' + i % 26)) + "\n";
  Append(path, more + "the end\n");
  Run("tick");
  ASSERT_EQ(viewer.document.lineCount.get(), 44);
  // The hidden horizontal bar gave the client area its room: 391 pixels, 33 rows.
  EXPECT_TRUE(Has(Run("window"), "client=604x391")) << Run("window");
  EXPECT_TRUE(Has(Row(32), "32| the end ")) << Row(32);
  EXPECT_EQ(viewer.view.bottomLine.get(), 44);
  // The row above is the last row of the line before it.
  EXPECT_TRUE(Has(Row(31), "31| " + std::string(1, 'A' + 39 % 26) + " ")) << Row(31);
}

}  // namespace
