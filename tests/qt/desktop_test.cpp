// The desktop program with real widgets, offscreen: a fixture opened from the command line,
// then keys, scroll-bar actions, menus, a dialog, the clipboard and printing to a PDF file.
#include "platform/qt/desktop.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/qt/dialog_window.h"
#include "platform/qt/frame_window.h"
#include "platform/qt/qt_backend.h"
#include "resources/qvdlg.h"
#include "resources/resources.h"
#include "shell/shell.h"
#include "shell/viewer.h"
#include "tests/line_support.h"
#include "tests/qt/desktop_support.h"

namespace platform::qt {
namespace {

namespace fs = std::filesystem;

// The tests share one pattern: Run blocks until the program has ended, and its steps exchange
// values through locals captured by reference. A failed ASSERT inside a step leaves only that
// step, so later steps and the code after Run still execute.
class DesktopTest : public DesktopProgramTest {
 protected:
  // A fixture of lines "line 0" ... "line N-1".
  std::string Fixture(int lines) {
    const fs::path path = dir_ / "lines.txt";
    // Binary mode keeps the newline a single byte. The stream is closed on return, so the file is
    // complete before the program opens it.
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < lines; ++i) out << "line " << i << "\n";
    return path.string();
  }

  // grab() has the widget paint itself into an image, so the result does not depend on what a
  // screen shows.
  static QImage ClientPixels() { return Frame()->Client()->grab().toImage(); }
  static QColor Color(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

  // Rows (of the OEM cell height) holding at least one pixel of colour.
  static std::vector<int> RowsWith(const QImage& image, QColor color, int rowHeight) {
    std::vector<int> rows;
    // Only whole rows are searched. With an image 100 pixels high and rows of 12, rows 0 to 7 are
    // looked at and the last 4 pixels are left out.
    for (int row = 0; (row + 1) * rowHeight <= image.height(); ++row) {
      bool found = false;
      for (int y = row * rowHeight; y < (row + 1) * rowHeight && !found; ++y) {
        for (int x = 0; x < image.width() && !found; ++x) {
          // The first hit ends both pixel loops, and the row is entered once however many pixels
          // match.
          found = image.pixelColor(x, y).rgb() == color.rgb();
        }
      }
      if (found) rows.push_back(row);
    }
    return rows;
  }
};

TEST_F(DesktopTest, OpensTheCommandLineFileAndDrawsItsLines) {
  const std::string file = Fixture(200);
  const int code =
      Run(file, {[&] {
            FrameWindow* frame = Frame();
            ASSERT_NE(frame, nullptr);
            EXPECT_TRUE(frame->isVisible());
            // The native title has to agree with the text the window itself holds.
            EXPECT_EQ(frame->windowTitle().toStdString(), GetWindowInfo(MainWindow()).text);
            EXPECT_FALSE(frame->windowTitle().trimmed().isEmpty());
            const QImage image = ClientPixels();
            const QColor text = Color(Shown().view.colors.textColor);
            const QColor back = Color(Shown().view.colors.backgroundColor);
            const int lineHeight = Shown().view.lineHeight;
            ASSERT_GT(lineHeight, 0);
            // Text colour where the first line's characters are; background right of it and at the
            // far corner.
            const std::vector<int> rows =
                RowsWith(image.copy(0, 0, 120, image.height()), text, lineHeight);
            ASSERT_FALSE(rows.empty());
            EXPECT_EQ(rows.front(), 0);
            // Samples lie 2 pixels inside the edge, the first halfway down the first row, where
            // the short fixture lines leave only background.
            EXPECT_EQ(image.pixelColor(image.width() - 2, lineHeight / 2).rgb(), back.rgb());
            EXPECT_EQ(image.pixelColor(image.width() - 2, image.height() - 2).rgb(), back.rgb());
            // Every row of the page is drawn, from the top down.
            EXPECT_EQ(static_cast<int>(rows.size()), rows.back() + 1);
            // The limit leaves room for one row without text at the bottom: 400 pixels at 16 a row
            // are 25 rows, so the last row with text must be 23 or 24.
            EXPECT_GE(rows.back(), image.height() / lineHeight - 2);
          }});
  EXPECT_EQ(code, 0);
}

TEST_F(DesktopTest, PageDownDrawsTheNextPage) {
  const std::string file = Fixture(300);
  QImage before;
  uint16_t pageLines = 0;
  Run(file, {[&] {
               // The picture and the page size are taken before the key goes out. Its effect is
               // checked in the next step, which runs once the program has worked through its
               // input.
               before = ClientPixels();
               pageLines = Shown().view.pageLines;
               EXPECT_EQ(Shown().view.topLine, 0);
               QTest::keyClick(Frame()->Client(), Qt::Key_PageDown);
             },
             [&] {
               // One line of the old page stays in view: with 24 lines a page, the top line goes
               // from 0 to 23.
               EXPECT_EQ(Shown().view.topLine, pageLines - 1);
               EXPECT_NE(ClientPixels(), before);
               // The thumb follows the painted top line.
               EXPECT_EQ(Frame()->Bar(SB_VERT)->value(), Shown().view.topLine);
             }});
}

TEST_F(DesktopTest, ScrollBarActionsReachTheView) {
  const std::string file = Fixture(300);
  Run(file, {[&] { Frame()->Bar(SB_VERT)->triggerAction(QAbstractSlider::SliderSingleStepAdd); },
             [&] {
               EXPECT_EQ(Shown().view.topLine, 1);
               QScrollBar* bar = Frame()->Bar(SB_VERT);
               // The order matters: Qt reports a slider move as a drag only while the slider is
               // down, and setting it up again is the release.
               bar->setSliderDown(true);
               bar->setSliderPosition(40);  // a thumb drag
               bar->setSliderDown(false);   // its release
             },
             [&] {
               EXPECT_EQ(Shown().view.topLine, 40);
               // The bar has to agree with the view after the release, so the thumb neither
               // springs back nor runs ahead.
               EXPECT_EQ(Frame()->Bar(SB_VERT)->value(), 40);
               QTest::keyClick(Frame()->Client(), Qt::Key_Home);
             },
             [&] { EXPECT_EQ(Shown().view.topLine, 0); }});
}

TEST_F(DesktopTest, WheelScrollsThreeLinesANotch) {
  const std::string file = Fixture(300);
  Run(file, {[&] {
               // Qt counts 120 units a notch and negative values scroll down, so -240 is two
               // notches and the top line becomes 2 * 3 = 6.
               QWheelEvent wheel(QPointF(10, 10), Frame()->Client()->mapToGlobal(QPointF(10, 10)),
                                 QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                                 Qt::NoScrollPhase, false);
               QApplication::sendEvent(Frame()->Client(), &wheel);
             },
             [&] { EXPECT_EQ(Shown().view.topLine, 6); }});
}

TEST_F(DesktopTest, PopupsShowTheStatesTheWindowSets) {
  const std::string file = Fixture(50);
  Run(file, {[&] {
        struct Expect {
          // Position of the popup in the menu bar, counted from 0.
          int popup;
          UINT id;
          bool enabled;
        } expected[] = {
            {2, IDM_BEGINMARK, true}, {2, IDM_UNMARK, false},  // no block yet
            {4, IDM_COPYPAGE, true},  {4, IDM_COPYBLOCK, false},
            {5, IDM_FINDNEXT, false},  // nothing searched yet
        };
        const QList<QAction*> popups = Frame()->Menus()->actions();
        // Checked before the indexing below, which reaches popup 5.
        ASSERT_EQ(popups.size(), 7);
        EXPECT_EQ(popups[1]->text(), QStringLiteral("&Options"));
        for (const Expect& e : expected) {
          SCOPED_TRACE(e.id);
          QMenu* menu = popups[e.popup]->menu();
          menu->popup(QPoint(0, 0));  // shows it: the window's WM_INITMENUPOPUP comes first
          // Without this flag an item missing from its popup would pass unnoticed, because the
          // loop would simply find nothing to compare.
          bool found = false;
          for (QAction* action : menu->actions()) {
            if (action->data().toInt() != e.id) continue;
            found = true;
            EXPECT_EQ(action->isEnabled(), e.enabled);
          }
          EXPECT_TRUE(found);
          menu->hide();
        }
      }});
}

TEST_F(DesktopTest, AboutBoxOpensCentredAndClosesOnOk) {
  const std::string file = Fixture(10);
  // Set inside the second step and checked after the run, so the test cannot pass without the
  // dialog having been seen.
  bool opened = false;
  Run(file, {[&] {
               QAction* about = nullptr;
               for (QAction* popup : Frame()->Menus()->actions()) {
                 for (QAction* item : popup->menu()->actions()) {
                   // An action carries its command id as data, which makes the search independent
                   // of the item's text and place.
                   if (item->data().toInt() == IDM_ABOUT) about = item;
                 }
               }
               ASSERT_NE(about, nullptr);
               // The dialog is examined in the next step, which runs when the program waits for
               // input again, by then inside the dialog.
               about->trigger();
             },
             [&] {
               const HWND dialog = ActiveModal();
               ASSERT_NE(dialog, nullptr);
               opened = true;
               DialogWindow* window = Desktop()->DialogOf(dialog);
               ASSERT_NE(window, nullptr);
               EXPECT_TRUE(window->isVisible());
               EXPECT_EQ(window->windowTitle(), QStringLiteral("About Quilvane"));
               const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
               const QRect frame = window->frameGeometry();
               EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 8);
               EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), 2);
               QPushButton* ok = nullptr;
               // The button is found by its label and clicked with the mouse, so the click takes
               // the way from the Qt widget to the dialog.
               for (QPushButton* button : window->findChildren<QPushButton*>()) {
                 if (button->text() == QStringLiteral("OK")) ok = button;
               }
               ASSERT_NE(ok, nullptr);
               EXPECT_TRUE(ok->isDefault());
               QTest::mouseClick(ok, Qt::LeftButton);
             },
             [&] {
               EXPECT_EQ(ActiveModal(), nullptr);
               // No modal dialog is active and none is left in the list either, so the box was
               // really taken down and not just hidden.
               EXPECT_TRUE(Dialogs().empty());
             }});
  EXPECT_TRUE(opened);
}

