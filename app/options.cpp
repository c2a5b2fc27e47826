// The options: --terminal and --headless choose the front end (--headless first, its own
// options following it, as the automation mode reads them), --help and --version answer at
// once, -- ends the options, and any other word starting with '-' is refused.
#include "app/options.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "shell/shell.h"
#include "state/viewer.h"

namespace {

// The settings path is looked up at run time, so the help shows the one that applies to this user
// and installation.
void PrintHelp() {
  ProgramPaths paths;
  FindProgramPaths(nullptr, &paths);
  std::printf(
      "Usage: quilvane [--terminal] [--] [FILE]\n"
      "       quilvane --headless [--module PATH] [--script FILE] [--] [COMMAND LINE ...]\n"
      "\n"
      "Shows FILE, read-only, as text lines or as a hex dump. Without --terminal the program\n"
      "runs on the desktop where the display named (WAYLAND_DISPLAY, DISPLAY) answers,\n"
      "otherwise in the terminal it was started from. Without FILE (or with -), a pipe on\n"
      "standard input is read as the file; a pipe named as FILE is read as it comes.\n"
      "\n"
      "Options:\n"
      "  --terminal       run in this terminal, even where there is a display\n"
      "  --headless       the automation mode: no display; the script's lines are carried\n"
      "                   out and a report is written to standard output\n"
      "    --module PATH  (automation) the program path the viewer is told it has\n"
      "    --script FILE  (automation) the script to run instead of standard input\n"
      "  --help           print this help and exit\n"
      "  --version        print the version and exit\n"
      "  --               end of the options: what follows is the file's name, even\n"
      "                   when it starts with '-'\n"
      "\n"
      "The words after the options, joined by single blanks, name the file.\n"
      "\n"
      "Settings (placement, extension lists, colours, recent files) are kept in\n"
      "  %s\n"
      "The keys and the menus: the Help menu of the program, or man quilvane.\n",
      paths.profilePath);
}

}  // namespace

int ReadOptions(int argc, char** argv, ProgramOptions* options) {
  *options = ProgramOptions{};
  // Only the very first word is tested and nothing after it is read here: in "--headless --help"
  // the second word goes to the automation mode.
  if (argc > 1 && std::strcmp(argv[1], "--headless") == 0) {
    options->front = FrontEnd::Headless;
    options->first = 2;
    return -1;
  }
  int i = 1;
  for (; i < argc; ++i) {
    const std::string word = argv[i];
    // Stepping past "--" makes the next word the first of the name: "--terminal -- -x" ends with
    // first = 3, the index of "-x".
    if (word == "--") {
      ++i;
      break;
    }
    // The first word that is no option ends the loop, an empty one included, so "notes --terminal"
    // leaves both words to the file's name.
    if (word.size() < 2 || word[0] != '-') break;  // "-" alone is a name
    // Words are acted on in order: "--terminal --help" prints the help, while an unknown option
    // before --help is refused first.
    if (word == "--help") {
      PrintHelp();
      return 0;
    }
    if (word == "--version") {
      std::printf("quilvane %s\n", QV_VERSION);
      return 0;
    }
    if (word == "--terminal") {
      options->front = FrontEnd::Terminal;
      continue;
    }
    // --headless gets here only from the second word on, since the test above the loop has taken
    // it in first place.
    const char* why = word == "--headless" ? "--headless must come first" : "unknown option";
    std::fprintf(stderr, "quilvane: %s: %s\nTry 'quilvane --help'.\n", why, word.c_str());
    return 2;
  }
  // May equal argc when only options were given; the caller then has zero words left, meaning no
  // file is named.
  options->first = i;
  return -1;
}
