// Program entry: the desktop backend by default, the terminal with --terminal (or when there is
// no display and the program runs in a terminal), the automation mode with --headless.
#include <cstdio>

#include "app/options.h"
#include "platform/headless/headless.h"
#include "platform/terminal/terminal.h"
#include "resources/resources.h"
#include "shell/shell.h"
#ifdef QV_HAVE_QT
#include "app/desktop_loader.h"
#endif

int main(int argc, char** argv) {
  ProgramOptions options;
  if (const int code = ReadOptions(argc, argv, &options); code >= 0) return code;
  const int words = argc - options.first;
  char** word = argv + options.first;
  if (options.front == FrontEnd::Headless) {
    return platform::headless::RunHeadless(words, word, &kProgramResources, QuilvaneMain,
                                           ReportStateField);
  }
  if (options.front == FrontEnd::Terminal) {
    return platform::terminal::RunTerminal(words, word, &kProgramResources, QuilvaneMain);
  }
#ifdef QV_HAVE_QT
  if (!platform::terminal::DisplayNamed() && platform::terminal::TerminalAvailable()) {
    return platform::terminal::RunTerminal(words, word, &kProgramResources, QuilvaneMain);
  }
  return RunDesktopModule(words, word);
#else
  if (platform::terminal::TerminalAvailable()) {
    return platform::terminal::RunTerminal(words, word, &kProgramResources, QuilvaneMain);
  }
  std::fputs("quilvane: this build has no desktop backend; use --terminal or --headless\n", stderr);
  return 1;
#endif
}
