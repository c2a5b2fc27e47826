// Program entry: the desktop backend by default, the automation mode with --headless.
#include <cstdio>
#include <cstring>

#include "platform/headless/headless.h"
#include "resources/resources.h"
#include "shell/shell.h"
#ifdef QV_HAVE_QT
#include "app/desktop_loader.h"
#endif

// Chooses the backend by the first argument alone, so --headless in a later place is passed on
// like the other arguments.
int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--headless") == 0) {
    // Drops the program's name and the switch: with "--headless a.txt", argc is 3 and one argument
    // is passed on.
    return platform::headless::RunHeadless(argc - 2, argv + 2, &kProgramResources, QuilvaneMain,
                                           ReportStateField);
  }
#ifdef QV_HAVE_QT
  return RunDesktopModule(argc - 1, argv + 1);
#else
  (void)argc;
  std::fputs("quilvane: this build has no desktop backend; use --headless\n", stderr);
  return 1;
#endif
}
