// Getting around on the desktop, offscreen: Ctrl+G and the Go To dialog, Follow End driven by a
// real timer while the file grows, a file dropped from another program, and the recent files
// on the native File menu.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDropEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/qt/desktop.h"
#include "platform/qt/frame_window.h"
#include "platform/qt/qt_backend.h"
#include "resources/resources.h"
#include "shell/shell.h"
#include "shell/viewer.h"
#include "tests/qt/desktop_support.h"

namespace platform::qt {
namespace {

namespace fs = std::filesystem;

// The scenarios hand Run a list of steps. Input sent in one step is checked in a later one, once
// the program has handled it.
class DesktopNavigation : public DesktopProgramTest {
 protected:
  // Opens the file for appending, so a second call with the same name makes it grow, with the
  // numbers starting at 1 again. The stream closes on return, which puts the bytes in the file
  // before the caller goes on. Binary mode keeps each line end a single byte.
  std::string Lines(const std::string& name, int count, const std::string& word = "line") {
    const fs::path path = dir_ / name;
    std::ofstream out(path, std::ios::binary | std::ios::app);
    for (int i = 1; i <= count; ++i) out << word << " " << i << "\n";
    return path.string();
  }

  // The texts of the File menu's actions after the window has set them up.
  static std::vector<std::string> FileMenuTexts() {
    // Relies on File being the first menu of the bar.
    QMenu* menu = Frame()->Menus()->actions()[0]->menu();
    // Popping the menu up emits its aboutToShow signal, so the texts are read as a user would see
    // them, not as they stood before opening.
    menu->popup(QPoint(0, 0));
    std::vector<std::string> texts;
    for (QAction* action : menu->actions()) {
      texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    }
    menu->hide();
    return texts;
  }
};

TEST_F(DesktopNavigation, CtrlGOpensGoToAndTheLineComesOnTop) {
  const std::string file = Lines("lines.txt", 300);
  Run(file, {[&] { QTest::keyClick(Frame()->Client(), Qt::Key_G, Qt::ControlModifier); },
             [&] {
               HWND dialog = ActiveModal();
               // Returns from this step's lambda before the calls below can use a null dialog.
               ASSERT_NE(dialog, nullptr);
               EXPECT_EQ(GetWindowInfo(dialog).className, "GOTOLINE");
               InputSetText(GetDlgItem(dialog, IDC_GOTO_TEXT), "120");
               InputClick(GetDlgItem(dialog, IDOK));
             },
             [&] {
               EXPECT_EQ(ActiveModal(), nullptr);
               // The dialog counts lines from 1 and the view from 0, so 120 typed gives 119 here
               // and on the scroll bar.
               EXPECT_EQ(Shown().view.topLine.get(), 119);
               EXPECT_EQ(Frame()->Bar(SB_VERT)->value(), 119);
             }});
}

TEST_F(DesktopNavigation, FollowEndSeesTheFileGrowOnARealTimer) {
  const std::string file = Lines("log.txt", 5);
  Run(file, {[&] { EXPECT_TRUE(InputMenuCommand(MainWindow(), IDM_FOLLOWEND)); },
             [&] {
               ASSERT_TRUE(FollowEndOn(Shown()));
               // Appends to the open file: 5 lines and 100 more make the 105 expected below.
               Lines("log.txt", 100, "more");
               // A few of the timer's periods pass while the program waits.
               QTest::qWait(800);
             },
             [&] {
               EXPECT_EQ(Shown().document.lineCount.get(), 105);
               EXPECT_EQ(Shown().view.bottomLine.get(), 105);  // the end was in view: it still is
               EXPECT_TRUE(InputMenuCommand(MainWindow(), IDM_FOLLOWEND));
             }});
}

TEST_F(DesktopNavigation, DroppedFileOpensAndJoinsTheRecentFiles) {
  const std::string first = Lines("first.txt", 10);
  const std::string second = Lines("second.txt", 3, "dropped");
  Run(first, {[&] {
                const std::vector<std::string> texts = FileMenuTexts();
                // The file given at the start is already entry 1; the ampersand marks the digit as
                // the menu's access key.
                EXPECT_NE(std::find(texts.begin(), texts.end(), "&1 " + first), texts.end());
                // The events keep only a pointer to this data, so it must outlive both of them.
                QMimeData data;
                data.setUrls({QUrl::fromLocalFile(QString::fromStdString(second))});
                const QPoint at = Frame()->Client()->geometry().center();
                QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(Frame(), &enter);
                EXPECT_TRUE(enter.isAccepted());
                QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(Frame(), &drop);
                EXPECT_TRUE(drop.isAccepted());
              },
              [&] {
                EXPECT_EQ(std::string(Shown().document.fileName), second);
                EXPECT_EQ(Shown().document.lineCount.get(), 3);
                const std::vector<std::string> texts = FileMenuTexts();
                // The newest file comes first: the dropped one takes number 1 and the file opened
                // at the start moves to 2. The whole menu is compared, separators and order
                // included, so a duplicate entry would fail too.
                const std::vector<std::string> wanted = {"&Open...\tCtrl+O", "&Reload  Ctrl+R", "-",
                                                         "&1 " + second,     "&2 " + first,     "-",
                                                         "E&xit\tCtrl+Q"};
                EXPECT_EQ(texts, wanted);
              }});
}

}  // namespace
}  // namespace platform::qt
