// Program entry: the automation mode with --headless, the terminal with --terminal, else the
// front end the surroundings allow (app/front_end.cpp).
#include <cstring>
#include <vector>

#include "app/front_end.h"
#include "platform/headless/headless.h"
#include "platform/terminal/terminal.h"
#include "resources/resources.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--headless") == 0) {
    return platform::headless::RunHeadless(argc - 2, argv + 2, &kProgramResources, QuilvaneMain,
                                           ReportStateField);
  }
  if (argc > 1 && std::strcmp(argv[1], "--terminal") == 0) {
    std::vector<char*> args = StandardInputAsFile(argc - 2, argv + 2);
    return platform::terminal::RunTerminal(static_cast<int>(args.size()) - 1, args.data(),
                                           &kProgramResources, QuilvaneMain);
  }
  std::vector<char*> args = StandardInputAsFile(argc - 1, argv + 1);
  return RunChosenFrontEnd(static_cast<int>(args.size()) - 1, args.data());
}
