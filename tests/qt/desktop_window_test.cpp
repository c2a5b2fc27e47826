// The desktop window as the user meets it: its placement from and to the profile, the
// activation and keyboard around modal pieces, print files, the clipboard and the mnemonics
// of every dialog template. Real widgets, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/qt/desktop.h"
#include "platform/qt/dialog_window.h"
#include "platform/qt/frame_window.h"
#include "platform/qt/print_target.h"
#include "platform/qt/printer.h"
#include "platform/qt/qt_backend.h"
#include "resources/qvdlg.h"
#include "resources/resources.h"
#include "shell/shell.h"
#include "shell/viewer.h"
#include "tests/qt/desktop_support.h"

namespace platform::qt {
namespace {

namespace fs = std::filesystem;

class DesktopWindowTest : public DesktopProgramTest {
 protected:
  void SetUp() override {
    DesktopProgramTest::SetUp();
    std::ofstream out(dir_ / "lines.txt", std::ios::binary);
    for (int i = 0; i < 200; ++i) out << "line " << i << "\n";
  }

  std::string File() const { return (dir_ / "lines.txt").string(); }
  fs::path Profile() const { return dir_ / "quilvane.ini"; }

  // The profile's placement as x, y, width, height.
  QRect SavedPlacement() const {
    const std::string path = Profile().string();
    return QRect(GetPrivateProfileInt("Quilvane", "XORG", -1, path.c_str()),
                 GetPrivateProfileInt("Quilvane", "YORG", -1, path.c_str()),
                 GetPrivateProfileInt("Quilvane", "XSIZE", -1, path.c_str()),
                 GetPrivateProfileInt("Quilvane", "YSIZE", -1, path.c_str()));
  }
};

TEST_F(DesktopWindowTest, PlacementIsTheOuterFrameRectangleBothWays) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  struct Case {
    const char* name;
    QRect profile;
    bool maximize;
  } cases[] = {
      {"normal", QRect(40, 30, 500, 360), false},
      {"off the screens", QRect(screen.right() + 4000, -3000, 500, 360), false},
      {"larger than the screen, far off", QRect(-9000, 9000, 5000, 4000), false},
      {"maximized at exit", QRect(40, 30, 500, 360), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(Profile());
    const std::string path = Profile().string();
    for (auto [key, value] : {std::pair{"XORG", c.profile.x()},
                              {"YORG", c.profile.y()},
                              {"XSIZE", c.profile.width()},
                              {"YSIZE", c.profile.height()}}) {
      WritePrivateProfileString("Quilvane", key, std::to_string(value).c_str(), path.c_str());
    }
    QRect shown;
    Run(File(),
        {[&] {
           shown = Frame()->frameGeometry();
           if (c.maximize) Frame()->showMaximized();
         },
         [&] { Choose(IDM_EXIT); }},
        false);
    const QRect saved = SavedPlacement();
    if (c.maximize) {
      // The next start opens no larger than the screen.
      EXPECT_LE(saved.width(), screen.width());
      EXPECT_LE(saved.height(), screen.height());
      EXPECT_TRUE(screen.contains(saved)) << saved.x() << "," << saved.y();
    } else if (screen.contains(c.profile)) {
      EXPECT_EQ(shown, c.profile);
      EXPECT_EQ(saved, c.profile);
    } else {
      EXPECT_TRUE(screen.contains(shown))
          << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
      EXPECT_EQ(saved, shown);
    }
  }
}

TEST_F(DesktopWindowTest, ModalPiecesTakeTheActivationAndGiveTheKeyboardBack) {
  // The right button's unmark follows WM_ACTIVATE: off while the piece is up, on after.
  bool boxSeen = false, dialogSeen = false;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      if (!box || !box->isVisible()) continue;
      boxSeen = true;
      EXPECT_EQ(Shown().view.mark.rightClickUnmarks, 0);
      // No minimize or maximize on a modal box, and its caption fits.
      EXPECT_FALSE(box->windowFlags() & Qt::WindowMinimizeButtonHint);
      EXPECT_FALSE(box->windowFlags() & Qt::WindowMaximizeButtonHint);
      EXPECT_GE(box->width(), QFontMetrics(box->font()).horizontalAdvance(box->windowTitle()));
      box->buttons().front()->click();
    }
  });
  answer.start(20);
  Run(File(), {[&] {
                 Shown().view.mark.rightClickUnmarks = 1;
                 Choose(IDM_HELPINDEX);  // no help file: a message box says so
               },
               [&] {
                 EXPECT_EQ(Shown().view.mark.rightClickUnmarks, 1);
                 EXPECT_EQ(QApplication::focusWidget(), Frame()->Client());
                 Choose(IDM_ABOUT);
               },
               [&] {
                 ASSERT_NE(ActiveModal(), nullptr);
                 dialogSeen = true;
                 EXPECT_EQ(Shown().view.mark.rightClickUnmarks, 0);
                 InputKey(VK_RETURN, 13);
               },
               [&] {
                 EXPECT_EQ(ActiveModal(), nullptr);
                 EXPECT_EQ(Shown().view.mark.rightClickUnmarks, 1);
                 EXPECT_EQ(QApplication::focusWidget(), Frame()->Client());
               }});
  answer.stop();
  EXPECT_TRUE(boxSeen);
  EXPECT_TRUE(dialogSeen);
}

