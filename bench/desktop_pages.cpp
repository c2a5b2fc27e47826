// The desktop program's cost of Page Down: runs the real widgets (offscreen or on a display)
// on FILE with the client area at W × H, presses Page Down PAGES times, then closes. bench.sh
// runs it under callgrind with two page counts and takes the difference per page.
//   desktop_pages FILE PAGES WIDTH HEIGHT
// PAGES "first" or "end": at the program's first look for input once its window is up (while a
// text file's count is at its first window), closes it there, or presses End and closes once
// that is done: bench.sh times the two, the first paint of the last page before the count
// against the first paint of the file's start.
#include <QApplication>
#include <QTimer>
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
  const std::string mode = argv[2];
  const bool early = mode == "first" || mode == "end";
  const int pages = early ? 0 : std::atoi(argv[2]);
  const int width = std::atoi(argv[3]), height = std::atoi(argv[4]);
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
  // Queued steps wait until the program is idle, after the count: these go at its first look.
  std::function<void()> look;
  look = [&] {
    const HWND main = platform::MainWindow();
    if (main == nullptr || ViewerOf(main)->view.firstPaintDone == 0) {
      QTimer::singleShot(0, look);
      return;
    }
    if (mode == "end") platform::InputKey(VK_END, -1);
    QTimer::singleShot(0, [main] {
      const Viewer& viewer = *ViewerOf(main);
      std::printf("farTop=%lld\ncountDone=%d\n", static_cast<long long>(viewer.view.farTop),
                  static_cast<int>(viewer.document.window.countDone));
      std::fflush(stdout);
      platform::InputClose(main);
    });
  };
  if (early) QTimer::singleShot(0, look);
  if (!early)
    backend.QueueStep([&] {
      platform::qt::FrameWindow* frame = backend.FrameOf(platform::MainWindow());
      const QSize client = frame->Client()->size();
      frame->resize(frame->size() + QSize(width, height) - client);
    });
  for (int i = 0; i < pages; ++i) {
    backend.QueueStep([] { platform::InputKey(VK_NEXT, -1); });
  }
  // What the run did, for bench.sh to check: a run that stopped early would pass for a fast one.
  if (!early)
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
