// Printing through the recording printer: page layout, the four ranges, text and hex rows
// through the moving window, the kept printer context, cancelling and the failures.
#include <sstream>
#include <string>
#include <vector>

#include "tests/line_support.h"
#include "tests/support/viewer_fixture.h"

namespace {

using qvtest::NumberedLines;

// Rows follow each other 12 units apart down the page, so y tells the row's place: 12 is the first
// printed row, 24 the second.
struct Row {
  int y;
  std::string text;  // escaped as the report writes it
};
// The header is kept whole, so one comparison covers the job's number, its name, the page count
// and whether it ended or was aborted.
struct Job {
  std::string header;  // "job N "NAME" pages=P END"
  std::vector<std::vector<Row>> pages;
};

// Goes through the report once and hangs a row on the latest page of the latest job, so the result
// depends on the report's own order. A page line before any job, a row before any page and lines
// of other kinds are passed over; an empty report gives no jobs.
std::vector<Job> ParsePrintout(const std::string& report) {
  std::vector<Job> jobs;
  std::istringstream in(report);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("job ", 0) == 0) {
      jobs.push_back({line, {}});
    } else if (line.rfind("page ", 0) == 0 && !jobs.empty()) {
      jobs.back().pages.emplace_back();
    } else if (line.rfind("row y=", 0) == 0 && !jobs.empty() && !jobs.back().pages.empty()) {
      const size_t blank = line.find(' ', 6);
      const std::string quoted = line.substr(blank + 1);
      jobs.back().pages.back().push_back(
          {std::stoi(line.substr(6, blank - 6)), quoted.substr(1, quoted.size() - 2)});
    }
  }
  return jobs;
}

class PrintTest : public qvtest::ViewerTest {
 protected:
  // A print command with the print dialog confirmed if it shows; answers the events.
  std::string Print(int command) {
    // The answer has to be waiting before the command runs, because Run comes back only with the
    // events of the finished command.
    Queue("printdlg ok");
    return Run("command " + std::to_string(command));
  }
  // Queues no answer, so a test can supply its own, such as a cancel, or check that a print gets
  // by without the dialog.
  std::string PrintRaw(int command) { return Run("command " + std::to_string(command)); }
  std::vector<Job> Jobs() { return ParsePrintout(Run("printout")); }
  // Flattens the pages in order and drops the positions, for tests that care about which lines
  // were printed and not where.
  std::vector<std::string> AllRows(const Job& job) {
    std::vector<std::string> rows;
    for (const auto& page : job.pages)
      for (const Row& row : page) rows.push_back(row.text);
    return rows;
  }
  void MarkBlock(int first, int last) {
    viewer.view.mark.markFirst = LineNumber(first);
    viewer.view.mark.markLast = LineNumber(last);
    viewer.view.mark.markValid = 1;
  }
  std::string Line(int n) { return NumberedLines(n + 1).substr(static_cast<size_t>(n) * 11, 10); }
};

TEST_F(PrintTest, APageHoldsSixtyFiveRowsBelowOneBlankRow) {
  // 70 lines fill one page of 65 and leave 5 for the second.
  Open(NumberedLines(70));
  const std::string events = Print(IDM_PRINTFILE);
  EXPECT_NE(events.find("printdialog"), std::string::npos) << events;
  const auto jobs = Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].header, "job 1 \"Quilvane text\" pages=2 ended");
  ASSERT_EQ(jobs[0].pages.size(), 2u);
  ASSERT_EQ(jobs[0].pages[0].size(), 65u);
  EXPECT_EQ(jobs[0].pages[0][0].y, 12);
  EXPECT_EQ(jobs[0].pages[0][0].text, "line 00000");
  // The blank row on top takes y 0 to 11, so row index 64 lies at 65 * 12 = 780 and not at 768.
  EXPECT_EQ(jobs[0].pages[0][64].y, 65 * 12);
  ASSERT_EQ(jobs[0].pages[1].size(), 5u);
  EXPECT_EQ(jobs[0].pages[1][0].y, 12);
  EXPECT_EQ(jobs[0].pages[1][4].text, "line 00069");
  EXPECT_TRUE(IsWindowEnabled(window()));
}

