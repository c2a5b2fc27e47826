// The dialog manager's keys on the desktop, offscreen: the real widgets hand every dialog key
// to the core (Alt with a group box's letter, arrows in a radio group, Shift+Tab, a letter
// alone, Esc), and the widgets follow what the core decided.
#include <gtest/gtest.h>

#include <QApplication>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/qt/desktop.h"
#include "platform/qt/dialog_window.h"
#include "platform/qt/qt_backend.h"
#include "resources/qvdlg.h"
#include "tests/qt/desktop_support.h"

namespace platform::qt {
namespace {

class DesktopDialogKeys : public DesktopProgramTest {
 protected:
  static int Focused() {
    for (const ControlInfo& c : GetControls(ActiveModal()))
      if (c.focused) return GetDlgCtrlID(c.window);
    return 0;
  }
  static bool Checked(int id) { return GetControl(GetDlgItem(ActiveModal(), id)).checked; }
};

TEST_F(DesktopDialogKeys, DisplayModeTakesTheDialogManagersKeys) {
  const std::string file = (dir_ / "a.txt").string();
  std::ofstream(file) << "abc\n";
  Run(file, {[] { EXPECT_TRUE(InputMenuCommand(MainWindow(), IDM_DISPLAYMODE)); },
             [] { PressInDialog(Qt::Key_D, Qt::AltModifier); },
             [] {
               EXPECT_EQ(Focused(), IDC_OPT_TEXTDISPLAY);  // the group's checked one
               PressInDialog(Qt::Key_Up);
             },
             [] {
               EXPECT_EQ(Focused(), IDC_OPT_HEXDISPLAY);
               EXPECT_TRUE(Checked(IDC_OPT_HEXDISPLAY));
               EXPECT_FALSE(Checked(IDC_OPT_TEXTDISPLAY));
               // The widgets show it.
               auto* hex = qobject_cast<QRadioButton*>(
                   Desktop()
                       ->DialogOf(ActiveModal())
                       ->ControlWidget(GetDlgItem(ActiveModal(), IDC_OPT_HEXDISPLAY)));
               ASSERT_NE(hex, nullptr);
               EXPECT_TRUE(hex->isChecked());
               PressInDialog(Qt::Key_Backtab, Qt::ShiftModifier);
             },
             [] {
               EXPECT_EQ(Focused(), IDC_OPT_WARNINGS);  // the tab stop before
               PressInDialog(Qt::Key_E);                // a letter alone, outside the field
             },
             [] {
               EXPECT_EQ(Focused(), IDC_OPT_EXTENSIONS);
               PressInDialog(Qt::Key_Return);
             },
             [] { EXPECT_EQ(ActiveModal(), nullptr); }});
}

// A message box takes the keys every box takes: a button's letter alone or with Alt, Tab to
// move, Enter on the focused button, Esc.
TEST_F(DesktopDialogKeys, MessageBoxTakesMnemonicsAloneOrWithAlt) {
  struct Case {
    const char* name;
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
    int answer;
  };
  const Case cases[] = {
      {"n", {{Qt::Key_N, Qt::NoModifier}}, IDNO},
      {"Alt+Y", {{Qt::Key_Y, Qt::AltModifier}}, IDYES},
      {"Tab Tab Enter",
       {{Qt::Key_Tab, Qt::NoModifier},
        {Qt::Key_Tab, Qt::NoModifier},
        {Qt::Key_Return, Qt::NoModifier}},
       IDCANCEL},
      {"Shift+Tab Enter",
       {{Qt::Key_Backtab, Qt::ShiftModifier}, {Qt::Key_Return, Qt::NoModifier}},
       IDCANCEL},
      {"Esc", {{Qt::Key_Escape, Qt::NoModifier}}, IDCANCEL},
  };
  const std::string file = (dir_ / "a.txt").string();
  std::ofstream(file) << "abc\n";
  std::vector<int> answers;
  Run(file, {[&] {
        for (const Case& c : cases) {
          SCOPED_TRACE(c.name);
          QTimer::singleShot(50, [&c] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            for (const auto& [key, modifiers] : c.keys) {
              QWidget* focus = QApplication::focusWidget();
              QTest::keyClick(focus != nullptr && box->isAncestorOf(focus) ? focus : box, key,
                              modifiers);
            }
          });
          answers.push_back(MessageBox(MainWindow(), "Go on?", "Quilvane", MB_YESNOCANCEL));
        }
      }});
  ASSERT_EQ(answers.size(), std::size(cases));
  for (size_t i = 0; i < answers.size(); ++i)
    EXPECT_EQ(answers[i], cases[i].answer) << cases[i].name;
}

}  // namespace
}  // namespace platform::qt
