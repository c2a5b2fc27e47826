// The automation runner: whole runs of the test program from a script, each in a child process
// of its own (a script error ends the process), with the report and the exit code checked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "headless_support.h"
#include "platform/headless/headless.h"
#include "tests/support/scratch_dir.h"

namespace {

// What one child run left behind; code stays -1 unless the child exited by itself.
struct Outcome {
  std::string report;
  int code = -1;
};

// Binary mode keeps the bytes as written; a file that cannot be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

class HeadlessRunner : public ::testing::Test {
 protected:
  // Runs RunHeadless with words (what follows --headless) in a child; stdin gets input.
  Outcome RunWords(std::vector<std::string> words, const std::string& input = "") {
    const std::string out = scratch_.Path("report.txt");
    const std::string in = scratch_.Write("stdin.txt", input);
    // The child inherits a copy of stdio's buffer. Anything of the test's own output still waiting
    // there would be flushed by the child into the report.
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
      const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int inFd = open(in.c_str(), O_RDONLY);
      // From here on the child's standard output is the report file and its standard input the
      // prepared text; the parent's descriptors are untouched.
      dup2(outFd, 1);
      dup2(inFd, 0);
      std::vector<char*> argv;
      // argv points into the strings of words, so words must not change after this. The closing
      // null is not part of the count passed on.
      for (std::string& w : words) argv.push_back(w.data());
      argv.push_back(nullptr);
      const int code = platform::headless::RunHeadless(static_cast<int>(words.size()), argv.data(),
                                                       &hltest::kTestResources, hltest::TestMain,
                                                       hltest::ReportTestState);
      std::fflush(stdout);
      // _exit skips exit handlers and static destructors, which belong to the parent's test run.
      // It does not flush stdio either, hence the fflush just before.
      _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    Outcome outcome;
    outcome.report = ReadAll(out);
    // A child ended by a signal has no exit code and gives -1, which matches none of the codes
    // expected here.
    outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
  }

  // The script goes through a file, and the "--" keeps args from being read as the runner's own
  // options.
  Outcome RunScript(const std::string& script, std::vector<std::string> args = {}) {
    const std::string path = scratch_.Write("script.qvs", script);
    std::vector<std::string> words = {"--module", "/nowhere/quilvane", "--script", path, "--"};
    words.insert(words.end(), args.begin(), args.end());
    return RunWords(words);
  }