TEST_F(PrintTest, AnExactMultipleOfAPageSendsNoEmptySheet) {
  // 130 is exactly two pages of 65, the case where starting a new page right after a full one
  // would give a third, empty sheet.
  Open(NumberedLines(130));
  Print(IDM_PRINTFILE);
  const auto jobs = Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].header, "job 1 \"Quilvane text\" pages=2 ended");
  EXPECT_EQ(jobs[0].pages[1].size(), 65u);
}

TEST_F(PrintTest, AnEmptyDocumentPrintsOneEmptyPage) {
  // With no line to print the job still has to send its one page, which then holds no rows.
  Open("", "empty.txt");
  Print(IDM_PRINTFILE);
  const auto jobs = Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].header, "job 1 \"Quilvane text\" pages=1 ended");
  EXPECT_TRUE(jobs[0].pages[0].empty());
}

// Each TextOut on the printer is one row of the report, an empty line's too.
TEST_F(PrintTest, EmptyLinesArePrintedAsEmptyRows) {
  // Five newlines make five lines. The last newline ends the fifth line and does not open a sixth,
  // so five rows are expected.
  Open("first\n\n\nfourth\n\n", "gaps.txt");
  Print(IDM_PRINTFILE);
  const auto jobs = Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  ASSERT_EQ(jobs[0].pages.size(), 1u);
  const auto& rows = jobs[0].pages[0];
  ASSERT_EQ(rows.size(), 5u);
  const std::vector<std::string> texts = {"first", "", "", "fourth", ""};
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].text, texts[i]) << i;
    // An empty line still moves the position on by 12, so "fourth" stands at 48, as it would after
    // three full lines.
    EXPECT_EQ(rows[i].y, 12 * static_cast<int>(i + 1)) << i;
  }
}

TEST_F(PrintTest, PrintPageGivesTheLinesShown) {
  Open(NumberedLines(200));
  Run("resize 604 288");  // 24 whole rows: a page of 24 lines from topLine to bottomLine
  ScrollTo(30);
  ASSERT_EQ(viewer.view.topLine, 30);
  // bottomLine is exclusive: 30 + 24 = 54, so the last line printed is 53.
  ASSERT_EQ(viewer.view.bottomLine - viewer.view.topLine, 24);
  Print(IDM_PRINTPAGE);
  const auto jobs = Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  ASSERT_EQ(jobs[0].pages.size(), 1u);
  const auto rows = AllRows(jobs[0]);
  ASSERT_EQ(rows.size(), 24u);
  EXPECT_EQ(rows.front(), "line 00030");
  EXPECT_EQ(rows.back(), "line 00053");
}

TEST_F(PrintTest, PrintBlockGivesTheMarkedLinesOnlyWhenABlockIsMarked) {
  Open(NumberedLines(50));
  // No block: F7 does nothing.
  Run("key F7");
  EXPECT_TRUE(Jobs().empty());
  MarkBlock(10, 13);
  // The command comes from a key here and not through Print, so the dialog's answer is queued by
  // hand.
  Queue("printdlg ok");
  Run("key F7");
  const auto jobs = Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(AllRows(jobs[0]), (std::vector<std::string>{Line(10), Line(11), Line(12)}));
}

// The block has 33000 - 100 = 32900 lines, more than a signed 16-bit count can hold, so a count or
// index cut to 16 bits would show as a wrong number of rows.
TEST_F(PrintTest, ABlockOfMoreThan32767LinesPrintsExactly) {
  // 40000 lines of 6 bytes: about 15 blocks, every line fetched through the sliding window.
  std::string text;
  for (int i = 0; i < 40000; ++i) {
    char line[8];
    std::snprintf(line, sizeof line, "%05d\n", i);
    text += line;
  }
  Open(text);
  MarkBlock(100, 33000);
  Print(IDM_PRINTBLOCK);
  const auto jobs = Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  const auto rows = AllRows(jobs[0]);
  ASSERT_EQ(rows.size(), 32900u);
  for (size_t i = 0; i < rows.size(); ++i) {
    char expected[24];
    std::snprintf(expected, sizeof expected, "%05zu", i + 100);
    // Stops at the first wrong row, since one shifted line would otherwise report thousands of
    // failures. Row i must be line i + 100.
    ASSERT_EQ(rows[i], expected) << "row " << i;
  }
}