TEST_F(DesktopTest, CopyPageArrivesAsDesktopText) {
  const fs::path path = dir_ / "copy.txt";
  {
    // The inner block closes the stream, so the bytes are on disk before the program reads the
    // file.
    std::ofstream out(path, std::ios::binary);
    // The second line is not valid UTF-8, so the two lines are read differently within one
    // document: the pair C3 A9 gives one accented letter, and in the next line the single byte 82
    // gives the same letter.
    out << "caf\xC3\xA9\n\x82t\xDB\x01\n";  // UTF-8, then code page 437 bytes and a control
  }
  // Text left from an earlier test could otherwise be taken for the copy.
  QGuiApplication::clipboard()->clear();
  Run(path.string(), {[&] {
                        QAction* copy = nullptr;
                        for (QAction* item : Frame()->Menus()->actions()[4]->menu()->actions()) {
                          if (item->data().toInt() == IDM_COPYPAGE) copy = item;
                        }
                        ASSERT_NE(copy, nullptr);
                        // Showing the popup first lets the window enable the item; triggering it
                        // while disabled would copy nothing.
                        Frame()->Menus()->actions()[4]->menu()->popup(QPoint(0, 0));
                        copy->trigger();
                        Frame()->Menus()->actions()[4]->menu()->hide();
                      },
                      [&] {
                        EXPECT_EQ(QGuiApplication::clipboard()->text(),
                                  QString::fromUtf8("caf\u00E9\n\u00E9t\u2588\u263A\n"));
                      }});
}

