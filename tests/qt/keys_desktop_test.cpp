// The desktop's usual keys and wheels reach the window as the core and the shell decide them:
// Shift with Space and F9, Ctrl with a letter, a horizontal wheel and the wheel with Shift.
// Real widgets, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QWheelEvent>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/qt/frame_window.h"
#include "platform/qt/qt_backend.h"
#include "shell/viewer.h"
#include "tests/qt/desktop_support.h"

namespace platform::qt {
namespace {

namespace fs = std::filesystem;

class DesktopKeys : public DesktopProgramTest {
 protected:
  std::string Wide(int count) {
    const fs::path path = dir_ / "wide.txt";
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < count; ++i) out << "line " << i << " " << std::string(300, 'w') << "\n";
    return path.string();
  }

  static void Wheel(QPoint delta, Qt::KeyboardModifiers modifiers) {
    QWidget* client = Frame()->Client();
    const QPointF at(10, 10);
    QWheelEvent event(at, client->mapToGlobal(at), QPoint(), delta, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(client, &event);
  }
};

TEST_F(DesktopKeys, ShiftAndCtrlKeysAndSidewaysWheels) {
  QGuiApplication::clipboard()->clear();
  int page = 0;
  Run(Wide(400),
      {[&] {
         QWidget* client = Frame()->Client();
         QTest::keyClick(client, Qt::Key_Space);
         QTest::keyClick(client, Qt::Key_Space);
         QTest::keyClick(client, Qt::Key_Space, Qt::ShiftModifier);
       },
       [&] {
         page = Shown().view.pageLines - 1;
         EXPECT_EQ(Shown().view.topLine.get(), page);
         // Two notches of a horizontal wheel to the right, then one with Shift to the left.
         Wheel(QPoint(-240, 0), Qt::NoModifier);
       },
       [&] {
         EXPECT_EQ(Shown().view.firstColumn, 6);
         Wheel(QPoint(0, 120), Qt::ShiftModifier);
       },
       [&] {
         EXPECT_EQ(Shown().view.firstColumn, 3);
         EXPECT_EQ(Shown().view.topLine.get(), page);  // the Shift wheel did not move down
         QTest::keyClick(Frame()->Client(), Qt::Key_C, Qt::ControlModifier);
       },
       [&] {
         // No block: Ctrl+C copies the page.
         const QString copied = QGuiApplication::clipboard()->text();
         EXPECT_TRUE(copied.startsWith(QStringLiteral("line %1 w").arg(page)))
             << copied.left(40).toStdString();
         QTest::keyClick(Frame()->Client(), Qt::Key_Q, Qt::ControlModifier);
       }},
      false);
}

// Ctrl with + and - (and the wheel with Ctrl) scale the cell font in steps, kept in the
// profile; Ctrl+0 goes back to the normal size.
TEST_F(DesktopKeys, ZoomScalesTheCellsAndIsKept) {
  int height = 0, lines = 0;
  const std::string profile = (dir_ / "quilvane.ini").string();
  auto step = [&] {
    char text[16] = {};
    GetPrivateProfileString("Quilvane", "FontStep", "none", text, sizeof text, profile.c_str());
    return std::string(text);
  };
  Run(Wide(400), {[&] {
                    height = Shown().view.lineHeight;
                    lines = Shown().view.pageLines;
                    QTest::keyClick(Frame()->Client(), Qt::Key_Plus,
                                    Qt::ControlModifier | Qt::ShiftModifier);
                  },
                  [&] {
                    EXPECT_GT(Shown().view.lineHeight, height);
                    EXPECT_LT(Shown().view.pageLines, lines);
                    EXPECT_EQ(step(), "1");
                    Wheel(QPoint(0, 120), Qt::ControlModifier);  // away from the user: larger
                  },
                  [&] {
                    EXPECT_EQ(step(), "2");
                    QTest::keyClick(Frame()->Client(), Qt::Key_Minus, Qt::ControlModifier);
                  },
                  [&] {
                    EXPECT_EQ(step(), "1");
                    QTest::keyClick(Frame()->Client(), Qt::Key_0, Qt::ControlModifier);
                  },
                  [&] {
                    EXPECT_EQ(step(), "0");
                    EXPECT_EQ(Shown().view.lineHeight, height);
                    EXPECT_EQ(Shown().view.pageLines, lines);
                    EXPECT_EQ(Shown().view.topLine.get(), 0);  // the wheel with Ctrl did not scroll
                  }});
}

}  // namespace
}  // namespace platform::qt