TEST_F(PrintTest, PrintingAfterScrollingUpPrintsEveryLineWhole) {
  // Lines of growing length, so lines cross the 16 KB block boundaries at varying places.
  std::string text;
  std::vector<std::string> lines;
  for (int i = 0; i < 2500; ++i) {
    std::string line =
        std::to_string(i) + ":" + std::string(static_cast<size_t>(i % 37), 'a' + i % 26);
    lines.push_back(line);
    text += line + "\r\n";
  }
  Open(text);
  // 4000 lies beyond the 2500 lines, so the window is first sent towards the end of the file and
  // then moved back up twice before the job starts.
  ScrollTo(4000);
  ScrollTo(1500);
  ScrollTo(700);
  ASSERT_EQ(viewer.view.topLine, 700);
  Print(IDM_PRINTTOEND);
  const auto jobs = Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  const auto rows = AllRows(jobs[0]);
  ASSERT_EQ(rows.size(), static_cast<size_t>((viewer.document.lineCount - 700).get()));
  for (size_t i = 0; i < 1800; ++i) ASSERT_EQ(rows[i], lines[700 + i]) << "line " << 700 + i;
  // The window holds the page on screen again.
  EXPECT_EQ(
      std::string(reinterpret_cast<const char*>(LineStart(viewer.document, LineNumber(700))), 4),
      "700:");
}

TEST_F(PrintTest, HexRowsBeyondTheFirst32KBShowTheirTrueOffsets) {
  std::string bytes(65536, '\0');
  // Row 2048 starts at byte 2048 * 16 = 32768, or 0x8000, the first offset that no longer fits a
  // signed 16-bit number. The letter sets that row apart from the zeros around it.
  bytes[2048 * 16] = 'A';
  Open(bytes, "data.exe");
  ASSERT_EQ(viewer.view.hexDisplay, 1);
  MarkBlock(2048, 2050);
  Print(IDM_PRINTBLOCK);
  const auto jobs = Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  const auto rows = AllRows(jobs[0]);
  ASSERT_EQ(rows.size(), 2u);
  char expected[kHexRowLength + 1];
  // The other 15 elements are zero by the language's rules, just like the bytes behind the letter
  // in the document.
  const uint8_t row2048[16] = {'A'};
  FormatHexRow(expected, row2048, 16, 16, 0x8000);
  EXPECT_EQ(rows[0], expected);
  EXPECT_EQ(rows[0].substr(0, 6), "008000");
  EXPECT_EQ(rows[1].substr(0, 6), "008010");
  EXPECT_EQ(rows[1].size(), static_cast<size_t>(kHexRowLength));
}

TEST_F(PrintTest, ThePrinterIsChosenOnceAndKept) {
  Open(NumberedLines(5));
  EXPECT_NE(Print(IDM_PRINTFILE).find("printdialog"), std::string::npos);
  // No answer is queued for this one: the printer context from the first print is still held, so
  // the dialog must not come up.
  EXPECT_EQ(PrintRaw(IDM_PRINTFILE).find("printdialog"), std::string::npos);
  EXPECT_EQ(Jobs().size(), 2u);
  // Setup Printer replaces it; the next print asks nothing.
  Queue("printdlg ok");
  EXPECT_NE(PrintRaw(IDM_SETUPPRINTER).find("printdialog setup"), std::string::npos);
  EXPECT_NE(viewer.shell.printDialogRecord.hDC, nullptr);
  // The comparison is exact, so it also shows that PD_PRINTSETUP has not stayed in the record,
  // where it would turn a later print dialog into the setup one.
  EXPECT_EQ(viewer.shell.printDialogRecord.Flags, PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION);
  EXPECT_EQ(PrintRaw(IDM_PRINTFILE).find("printdialog"), std::string::npos);
  EXPECT_EQ(Jobs().size(), 3u);
}

TEST_F(PrintTest, ACancelledPrintDialogSaysCannotPrintWithThePath) {
  Open(NumberedLines(5));
  Queue("printdlg cancel");
  const std::string events = PrintRaw(IDM_PRINTFILE);
  const std::string expected =
      std::string("icon=stop buttons=ok text=\"Cannot print ") + viewer.document.fileName + "\"";
  EXPECT_NE(events.find(expected), std::string::npos) << events;
  // Without a context the viewer has no printer to reuse, and the empty report shows that no job
  // was started either.
  EXPECT_EQ(viewer.shell.printDialogRecord.hDC, nullptr);
  EXPECT_TRUE(Jobs().empty());
  EXPECT_NE(Run("cursor").find("cursor arrow"), std::string::npos);
}

