// Program entry: the automation mode with --headless, the terminal with --terminal, else the
// front end the surroundings allow (app/front_end.cpp).
#include <vector>

#include "app/front_end.h"
#include "app/options.h"
#include "platform/headless/headless.h"
#include "platform/terminal/terminal.h"
#include "resources/resources.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
  ProgramOptions options;
  if (const int code = ReadOptions(argc, argv, &options); code >= 0) return code;
  const int words = argc - options.first;
  char** word = argv + options.first;
  if (options.front == FrontEnd::Headless) {
    return platform::headless::RunHeadless(words, word, &kProgramResources, QuilvaneMain,
                                           ReportStateField);
  }
  // A pipe on standard input is the file when none is named.
  std::vector<char*> args = StandardInputAsFile(words, word);
  const int count = static_cast<int>(args.size()) - 1;
  if (options.front == FrontEnd::Terminal) {
    return platform::terminal::RunTerminal(count, args.data(), &kProgramResources, QuilvaneMain);
  }
  return RunChosenFrontEnd(count, args.data());
}