  qvtest::ScratchDir scratch_;
};

// The arguments are joined with one space while the two inside "b  c" survive. The row has 10
// letters and 66 blanks, 76 cells in all.
TEST_F(HeadlessRunner, RunsTheScriptThenClosesTheWindowAndReportsTheExitCode) {
  const Outcome o = RunScript(
      "# a comment\n"
      "\n"
      "screen 0 0\n"
      "key Down\n"
      "state notes\n",
      {"a", "b  c"});
  EXPECT_EQ(o.report, "00|first line" + std::string(66, ' ') +
                          "|\n"
                          "notes=\"command line \\\"a b  c\\\"\"\n"
                          "exit 7\n");
  EXPECT_EQ(o.code, 7);
}

// The lines after command 201 run before the dialog closes: the click shows up as check=1, the
// typed text as xy, and Enter ends it with 11.
TEST_F(HeadlessRunner, LinesOfADialogAreCarriedOutInsideIt) {
  const Outcome o = RunScript(
      "command 201\n"
      "click 302\n"
      "settext 301 \"xy\"\n"
      "key Enter\n"
      "state notes\n");
  EXPECT_NE(o.report.find("dialog HLDLG closed 11\nnotes="), std::string::npos) << o.report;
  EXPECT_NE(o.report.find(",ok xy check=1 b=0,dialog 11\"\n"), std::string::npos) << o.report;
  EXPECT_EQ(o.code, 7);
}

// The leading comment does not count as a line, so the failure is armed before the program starts.
// Start-up then shows its message box, "answer ok" closes it and the run ends with 3 instead of 7.
TEST_F(HeadlessRunner, FailuresArmedBeforeTheFirstOtherLineHitStartUp) {
  const Outcome early = RunScript("# start-up fails\nfail globalalloc\nanswer ok\n");
  EXPECT_EQ(early.report,
            "messagebox caption=\"Error\" icon=stop buttons=ok text=\"No memory\"\nexit 3\n");
  EXPECT_EQ(early.code, 3);
  // The same line after another one waits for its turn.
  const Outcome late = RunScript("title\nfail globalalloc\ncommand 205\nstate notes\n");
  EXPECT_NE(late.report.find("no memory\"\nexit 7\n"), std::string::npos) << late.report;
  EXPECT_EQ(late.code, 7);
}

TEST_F(HeadlessRunner, ScriptErrorsEndTheRunWithCodeTwo) {
  struct Case {
    const char* script;
    const char* report;
  };
  const Case cases[] = {
      {"title\nbogus\ntitle\n", "title \"Test window\"\nscript error 2: unknown command bogus\n"},
      {"answer ok\n", "script error 1: no message box is open\n"},
      {"click 1\n", "script error 1: no dialog is open\n"},
      {"# box left open\nfail globalalloc\n",
       "messagebox caption=\"Error\" icon=stop buttons=ok text=\"No memory\"\n"
       "script error 2: the message box is still open\n"},
      {"command 202\nkey Enter\n",
       "messagebox caption=\"Asking\" icon=question buttons=yesnocancel text=\"Go \\\"on\\\"?\"\n"
       "script error 2: a message box is open\n"},
      {"command 203\n", "opendialog \"*.txt\"\nscript error 1: the Open dialog is still open\n"},
      {"close\nscreen\n# trailing comment\n", "script error 2: the program has ended\n"},
      {"type \"unended\n", "script error 1: unterminated string\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const Outcome o = RunScript(c.script);
    EXPECT_EQ(o.report, c.report);
    EXPECT_EQ(o.code, 2);
  }
  // The dialog is still open when the script runs out. The dump has been reported by then, so only
  // the error line is looked for.
  const Outcome open = RunScript("command 201\ndump\n");
  EXPECT_NE(open.report.find("script error 2: dialog HLDLG is still open\n"), std::string::npos)
      << open.report;
  EXPECT_EQ(open.report.find("closed"), std::string::npos) << "no shutdown after an error";
  EXPECT_EQ(open.code, 2);
}

TEST_F(HeadlessRunner, OptionsAndTheScriptFromStandardInput) {
  // Without --script the lines come from standard input; --module is what the program is, and
  // the test program names its profile from it.
  const Outcome o = RunWords({"--module", "/opt/app.d/quilvane", "x"}, "profile\nstate notes\n");
  EXPECT_EQ(
      o.report,
      "profile /opt/app.d/quilvane.profile missing\nnotes=\"command line \\\"x\\\"\"\nexit 7\n");
  EXPECT_EQ(o.code, 7);
  // "--" lets the command line start with an option's name.
  const Outcome dashes = RunWords({"--", "--module", "m"}, "state notes\n");
  EXPECT_EQ(dashes.report, "notes=\"command line \\\"--module m\\\"\"\nexit 7\n");

  // A missing option value and an unreadable script both end with 2, the latter with nothing in
  // the report.
  EXPECT_EQ(RunWords({"--script"}).code, 2);
  EXPECT_EQ(RunWords({"--script", "/nonexistent/script.qvs"}).code, 2);
  EXPECT_EQ(RunWords({"--script", "/nonexistent/script.qvs"}).report, "");
}

// Report lines may come while the box waits for its answer. With no job printed, printout adds
// nothing, so the clipboard line follows the box directly.
TEST_F(HeadlessRunner, StartUpMessageBoxTakesTheFirstLines) {
  const Outcome o = RunScript("fail globalalloc\nprintout\nclipboard\nanswer ok\n");
  EXPECT_EQ(o.report,
            "messagebox caption=\"Error\" icon=stop buttons=ok text=\"No memory\"\n"
            "clipboard none\n"
            "exit 3\n");
}

}  // namespace