TEST_F(DesktopTest, PrintFileToPdfHasTheRows) {
  // The text of the PDF is read back with an outside tool; without it the test is skipped rather
  // than failed.
  if (std::system("command -v pdftotext > /dev/null 2>&1") != 0) GTEST_SKIP() << "no pdftotext";
  const std::string file = Fixture(150);  // more than one page
  const fs::path pdf = dir_ / "out.pdf";
  // Has to be set before the program runs, and is taken back after it so that later tests do not
  // print into this file.
  qputenv("QV_PRINT_TO_PDF", pdf.string().c_str());
  // The empty second step puts one more wait for input between the print command and the closing
  // of the window.
  Run(file, {[&] {
               QAction* print = nullptr;
               for (QAction* item : Frame()->Menus()->actions()[3]->menu()->actions()) {
                 if (item->data().toInt() == IDM_PRINTFILE) print = item;
               }
               ASSERT_NE(print, nullptr);
               Frame()->Menus()->actions()[3]->menu()->popup(QPoint(0, 0));
               ASSERT_TRUE(print->isEnabled());
               print->trigger();
               Frame()->Menus()->actions()[3]->menu()->hide();
             },
             [] {}});
  qunsetenv("QV_PRINT_TO_PDF");
  ASSERT_TRUE(fs::exists(pdf));
  // A new print file gets the modes any new file gets, not those of the temporary file the job
  // wrote first.
  const mode_t mask = umask(0);
  umask(mask);
  struct stat written {};
  ASSERT_EQ(stat(pdf.c_str(), &written), 0);
  // With the common mask 022 this is 0644. A temporary file made with mode 0600 and merely renamed
  // would fail here.
  EXPECT_EQ(written.st_mode & 0777, 0666 & ~mask);
  const fs::path txt = dir_ / "out.txt";
  ASSERT_EQ(
      std::system(("pdftotext -layout '" + pdf.string() + "' '" + txt.string() + "'").c_str()), 0);
  std::string text;
  // If the file cannot be opened the text stays empty, and the searches below fail.
  if (FILE* in = std::fopen(txt.string().c_str(), "rb")) {
    char chunk[4096];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) text.append(chunk, n);
    std::fclose(in);
  }
  for (int i : {0, 1, 70, 149}) {
    EXPECT_NE(text.find("line " + std::to_string(i) + "\n"), std::string::npos) << i;
  }
  // Pages end with the rows: no blank page trails.
  EXPECT_EQ(text.find("line 149"), text.rfind("line 149"));
  // pdftotext ends a page with a form feed, so counting these counts the pages.
  const size_t pages = static_cast<size_t>(std::count(text.begin(), text.end(), '\f'));
  EXPECT_GE(pages, 2u);
}

