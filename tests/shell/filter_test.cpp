// The filter's view through the real main window: Esc stops a filter still finding its lines
// and keeps those found, and a filter started while the lines are counted shows its lines as
// the count reaches them.
#include <gtest/gtest.h>
#include <sched.h>

#include <cstring>
#include <string>

#include "display/viewlines.h"
#include "resources/qvdlg.h"
#include "shell/shell.h"
#include "shell/viewer.h"
#include "tests/support/viewer_fixture.h"

namespace {

class FilterTest : public qvtest::ViewerTest {
 protected:
  // Search, Filter for text, as the menu runs it, without waiting for the rest of its lines.
  void FilterFor(const std::string& text) {
    Queue("settext 401 \"" + text + "\"");
    Queue("click 1");
    FilterCommand(window(), viewer);
    ASSERT_TRUE(FilterShown(viewer));
  }
  std::string Title() {
    char title[512] = {};
    GetWindowText(window(), title, sizeof title);
    return title;
  }
};

TEST_F(FilterTest, EscStopsTheFilterAndKeepsWhatItFound) {
  // 3 M lines, every third one a match: far more than the first page waits for.
  std::string bytes;
  bytes.reserve(3000000 * 16);
  for (int i = 0; i < 3000000; ++i) bytes += i % 3 == 0 ? "line match here\n" : "line other line\n";
  Open(bytes);
  // On one processor the filter has one worker, which takes the segments one after another:
  // the Esc comes while most of them are still to be read.
  cpu_set_t all, one;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &one);
      break;
    }
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  FilterFor("match");
  sched_setaffinity(0, sizeof all, &all);
  // A slow machine may show the first page before any line is found: wait for a few pages.
  while (viewer.filter->job != nullptr && viewer.filter->lines.size() < 100) {
    WaitForWorkers(5);
    SendMessage(window(), QVM_FILTERPROGRESS, 0, 0);
  }
  if (viewer.filter->job == nullptr) GTEST_SKIP() << "the filter ended before the Esc came";
  SendMessage(window(), WM_CHAR, VK_ESCAPE, 0);
  ASSERT_TRUE(IsWindow(window()));
  const LineFilter& filter = *viewer.filter;
  // The workers may have found every line between the test above and the Esc: it then ends the
  // filter as done.
  if (filter.end == ScanEnd::none && filter.scanned == 3000000) {
    GTEST_SKIP() << "the filter ended before the Esc came";
  }
  EXPECT_EQ(filter.job, nullptr);
  EXPECT_EQ(filter.end, ScanEnd::stopped);
  EXPECT_LT(filter.scanned, 3000000);
  EXPECT_GE(filter.lines.size(), viewer.view.pageLines);
  // What was found is every third line from the first, as far as the filter got.
  EXPECT_EQ(filter.lines.size(), static_cast<uint64_t>((filter.scanned + 2) / 3));
  EXPECT_NE(Title().find("(filter stopped)"), std::string::npos) << Title();
  // An Esc right after was meant for the filter too: the window stays.
  SendMessage(window(), WM_CHAR, VK_ESCAPE, 0);
  EXPECT_TRUE(IsWindow(window()));
  // The view keeps the lines found; Show All Lines comes back to the line on top.
  Run("key PageDown");
  const LineNumber top = DocumentLine(viewer.document, viewer.view, viewer.view.topLine);
  EXPECT_EQ(top.get() % 3, 0);
  Run("command " + std::to_string(IDM_SHOWALLLINES));
  EXPECT_FALSE(FilterShown(viewer));
  EXPECT_EQ(viewer.view.topLine, top);
}

TEST_F(FilterTest, LinesAreShownAsTheCountReachesThem) {
  std::string bytes;
  for (int i = 0; i < 4000000; ++i) bytes += i % 1000 == 7 ? "line with needle\n" : "line\n";
  // Loaded as Open loads it, the count not yet begun: it stays at its first window.
  const std::string path = WriteFile("doc.txt", bytes);
  ASSERT_EQ(LoadFile(viewer, path.c_str()), 1);
  ShowOpenedDocument(window(), viewer);
  ASSERT_EQ(viewer.document.window.countDone, 0);
  FilterFor("needle");
  // Let the filter end without the count going on.
  while (viewer.filter->job != nullptr) {
    WaitForWorkers(10);
    SendMessage(window(), QVM_FILTERPROGRESS, 0, 0);
  }
  ASSERT_EQ(viewer.filter->lines.size(), 4000u);
  ASSERT_EQ(viewer.document.window.countDone, 0);
  const LineNumber counted = viewer.document.lineCount;
  const LineNumber shown = ViewLineCount(viewer.document, viewer.view);
  EXPECT_EQ(shown.get(), static_cast<int64_t>((counted.get() + 992) / 1000));
  EXPECT_LT(shown.get(), 4000);
  Run("key End");  // waits for the count, then goes to the last line found
  EXPECT_EQ(viewer.document.window.countDone, 1);
  EXPECT_EQ(ViewLineCount(viewer.document, viewer.view).get(), 4000);
  EXPECT_EQ(DocumentLine(viewer.document, viewer.view, viewer.view.topLine).get(), 3999007);
  EXPECT_NE(Run("screen 0 0").find("|3999008  line with needle"), std::string::npos)
      << Run("screen 0 0");
}

}  // namespace
