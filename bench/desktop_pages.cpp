// The desktop program's cost of Page Down: runs the real widgets (offscreen or on a display)
// on FILE with the client area at W × H, presses Page Down PAGES times, then closes. bench.sh
// runs it under callgrind with two page counts and takes the difference per page.
//   desktop_pages FILE PAGES WIDTH HEIGHT
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/qt/desktop.h"
#include "platform/qt/frame_window.h"
#include "platform/qt/qt_backend.h"
#include "resources/resources.h"
#include "shell/shell.h"
#include "shell/viewer.h"

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fputs("usage: desktop_pages FILE PAGES WIDTH HEIGHT\n", stderr);
    return 2;
  }
  const int pages = std::atoi(argv[2]), width = std::atoi(argv[3]), height = std::atoi(argv[4]);
  static int qtArgc = 1;
  static char name[] = "desktop_pages";
  static char* qtArgv[] = {name, nullptr};
  platform::qt::PrepareDesktopStart();
  QApplication app(qtArgc, qtArgv);
  platform::qt::QtBackend backend;
  // No profile: the module lives in a folder of its own.
  const std::filesystem::path module =
      std::filesystem::temp_directory_path() / ("qv-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(module);
  backend.SetModulePath((module / "quilvane").string());
  backend.QueueStep([&] {
    platform::qt::FrameWindow* frame = backend.FrameOf(platform::MainWindow());
    const QSize client = frame->Client()->size();
    frame->resize(frame->size() + QSize(width, height) - client);
  });
  for (int i = 0; i < pages; ++i) {
    backend.QueueStep([] { platform::InputKey(VK_NEXT, -1); });
  }
  // What the run did, for bench.sh to check: a run that stopped early would pass for a fast one.
  backend.QueueStep([] {
    const Viewer& viewer = *ViewerOf(platform::MainWindow());
    std::printf("topLine=%d\npageLines=%d\n", static_cast<int>(viewer.view.topLine.get()),
                static_cast<int>(viewer.view.pageLines));
    platform::InputClose(platform::MainWindow());
  });
  char* args[] = {argv[1], nullptr};
  const int code = platform::qt::RunDesktop(1, args, &kProgramResources, QuilvaneMain);
  std::filesystem::remove_all(module);
  return code;
}
