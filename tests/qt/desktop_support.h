// What the Qt tests share: the application they all need (real widgets, offscreen), and the
// desktop program run from a command line in a scratch directory of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <Qt>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/qt/frame_window.h"
#include "shell/viewer.h"

namespace platform::qt {

// The one QApplication of the test program, made before the suite's first test.
class QtTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
};

// The desktop program: a run of its own and an empty scratch directory that holds the module
// path (so the profile too) for each test.
class DesktopProgramTest : public QtTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the program on the desktop with commandLine; each step runs when the program waits
  // for input with nothing left to do. After the last step the main window is closed, unless
  // close is false and the steps end the program themselves.
  int Run(const std::string& commandLine, std::vector<std::function<void()>> steps,
          bool close = true);

  static FrameWindow* Frame();
  // The record of the running program's main window.
  static Viewer& Shown() { return *ViewerOf(MainWindow()); }
  // Chooses the menu item with command id from its popup, shown as the user would open it.
  static void Choose(int id);
  // A key pressed on the widget that has Qt's focus in the modal dialog, as a user presses it.
  static void PressInDialog(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

  std::filesystem::path dir_;
};

}  // namespace platform::qt
