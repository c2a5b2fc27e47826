// Esc right after a count, a search or a print ended was pressed to stop it: within half a
// second of the end it leaves the window open; later, or after no work at all, it closes it.
// The display's clock stands still between lines here and moves only when the test says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/viewer_fixture.h"

namespace {

class EscapeTest : public qvtest::ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    session_->SetLinePace(0);
  }

  // Opens the bytes without counting them first: the count runs as it does for a user.
  void OpenAsUser(const std::string& bytes) {
    Queue("open \"" + WriteFile("doc.txt", bytes) + "\"");
    Run("command " + std::to_string(IDM_OPEN));
    ASSERT_EQ(viewer.document.fileLoaded, 1);
  }

  bool Open() const { return IsWindow(window()) != 0; }
};

TEST_F(EscapeTest, AnEscSoonAfterWorkEndedLeavesTheWindowOpen) {
  struct Case {
    const char* name;
    int lines;  // of the file opened
    std::vector<std::string> answers;
    std::string work;  // the line that runs the work, or none
  } cases[] = {
      // More than the first window: the count runs in steps after the first page.
      {"a count", 20000, {}, ""},
      {"a search", 300, {"settext 401 \"line 00250\"", "click 1"}, "key F8"},
      {"a search that finds nothing",
       300,
       {"settext 401 \"nowhere\"", "click 1", "answer ok"},
       "key F8"},
      {"a print", 300, {"printdlg ok"}, "command " + std::to_string(IDM_PRINTFILE)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    OpenAsUser(qvtest::NumberedLines(c.lines));
    for (const std::string& answer : c.answers) Queue(answer);
    if (!c.work.empty()) Run(c.work);
    Run("key Esc");
    EXPECT_TRUE(Open()) << "an Esc as the work ended closed the window";
    session_->AdvanceClock(499);
    Run("key Esc");
    EXPECT_TRUE(Open()) << "an Esc 499 ms after the work closed the window";
    session_->AdvanceClock(1);
    Run("key Esc");
    EXPECT_FALSE(Open()) << "an Esc half a second after the work left the window open";
  }
}

TEST_F(EscapeTest, WithoutWorkEscClosesAtOnce) {
  struct Case {
    const char* name;
    std::vector<std::string> answers;
    std::string line;
  } cases[] = {
      {"a page down", {}, "key PageDown"},
      {"the Find dialog cancelled", {"click 2"}, "key F8"},
      {"the print dialog cancelled",
       {"printdlg cancel", "answer ok"},
       "command " + std::to_string(IDM_PRINTFILE)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    OpenAsUser("a short file\n");  // counted whole at its load
    for (const std::string& answer : c.answers) Queue(answer);
    Run(c.line);
    Run("key Esc");
    EXPECT_FALSE(Open());
  }
}

}  // namespace