// In a dialog Tab and Shift+Tab move the focus both ways through the tab stops, the native
// focus follows the dialog's, and the style is told to show it.
TEST_F(DesktopTest, TabAndShiftTabMoveTheDialogFocusBothWays) {
  const std::string file = Fixture(10);
  // Asks the dialog layer which control has the focus, not Qt; the steps then compare the two.
  // Null if no control has it.
  auto focused = [] {
    for (const ControlInfo& info : GetControls(ActiveModal())) {
      if (info.focused) return info.window;
    }
    return HWND{};
  };
  // These live outside the steps because a later step compares its focus with the one an earlier
  // step found.
  HWND first = nullptr, second = nullptr;
  bool checked = false;
  Run(file, {[&] { QTest::keyClick(Frame()->Client(), Qt::Key_F8); },  // the Find dialog
             [&] {
               ASSERT_NE(ActiveModal(), nullptr);
               first = focused();
               ASSERT_NE(first, nullptr);
               QWidget* widget = Desktop()->DialogOf(ActiveModal())->ControlWidget(first);
               ASSERT_NE(widget, nullptr);
               QTest::keyClick(widget, Qt::Key_Tab);
             },
             [&] {
               DialogWindow* dialog = Desktop()->DialogOf(ActiveModal());
               second = focused();
               ASSERT_NE(second, nullptr);
               EXPECT_NE(second, first);
               EXPECT_TRUE(dialog->ControlWidget(second)->hasFocus());
               // Qt sets this attribute on a window after a focus change by keyboard, and styles
               // use it to decide whether to draw the focus frame.
               EXPECT_TRUE(dialog->testAttribute(Qt::WA_KeyboardFocusChange));
               // Qt delivers Shift+Tab as a key of its own, Backtab, with the Shift modifier still
               // set.
               QTest::keyClick(dialog->ControlWidget(second), Qt::Key_Backtab, Qt::ShiftModifier);
             },
             [&] {
               DialogWindow* dialog = Desktop()->DialogOf(ActiveModal());
               EXPECT_EQ(focused(), first);
               EXPECT_TRUE(dialog->ControlWidget(first)->hasFocus());
               // From the first stop Shift+Tab wraps to the last one.
               QTest::keyClick(dialog->ControlWidget(first), Qt::Key_Backtab, Qt::ShiftModifier);
             },
             [&] {
               HWND last = nullptr;
               for (const ControlInfo& info : GetControls(ActiveModal())) {
                 // The loop keeps the last match, so what remains is the final control that is a
                 // tab stop and enabled, the one where wrapping backwards must land.
                 if ((GetWindowInfo(info.window).style & WS_TABSTOP) && info.enabled) {
                   last = info.window;
                 }
               }
               EXPECT_EQ(focused(), last);
               checked = true;
               // Escape ends the dialog, so that the closing step queued after these finds the
               // main window free to close.
               QTest::keyClick(Desktop()->DialogOf(ActiveModal())->ControlWidget(focused()),
                               Qt::Key_Escape);
             },
             [&] { EXPECT_EQ(ActiveModal(), nullptr); }});
  EXPECT_TRUE(checked);
}

