// Program entry: the desktop backend by default, the terminal with --terminal (or when there is
// no display and the program runs in a terminal), the automation mode with --headless.
#include <cstdio>
#include <cstring>

#include "platform/headless/headless.h"
#include "platform/terminal/terminal.h"
#include "resources/resources.h"
#include "shell/shell.h"
#ifdef QV_HAVE_QT
#include "app/desktop_loader.h"
#endif

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--headless") == 0) {
    return platform::headless::RunHeadless(argc - 2, argv + 2, &kProgramResources, QuilvaneMain,
                                           ReportStateField);
  }
  if (argc > 1 && std::strcmp(argv[1], "--terminal") == 0) {
    return platform::terminal::RunTerminal(argc - 2, argv + 2, &kProgramResources, QuilvaneMain);
  }
#ifdef QV_HAVE_QT
  if (!platform::terminal::DisplayNamed() && platform::terminal::TerminalAvailable()) {
    return platform::terminal::RunTerminal(argc - 1, argv + 1, &kProgramResources, QuilvaneMain);
  }
  return RunDesktopModule(argc - 1, argv + 1);
#else
  if (platform::terminal::TerminalAvailable()) {
    return platform::terminal::RunTerminal(argc - 1, argv + 1, &kProgramResources, QuilvaneMain);
  }
  std::fputs("quilvane: this build has no desktop backend; use --terminal or --headless\n", stderr);
  return 1;
#endif
}
