/*
 * Runs the whole desktop program inside a test, in a scratch directory made before it and removed
 * after it. Run queues the test's steps on a new backend and hands control to RunDesktop, which
 * returns the exit code once the program has ended. Choose and PressInDialog look up the windows
 * of the running program, so they belong inside those steps.
 */
#include "tests/qt/desktop_support.h"

#include <unistd.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include "platform/qt/desktop.h"
#include "platform/qt/dialog_window.h"
#include "platform/qt/qt_backend.h"
#include "resources/resources.h"
#include "shell/shell.h"
#include "shell/viewer.h"
#include "tests/support/scratch_dir.h"

namespace platform::qt {

namespace fs = std::filesystem;

void QtTest::SetUpTestSuite() {
  // Qt reads this variable while the QApplication is constructed, so it has to be set first.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // QApplication keeps references to argc and argv for its whole life, hence the statics. The
  // object is never deleted, and later suites find it through instance().
  static int argc = 1;
  static char name[] = "qt_tests";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
}

void DesktopProgramTest::SetUp() {
  // Short, so that the File menu shows the recent paths whole.
  static int made = 0;
  // The process id keeps test programs running side by side apart, the counter the tests within
  // one.
  dir_ = fs::path(qvtest::ScratchBase()) /
         ("qvq" + std::to_string(::getpid()) + "_" + std::to_string(++made));
  fs::remove_all(dir_);
  fs::create_directories(dir_);
}

void DesktopProgramTest::TearDown() {
  fs::remove_all(dir_);
}

int DesktopProgramTest::Run(const std::string& commandLine,
                            std::vector<std::function<void()>> steps, bool close) {
  QtBackend backend;
  backend.SetModulePath((dir_ / "quilvane").string());
  for (auto& step : steps) backend.QueueStep(std::move(step));
  if (close) {
    backend.QueueStep([] {
      // The window may be gone already if a step ended the program.
      if (HWND main = MainWindow()) InputClose(main);
    });
  }
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [&backend] {
    ADD_FAILURE() << "the program did not end";
    backend.Quit();
  });
  // Sixty seconds for the whole run; a program still going then is reported and told to quit.
  watchdog.start(60000);
  // The whole string is passed as one argument, so a path with blanks stays in one piece. The copy
  // gives argv the writable characters it needs.
  std::string line = commandLine;
  char* argv[] = {line.data(), nullptr};
  return RunDesktop(commandLine.empty() ? 0 : 1, argv, &kProgramResources, QuilvaneMain);
}

FrameWindow* DesktopProgramTest::Frame() {
  return Desktop()->FrameOf(MainWindow());
}

// The item id in menu or one of its submenus.
static QAction* FindAction(QMenu* menu, int id) {
  for (QAction* item : menu->actions()) {
    if (item->menu() != nullptr) {
      if (QAction* inner = FindAction(item->menu(), id)) return inner;
    } else if (item->data().toInt() == id && !item->isSeparator()) {
      return item;
    }
  }
  return nullptr;
}

void DesktopProgramTest::Choose(int id) {
  for (QAction* popup : Frame()->Menus()->actions()) {
    QAction* item = FindAction(popup->menu(), id);
    if (item == nullptr) continue;
    // Opening the popup lets the window set the item states first, and a disabled item does not
    // react to trigger.
    popup->menu()->popup(QPoint(0, 0));
    item->trigger();
    popup->menu()->hide();
    return;
  }
  ADD_FAILURE() << "no menu item " << id;
}

void DesktopProgramTest::PressInDialog(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  HWND dialog = ActiveModal();
  ASSERT_NE(dialog, nullptr);
  DialogWindow* window = Desktop()->DialogOf(dialog);
  ASSERT_NE(window, nullptr);
  // Qt reports a focus widget only for the active window. If there is none inside this dialog, the
  // key goes to the dialog itself.
  QApplication::setActiveWindow(window);
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus != nullptr && window->isAncestorOf(focus) ? focus : window, key, modifiers);
}

}  // namespace platform::qt
