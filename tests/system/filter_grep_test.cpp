// The filter's lines against grep's on the same file: every kind of filter shows exactly the
// lines grep prints, in order, with grep -n's numbers, and printing the filter's view prints
// their own text.
#include <cstdio>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/system/system_support.h"

namespace system_test {
namespace {

// The fixed seed and unsigned 32-bit wraparound give the same 60001 lines on every run, so a
// mismatch can be repeated. The last line has no line end, and it matches the first case's
// "ERROR.*timeout$" only if the end of the file also ends a line.
std::string Fixture() {
  const char* words[] = {"alpha", "ERROR", "timeout", "beta", "Timeout", "error", "gamma", "x"};
  std::string s;
  uint32_t seed = 7;
  for (int i = 1; i <= 60000; ++i) {
    seed = seed * 1103515245u + 12345u;
    const int n = 1 + static_cast<int>((seed >> 16) % 5);
    std::string line = std::to_string(seed % 100000);
    // Each word takes its own three bits of seed, from bit 4 for the first to bit 16 for the
    // fifth, so the index stays in 0 to 7.
    for (int k = 0; k < n; ++k) line += std::string(" ") + words[(seed >> (k * 3 + 4)) % 8];
    s += line + "\n";
  }
  return s + "last line without end ERROR timeout";
}

// The shell splits the command, so options must carry its own quotes and path must hold no spaces.
// A grep that fails or finds nothing gives an empty string, which the caller's check for lines
// rejects.
std::string Grep(const std::string& options, const std::string& path) {
  std::string out;
  const std::string command = "grep " + options + " " + path;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[65536];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  pclose(pipe);
  return out;
}

// The report's printout rows, each line's text, and its filterLines figure.
struct Shown {
  std::vector<std::string> rows;
  std::string lines;
};
Shown ShownBy(const std::string& output) {
  Shown shown;
  for (const std::string& line : LinesStartingWith(output, "row y=")) {
    const size_t open = line.find('"');
    // Takes what lies between the first quote and the closing one: in `row y=0 "ab"` open is 8 and
    // the size 12, so two characters from 9 on. Quotes inside the text stay.
    shown.rows.push_back(line.substr(open + 1, line.size() - open - 2));
  }
  for (const std::string& line : LinesStartingWith(output, "filterLines=")) shown.lines = line;
  return shown;
}

struct Case {
  const char* clicks;  // the kind and choices clicked in the dialog
  const char* text;
  const char* grep;
};

TEST(FilterAgainstGrep, EveryKindShowsWhatGrepPrints) {
  ScratchDir dir;
  const std::string path = dir.Path("app.log");
  WriteBytes(path, Fixture());
  const Case cases[] = {
      {"click 138\nclick 134", "ERROR.*timeout$", "-E 'ERROR.*timeout$'"},
      {"click 137", "timeout", "-i -F timeout"},
      {"click 138\nclick 405", "[0-9]{5} (alpha|x)", "-i -v -E '[0-9]{5} (alpha|x)'"},
      {"click 139", "45 52 52 4f 52 20 ?? 69", "-a -P 'ERROR .i'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string script =
        std::string("command 158\n") + c.clicks + "\nsettext 401 \"" + c.text +
        "\"\nclick 1\nstate filterLines\ncommand 112\nprintdlg ok\nprintout\n";
    const RunResult run = RunViewer(script, {path}, dir.path(), 60);
    ASSERT_EQ(run.exitCode, 0) << run.output.substr(0, 2000);
    const Shown shown = ShownBy(run.output);
    const std::string expected = Grep(c.grep, path);
    std::vector<std::string> lines;
    // The step past each LF leaves no empty piece after the final one.
    for (size_t at = 0; at < expected.size();) {
      size_t end = expected.find('\n', at);
      if (end == std::string::npos) end = expected.size();
      lines.push_back(expected.substr(at, end - at));
      at = end + 1;
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(shown.lines, "filterLines=" + std::to_string(lines.size()));
    // Must hold before the loop, which indexes both lists by the same i.
    ASSERT_EQ(shown.rows.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(shown.rows[i], lines[i]) << i;
  }
}

}  // namespace
}  // namespace system_test