// Help Index shows the help text read-only in a window of its own (the file named, or the help
// text built beside the program), and says so when there is none.
TEST_F(DesktopTest, HelpIndexShowsTheHelpTextOrSaysWhyNot) {
  struct Case {
    const char* name;
    const char* file;  // written in the program's folder; null: none
    const char* says;  // the message box's text begins so; null: none
  } cases[] = {
      {"no help at all", nullptr, "The help file was not found:"},
      {"the help file named", "quilvane.hlp", nullptr},
      {"the help text built beside", "quilvane-help.txt", nullptr},
  };
  // The program is started anew for each case, but the scratch directory is the same throughout
  // the test.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = Fixture(10);
    // Removes what an earlier case wrote, so just one help file, or none, is present. Removing a
    // file that is not there is no error.
    for (const char* name : {"quilvane.hlp", "quilvane-help.txt"}) fs::remove(dir_ / name);
    // The case's name is part of the text, so help left from another case would not compare equal.
    const std::string text = std::string("Help for ") + c.name + "\nsecond line\n";
    if (c.file != nullptr) std::ofstream(dir_ / c.file) << text;
    QString shown;
    // The message box runs its own loop: answer it from there.
    QTimer answer;
    // The step that triggers the item does not get control back while the box is up, but timers
    // still fire in the box's loop. The text is noted before the click, since the box may be gone
    // afterwards.
    QObject::connect(&answer, &QTimer::timeout, [&] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (!box || !box->isVisible()) continue;
        shown = box->text();
        box->buttons().front()->click();
      }
    });
    answer.start(20);
    QString helpText, helpTitle;
    bool readOnly = false;
    Run(file, {[&] {
                 QMenu* popup = Frame()->Menus()->actions()[6]->menu();
                 for (QAction* item : popup->actions()) {
                   if (item->data().toInt() == IDM_HELPINDEX) item->trigger();
                 }
               },
               [&] {
                 auto* help = qobject_cast<QPlainTextEdit*>(Desktop()->HelpWindow());
                 // In the case without help there is no such window; the results stay empty, which
                 // is what that case expects.
                 if (help == nullptr) return;
                 helpText = help->toPlainText();
                 helpTitle = help->windowTitle();
                 readOnly = help->isReadOnly() && help->isVisible();
               }});
    answer.stop();
    if (c.says != nullptr) {
      EXPECT_TRUE(shown.startsWith(QString::fromLatin1(c.says))) << shown.toStdString();
      // The message ends with the full path of the .hlp file, although either of the two names
      // would have served.
      EXPECT_TRUE(shown.endsWith(QString::fromStdString((dir_ / "quilvane.hlp").string())))
          << shown.toStdString();
      EXPECT_TRUE(helpText.isEmpty());
    } else {
      EXPECT_TRUE(shown.isEmpty()) << shown.toStdString();
      EXPECT_EQ(helpText.toStdString(), text);
      EXPECT_EQ(helpTitle.toStdString(), "Quilvane Help");
      EXPECT_TRUE(readOnly);
    }
  }
}

// Options' Character Set is a submenu of the desktop's menu: the set chosen there is checked
// and the document shown in it.
TEST_F(DesktopTest, CharacterSetSubmenuChoosesTheSet) {
  const fs::path path = dir_ / "latin1.txt";
  // The byte E9 followed by a newline is not valid UTF-8, and the document opens in the OEM set,
  // which the first step makes sure of before changing it.
  std::ofstream(path, std::ios::binary) << "caf\xE9\n";
  QAction* latin1 = nullptr;
  Run(path.string(),
      {[&] {
         ASSERT_EQ(Shown().document.characterSet, CharacterSet::oem);
         // The menu ids follow the order of the enumeration, so the command is the first id plus
         // the set's value.
         Choose(IDM_CHARSETFIRST + static_cast<int>(CharacterSet::latin1));
       },
       [&] {
         EXPECT_EQ(Shown().document.characterSet, CharacterSet::latin1);
         QMenu* options = Frame()->Menus()->actions()[IDP_OPTIONS]->menu();
         // The popup is opened before the check marks are read, so that the window has brought
         // them up to date.
         options->popup(QPoint(0, 0));
         for (QAction* item : options->actions()) {
           // Only an item with a submenu is of interest, and the expected text allows no second
           // one beside Character Set.
           if (item->menu() == nullptr) continue;
           EXPECT_EQ(item->text(), "Character &Set");
           for (QAction* set : item->menu()->actions()) {
             if (set->data().toInt() == IDM_CHARSETFIRST + static_cast<int>(CharacterSet::latin1)) {
               latin1 = set;
             }
           }
         }
         ASSERT_NE(latin1, nullptr);
         EXPECT_TRUE(latin1->isChecked());
         options->hide();
       }});
}