TEST_F(DesktopWindowTest, ACancelledPrintToAFileKeepsTheEarlierFile) {
  const fs::path pdf = dir_ / "out.pdf";
  qputenv("QV_PRINT_TO_PDF", pdf.string().c_str());
  std::string first;
  bool cancelled = false;
  // Presses Cancel in the progress dialog as soon as one shows, while its job spools.
  QTimer cancel;
  QObject::connect(&cancel, &QTimer::timeout, [&] {
    for (HWND dialog : Dialogs()) {
      if (GetWindowInfo(dialog).className != "PRNTACTV") continue;
      if (HWND button = GetDlgItem(dialog, IDCANCEL)) {
        InputClick(button);
        cancelled = true;
        cancel.stop();
      }
    }
  });
  Run(File(), {[&] { Choose(IDM_PRINTFILE); },
               [&] {
                 ASSERT_TRUE(fs::exists(pdf));
                 std::ifstream in(pdf, std::ios::binary);
                 first.assign(std::istreambuf_iterator<char>(in), {});
                 // The next job (the page alone, so a job carried out would change the
                 // file) is cancelled while it spools.
                 cancel.start(0);
                 Choose(IDM_PRINTPAGE);
               },
               [] {}});
  cancel.stop();
  qunsetenv("QV_PRINT_TO_PDF");
  EXPECT_TRUE(cancelled);
  ASSERT_FALSE(first.empty());
  std::ifstream in(pdf, std::ios::binary);
  const std::string after(std::istreambuf_iterator<char>(in), {});
  EXPECT_TRUE(after == first) << "the earlier file changed";
  // No temporary file stays behind.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    files += entry.path() != pdf && entry.path() != Profile();
  }
  EXPECT_EQ(files, 1);  // the fixture
}

// Choosing no file in the Print to File question is the user's cancel, not a failure: the job
// does not start, nothing is written, and the program reports no error for it.
TEST_F(DesktopWindowTest, NoFileChosenToPrintToCancelsTheJob) {
  const std::unique_ptr<PrintTarget> printer(NewPrintTarget());
  ASSERT_NE(printer, nullptr);
  printer->PrintToPdf(QString::fromStdString((dir_ / "last.pdf").string()));
  int asked = 0;
  QtPrinterDevice device(printer.get(), {}, [&](const QString&) {
    ++asked;
    return QString();
  });
  const auto files = [&] {
    return std::distance(fs::directory_iterator(dir_), fs::directory_iterator());
  };
  const auto before = files();
  EXPECT_EQ(device.StartDoc("Quilvane"), PrinterDevice::JobStart::cancelled);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(files(), before) << "a cancelled job leaves no file";
}

TEST_F(DesktopWindowTest, ABlockWithANulReachesTheClipboardWhole) {
  const fs::path path = dir_ / "nul.txt";
  {
    std::ofstream out(path, std::ios::binary);
    out << std::string("ab\0cd\n", 6) << "tail\n";
  }
  QGuiApplication::clipboard()->clear();
  Run(path.string(),
      {[&] { Choose(IDM_COPYPAGE); },
       [&] { EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("ab cd\ntail\n")); }});
}

// The recent files reach the profile when they change, so closing the window by its title
// bar's button (or Alt+F4, the same close) keeps them; the placement waits for Exit.
TEST_F(DesktopWindowTest, ClosingTheWindowKeepsTheRecentFiles) {
  const std::string second = (dir_ / "second.txt").string();
  std::ofstream(second, std::ios::binary) << "second\n";
  Run(File(),
      {[&] { EXPECT_TRUE(InputDropFiles(MainWindow(), {second})); }, [&] { Frame()->close(); }},
      false);
  const std::string path = Profile().string();
  char value[512] = {};
  GetPrivateProfileString("Quilvane", "File1", "", value, sizeof value, path.c_str());
  EXPECT_EQ(fs::path(value), fs::path(second));
  GetPrivateProfileString("Quilvane", "File2", "", value, sizeof value, path.c_str());
  EXPECT_EQ(fs::path(value), fs::path(File()));
  EXPECT_EQ(GetPrivateProfileInt("Quilvane", "XORG", 4321, path.c_str()), 4321u);
}

