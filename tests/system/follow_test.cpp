// Reload and Follow End in the whole program, fed its script on standard input while the test
// changes the file between lines: it grows, shrinks and is replaced under a mark and a found
// line, and the report shows what the user would see.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/system/system_support.h"

namespace system_test {
namespace {

std::string Numbered(const char* word, int first, int last) {
  std::string s;
  for (int i = first; i <= last; ++i) s += std::string(word) + " " + std::to_string(i) + "\n";
  return s;
}

void GrowTo200(const std::string& path) {
  WriteBytes(path, Numbered("line", 1, 200));
}
void AppendFifty(const std::string& path) {
  WriteBytes(path, ReadBytes(path) + Numbered("more", 1, 50));
}
void ShrinkTo30(const std::string& path) {
  WriteBytes(path, Numbered("line", 1, 30));
}
void ReplaceByRename(const std::string& path) {
  const std::string fresh = path + ".new";
  WriteBytes(fresh, Numbered("LINE", 1, 30));
  std::filesystem::rename(fresh, path);
}
void Remove(const std::string& path) {
  std::filesystem::remove(path);
}

TEST(FollowAndReload, FilesThatGrowShrinkAndAreReplacedBetweenScriptLines) {
  ScratchDir dir;
  const std::string path = dir.Path("log.txt");
  WriteBytes(path, Numbered("line", 1, 100));
  const std::vector<Step> steps = {
      // A found line and a mark in place.
      {"command 106"},
      {"settext 401 \"line 40\""},
      {"click 1"},
      {"key F2"},
      {"key Down"},
      {"key Down"},
      {"key F3"},
      {"state topLine foundLine markFirst markLast"},
      // Reload after growth keeps all three.
      {"key Ctrl+R", GrowTo200},
      {"state lineCount topLine foundLine markFirst markLast"},
      // Follow End: the end is not in view, so the view stays while lines are counted.
      {"command 142"},
      {"tick", AppendFifty},
      {"state lineCount topLine"},
      // At the end, the new last line comes into view.
      {"key End"},
      {"tick", AppendFifty},
      {"state lineCount bottomLine"},
      {"screen"},
      // Shrunk: read again from its start; mark and found line go.
      {"tick", ShrinkTo30},
      {"state lineCount topLine foundLine markFirst"},
      // Replaced by another file of its name: read again, its first line on top.
      {"tick", ReplaceByRename},
      {"screen 0 0"},
      // Gone: Follow waits quietly; Reload says so and the view stays.
      {"tick 3", Remove},
      {"key Ctrl+R"},
      {"answer cancel"},
      {"state fileLoaded lineCount"},
      {"screen 0 0"},
  };
  RunResult run = RunViewerStreaming(steps, path, dir.path(), 60);
  EXPECT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::vector<std::string> wanted = {
      "topLine=39",    "foundLine=39", "markFirst=39",  "markLast=41",  // marked from the top
      "lineCount=200", "topLine=39",   "foundLine=39",  "markFirst=39",   "markLast=41",
      "lineCount=250", "topLine=39",   "lineCount=300", "bottomLine=300",
  };
  std::vector<std::string> states;
  for (const std::string& line : LinesStartingWith(run.output, "")) {
    if (line.find('=') != std::string::npos && line.rfind("messagebox", 0) != 0) {
      states.push_back(line);
    }
  }
  ASSERT_GE(states.size(), wanted.size()) << run.output;
  for (size_t i = 0; i < wanted.size(); ++i) EXPECT_EQ(states[i], wanted[i]) << run.output;
  EXPECT_NE(run.output.find("| more 50 "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("lineCount=30\ntopLine=0\nfoundLine=-1\nmarkFirst=-1\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("00| LINE 1 "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("text=\"Cannot open the file\\x0a" + path), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("fileLoaded=1\nlineCount=30\n00| LINE 1 "), std::string::npos)
      << run.output;
}

}  // namespace
}  // namespace system_test
