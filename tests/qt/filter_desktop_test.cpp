// Search, Filter on the desktop, offscreen: the FILTER dialog's real widgets take the text and
// the choices as a user types and clicks them, the view shows the lines found in the
// background (the posts of the workers reach the window through Qt's event loop), and Show
// All Lines brings back every line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>

#include "display/viewlines.h"
#include "platform/qt/desktop.h"
#include "platform/qt/dialog_window.h"
#include "platform/qt/qt_backend.h"
#include "resources/qvdlg.h"
#include "shell/shell.h"
#include "tests/qt/desktop_support.h"

namespace platform::qt {
namespace {

class DesktopFilter : public DesktopProgramTest {
 protected:
  static void Type(const char* text) {
    DialogWindow* window = Desktop()->DialogOf(ActiveModal());
    ASSERT_NE(window, nullptr);
    QApplication::setActiveWindow(window);
    QTest::keyClicks(QApplication::focusWidget(), text);
  }
};

TEST_F(DesktopFilter, TheDialogsWidgetsStartAFilterThatShowAllLinesEnds) {
  const std::string file = (dir_ / "log.txt").string();
  {
    std::ofstream out(file);
    // 300000 lines: more than the first page waits for, so the rest comes in the background.
    for (int i = 1; i <= 300000; ++i) out << i << (i % 7 == 0 ? " ERROR here\n" : " fine\n");
  }
  Run(file, {[] { EXPECT_TRUE(InputMenuCommand(MainWindow(), IDM_FILTER)); }, [] { Type("error"); },
             [] { PressInDialog(Qt::Key_N, Qt::AltModifier); },  // "Lines that do &not match" on
             [] { PressInDialog(Qt::Key_N, Qt::AltModifier); },  // and off again
             [] { PressInDialog(Qt::Key_Return); },
             [] {
               // Every step runs with nothing left to do: the filter has ended.
               ASSERT_TRUE(FilterShown(Shown()));
               const LineFilter& filter = *Shown().filter;
               EXPECT_EQ(filter.job, nullptr);
               EXPECT_EQ(filter.settings.invert, 0);
               EXPECT_STREQ(filter.settings.filterText, "error");
               EXPECT_EQ(filter.lines.size(), 300000u / 7);
               EXPECT_EQ(ViewLineCount(Shown().document, Shown().view).get(), 300000 / 7);
               EXPECT_EQ(DocumentLine(Shown().document, Shown().view, LineNumber(0)).get(), 6);
               Choose(IDM_SHOWALLLINES);
             },
             [] {
               EXPECT_FALSE(FilterShown(Shown()));
               EXPECT_EQ(Shown().view.topLine.get(), 6);  // the line that was on top
             }});
}

}  // namespace
}  // namespace platform::qt