// The Open dialog starts in the folder of the file shown, however it was opened (here from the
// command line, with the working folder elsewhere).
TEST_F(DesktopWindowTest, OpenStartsInTheShownFilesFolder) {
  fs::create_directories(dir_ / "sub");
  const fs::path path = dir_ / "sub" / "shown.txt";
  std::ofstream(path, std::ios::binary) << "shown\n";
  QString started;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QFileDialog*>(widget);
      if (!dialog || !dialog->isVisible()) continue;
      started = dialog->directory().absolutePath();
      dialog->reject();
    }
  });
  answer.start(20);
  Run(path.string(), {[&] { Choose(IDM_OPEN); },
                      [&] {
                        EXPECT_EQ(started.toStdString(), (dir_ / "sub").string());
                        EXPECT_EQ(Shown().document.fileLoaded, 1);
                      }});
}

// Every mnemonic of every template shows, and Alt with its letter clicks its button or takes
// the focus to the control its label names.
std::vector<int> commands;

BOOL RecordingDialog(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND) commands.push_back(static_cast<int>(wParam));
  return message == WM_COMMAND;
}

// What a program's loop does for a modeless dialog: its keys go through IsDialogMessage.
void PumpDialog(HWND dialog) {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (!IsDialogMessage(dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
}

bool CommandArrives(int id) {
  // A button's click is animated: it comes a little after the key.
  for (int waited = 0; waited < 3000; waited += 20) {
    if (std::find(commands.begin(), commands.end(), id) != commands.end()) return true;
    QTest::qWait(20);
  }
  return false;
}

TEST_F(DesktopWindowTest, EveryTemplateMnemonicShowsAndWorks) {
  int checked = 0;
  Run(File(), {[&] {
        for (int d = 0; d < kProgramResources.dialogCount; ++d) {
          const DialogTemplate& t = kProgramResources.dialogs[d];
          SCOPED_TRACE(t.name);
          HWND dialog = CreateDialog(nullptr, t.name, MainWindow(), RecordingDialog);
          ASSERT_NE(dialog, nullptr);
          ShowWindow(dialog, SW_SHOW);
          Desktop()->SyncAll();
          DialogWindow* window = Desktop()->DialogOf(dialog);
          ASSERT_NE(window, nullptr);
          QApplication::setActiveWindow(window);
          const std::vector<ControlInfo> controls = GetControls(dialog);
          for (size_t i = 0; i < controls.size(); ++i) {
            const std::string& text = controls[i].text;
            const size_t amp = text.find('&');
            if (amp == std::string::npos || amp + 1 >= text.size() || text[amp + 1] == '&')
              continue;
            SCOPED_TRACE(text);
            ++checked;
            QWidget* widget = window->ControlWidget(controls[i].window);
            ASSERT_NE(widget, nullptr);
            // Shown: the widget keeps the mark, so the style underlines the letter.
            QString shown;
            if (auto* label = qobject_cast<QLabel*>(widget)) shown = label->text();
            if (auto* group = qobject_cast<QGroupBox*>(widget)) shown = group->title();
            if (auto* button = qobject_cast<QAbstractButton*>(widget)) shown = button->text();
            EXPECT_TRUE(shown.contains(QLatin1Char('&'))) << shown.toStdString();
            commands.clear();
            const int letter = std::toupper(static_cast<unsigned char>(text[amp + 1]));
            QTest::keyClick(window, static_cast<Qt::Key>(letter), Qt::AltModifier);
            // The key reached the core's queue: a program's loop hands it to its modeless
            // dialog's manager.
            PumpDialog(dialog);
            const ControlKind kind = controls[i].kind;
            if (kind == ControlKind::Static || kind == ControlKind::GroupBox) {
              size_t next = i + 1;
              while (next < controls.size() && (controls[next].kind == ControlKind::Static ||
                                                controls[next].kind == ControlKind::StaticCenter ||
                                                controls[next].kind == ControlKind::StaticRight ||
                                                controls[next].kind == ControlKind::GroupBox ||
                                                controls[next].kind == ControlKind::BlackFrame ||
                                                controls[next].kind == ControlKind::Icon)) {
                ++next;
              }
              ASSERT_LT(next, controls.size());
              QTest::qWait(20);
              EXPECT_TRUE(GetControl(controls[next].window).focused);
            } else {
              EXPECT_TRUE(CommandArrives(controls[i].id));
            }
          }
          DestroyWindow(dialog);
        }
      }});
  EXPECT_GE(checked, 8);
}

}  // namespace
}  // namespace platform::qt