TEST_F(PrintTest, ARefusedStartDocDropsThePrinterSoTheNextPrintAsksAgain) {
  Open(NumberedLines(5));
  // The armed failure is used up by one StartDoc: the second print below goes through.
  Run("fail startdoc");
  const std::string events = Print(IDM_PRINTFILE);
  EXPECT_NE(events.find("icon=stop buttons=ok text=\"Unable to start print job\""),
            std::string::npos)
      << events;
  EXPECT_EQ(viewer.shell.printDialogRecord.hDC, nullptr);
  EXPECT_TRUE(IsWindowEnabled(window()));
  EXPECT_NE(Print(IDM_PRINTFILE).find("printdialog"), std::string::npos);
  const auto jobs = Jobs();
  // The refused start leaves no entry in the report, so the second attempt is job number 1.
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].header, "job 1 \"Quilvane text\" pages=1 ended");
}

TEST_F(PrintTest, AMissingProgressDialogAbortsTheStartedJob) {
  Open(NumberedLines(5));
  Run("fail createdialog");
  const std::string events = Print(IDM_PRINTFILE);
  EXPECT_NE(events.find("icon=stop buttons=ok text=\"NULL Abort window handle\""),
            std::string::npos)
      << events;
  const auto jobs = Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  // The job was already started when the dialog could not be made, so it appears in the report,
  // aborted and with no page.
  EXPECT_EQ(jobs[0].header, "job 1 \"Quilvane text\" pages=0 aborted");
  EXPECT_TRUE(IsWindowEnabled(window()));
}

// One way to stop a job of five pages, with the report expected of it.
struct StopCase {
  // Also becomes the last part of the test's name, so it may hold only letters, digits and
  // underscores and must differ from case to case.
  const char* name;
  const char* arm;  // the failure armed before the job
  const char* header;
  // Pages finished before the stop; the page on which the job stops is not counted.
  size_t pages;
};

// What a failing case is called.
void PrintTo(const StopCase& c, std::ostream* os) {
  *os << c.name;
}

class PrintStopTest : public PrintTest, public ::testing::WithParamInterface<StopCase> {};

// 300 lines make four pages of 65 and a fifth of 40. After the stopped job a second one is run to
// show that nothing of the stop is left over.
TEST_P(PrintStopTest, TheJobEndsAfterThePageAndTheWindowIsUsableAgain) {
  const StopCase& c = GetParam();
  Open(NumberedLines(300));  // 5 pages
  Run(c.arm);
  Print(IDM_PRINTFILE);
  const auto jobs = Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].header, c.header);
  EXPECT_EQ(jobs[0].pages.size(), c.pages);
  EXPECT_TRUE(IsWindowEnabled(window()));
  // The progress dialog is gone and the printer kept: the next job runs without a dialog.
  EXPECT_EQ(PrintRaw(IDM_PRINTFILE).find("printdialog"), std::string::npos);
  EXPECT_EQ(Jobs().size(), 2u);
  // The second job gets all five pages, so neither the cancel nor the armed failure carries over
  // from the first.
  EXPECT_EQ(Jobs()[1].header, "job 2 \"Quilvane text\" pages=5 ended");
}

// The number in the armed command is the page it strikes, so one page less is expected: stopping
// at page 2 leaves 1. Stopping at page 5, the last, still aborts the job and leaves 4.
INSTANTIATE_TEST_SUITE_P(Cases, PrintStopTest,
                         ::testing::Values(StopCase{"CancelOnPage2", "printcancel 2",
                                                    "job 1 \"Quilvane text\" pages=1 aborted", 1},
                                           StopCase{"FailedPage3", "fail newframe 3",
                                                    "job 1 \"Quilvane text\" pages=2 aborted", 2},
                                           StopCase{"CancelOnTheLastPage", "printcancel 5",
                                                    "job 1 \"Quilvane text\" pages=4 aborted", 4}),
                         [](const ::testing::TestParamInfo<StopCase>& p) { return p.param.name; });

}  // namespace