// The Display Mode dialog's Help button shows the same help while the dialog stays open.
TEST_F(DesktopTest, DisplayModeHelpButtonShowsTheHelpText) {
  const std::string file = Fixture(10);
  std::ofstream(dir_ / "quilvane-help.txt") << "Display Mode help\n";
  bool dialogOpen = false;
  QString helpText;
  // Posted and not sent: the dialog is modal, and a sent message would hold this step until the
  // dialog had ended.
  Run(file, {[&] { PostMessage(MainWindow(), WM_COMMAND, IDM_DISPLAYMODE, 0); },
             [&] {
               ASSERT_NE(ActiveModal(), nullptr);
               HWND button = GetDlgItem(ActiveModal(), IDC_OPT_HELP);
               auto* widget = qobject_cast<QAbstractButton*>(
                   Desktop()->DialogOf(ActiveModal())->ControlWidget(button));
               ASSERT_NE(widget, nullptr);
               // The click goes to the Qt button, so the way from the widget to the dialog's
               // command is covered too.
               widget->click();
             },
             [&] {
               // Noted before the dialog is ended below, because this is the state the test is
               // about. Ending it lets the queued close reach the main window.
               dialogOpen = ActiveModal() != nullptr;
               auto* help = qobject_cast<QPlainTextEdit*>(Desktop()->HelpWindow());
               if (help != nullptr) helpText = help->toPlainText();
               if (ActiveModal() != nullptr) EndDialog(ActiveModal(), 0);
             }});
  EXPECT_TRUE(dialogOpen);
  EXPECT_EQ(helpText.toStdString(), "Display Mode help\n");
}

// Text typed into the Find field is held in the document's character set: UTF-8 for a UTF-8
// document, the OEM bytes for an OEM one.
TEST_F(DesktopTest, FindTextIsEncodedInTheDocumentsCharacterSet) {
  struct Case {
    const char* name;
    const char* bytes;
    // What the field must hold after the same three characters were typed in each case. For the
    // OEM document the first becomes the single byte 82, the second is not held at all and the
    // exclamation mark stays.
    const char* typed;
  } const cases[] = {
      {"utf8.txt", "Caf\xC3\xA9\n", "\xC3\xA9\xE4\xB8\xAD!"},
      {"ascii.txt", "plain\n", "\xC3\xA9\xE4\xB8\xAD!"},  // ASCII is UTF-8
      {"oem.txt", "plain \xB3\n", "\x82!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = dir_ / c.name;
    std::ofstream(path, std::ios::binary) << c.bytes;
    std::string held;
    Run(path.string(), {[&] { QTest::keyClick(Frame()->Client(), Qt::Key_F8); },
                        [&] {
                          ASSERT_NE(ActiveModal(), nullptr);
                          HWND field = GetDlgItem(ActiveModal(), IDC_FIND_TEXT);
                          QWidget* edit = Desktop()->DialogOf(ActiveModal())->ControlWidget(field);
                          ASSERT_NE(edit, nullptr);
                          // Typed as a key whose text is beyond ASCII, as an input method hands it
                          // over.
                          QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                                        QString::fromUtf8("\xC3\xA9\xE4\xB8\xAD!"));
                          // Sent straight to the edit widget, because QTest's key clicks are made
                          // for plain characters.
                          QApplication::sendEvent(edit, &key);
                          // Read while the dialog is still open, since its controls go with it.
                          // Had this step stopped earlier, the string would be empty and the
                          // comparison after the run would fail.
                          held = GetControl(field).text;
                          QTest::keyClick(edit, Qt::Key_Escape);
                        },
                        [&] { EXPECT_EQ(ActiveModal(), nullptr); }});
    EXPECT_EQ(held, c.typed);
  }
}

}  // namespace
}  // namespace platform::qt
