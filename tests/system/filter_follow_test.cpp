// A filter's view while its file changes under it: Reload finds the filter's lines again,
// Follow End adds those of the lines appended and keeps the new last one in view, and a file
// replaced is filtered again from its start.
#include <filesystem>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/system/system_support.h"

namespace system_test {
namespace {

// Lines "N word" with "ERROR" on every N divisible by 5, and the last one unended when asked.
std::string Log(int first, int last, bool ended = true) {
  std::string s;
  for (int i = first; i <= last; ++i) {
    s += std::to_string(i) + (i % 5 == 0 ? " ERROR" : " ok");
    if (i < last || ended) s += "\n";
  }
  return s;
}

void HalfLine(const std::string& path) {
  WriteBytes(path, Log(1, 209) + "210 ok");  // no match, and no LF yet
}
void FinishLineAndGrow(const std::string& path) {
  // The unended last line goes on to a match; then more lines.
  WriteBytes(path, Log(1, 209) + "210 ok but ERROR now\n" + Log(211, 262));
}
void Replace(const std::string& path) {
  const std::string fresh = path + ".new";
  WriteBytes(fresh, "ERROR first\nok\nERROR third\n");
  std::filesystem::rename(fresh, path);
}

TEST(FilterAndFollow, FilteredLinesFollowTheFile) {
  ScratchDir dir;
  const std::string path = dir.Path("log.txt");
  WriteBytes(path, Log(1, 200));
  const std::vector<Step> steps = {
      {"command 158"},
      {"settext 401 \"error\""},
      {"click 1"},
      {"state filterLines filterScanned shownLineCount documentTopLine"},
      // Reload after the file grew by an unended line that matches.
      {"key Ctrl+R", HalfLine},
      {"state filterShown filterLines filterScanned lineCount"},
      // Follow End at the end: the last line grows past its match, lines are added.
      {"command 142"},
      {"key End"},
      {"tick", FinishLineAndGrow},
      {"state filterLines filterScanned lineCount documentTopLine"},
      {"screen"},
      // Replaced: filtered again from the start.
      {"tick", Replace},
      {"state filterLines filterScanned lineCount"},
      {"screen 0 1"},
  };
  RunResult run = RunViewerStreaming(steps, path, dir.path(), 60);
  EXPECT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string out = run.output;
  EXPECT_NE(out.find("filterLines=40\nfilterScanned=200\nshownLineCount=40\ndocumentTopLine=4\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("filterShown=1\nfilterLines=41\nfilterScanned=210\nlineCount=210\n"),
            std::string::npos)
      << out;
  // Lines 5 ... 205, 210 grown into a match, and 215 ... 260. End had put the last line on
  // top; the page stays there, with the new lines below it.
  EXPECT_NE(out.find("filterLines=52\nfilterScanned=262\nlineCount=262\ndocumentTopLine=204\n"
                     "00|205  205 ERROR"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("01|210  210 ok but ERROR now"), std::string::npos) << out;
  EXPECT_NE(out.find("11|260  260 ERROR"), std::string::npos) << out;
  EXPECT_NE(out.find("filterLines=2\nfilterScanned=3\nlineCount=3\n00|1  ERROR first"),
            std::string::npos)
      << out;
}

}  // namespace
}  // namespace system_test
