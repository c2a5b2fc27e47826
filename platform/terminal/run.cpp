// Starting the program in the terminal: the terminal's description, its modes, the backend.
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/terminal/backend.h"
#include "platform/terminal/terminal.h"

namespace platform::terminal {
namespace {

bool Set(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v;
}

// Mouse reporting: presses, releases and drags, in the SGR form that has no coordinate limit.
constexpr const char* kMouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr const char* kMouseOff = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
// The terminal's title kept on its stack while the program shows its own.
constexpr const char* kTitlePush = "\x1b[22;0t";
constexpr const char* kTitlePop = "\x1b[23;0t";

}  // namespace

bool TerminalAvailable() {
  return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
}

bool DisplayNamed() {
  return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM");
}

int RunTerminal(int argc, char** argv, const ResourceSet* resources, ProgramMain entry) {
  if (!TerminalAvailable()) {
    std::fputs("quilvane: --terminal needs a terminal on standard input and output\n", stderr);
    return 1;
  }
  std::setlocale(LC_ALL, "");
  const bool unicode = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  // The program's own texts and numbers stay in the C locale's forms.
  std::setlocale(LC_NUMERIC, "C");
  Terminfo info;
  std::string why;
  if (!info.Load("", STDOUT_FILENO, &why)) info.LoadFallback();
  if (!info.canAddress) {
    const char* term = std::getenv("TERM");
    std::fprintf(stderr,
                 "quilvane: the terminal (TERM=%s) cannot place the cursor; run it in one that "
                 "can, or use --headless\n",
                 term != nullptr ? term : "");
    return 1;
  }
  const bool titled = info.name.rfind("linux", 0) != 0 && info.name != "dumb";
  const std::string enter = info.enterScreen + info.keypadOn + info.cursorHide + kMouseOn +
                            (titled ? kTitlePush : "") + info.clearScreen;
  // Without an alternate screen the last frame would stay under the shell's prompt: it is
  // cleared, which leaves the cursor at the top for the prompt.
  const std::string leave = std::string(kMouseOff) + kResetRegion + info.resetAttributes +
                            info.cursorShow + info.keypadOff +
                            (info.enterScreen.empty() ? info.clearScreen : info.leaveScreen) +
                            (titled ? kTitlePop : "");
  Tty tty;
  if (!tty.Open(STDIN_FILENO, STDOUT_FILENO, enter, leave, &why)) {
    std::fprintf(stderr, "quilvane: %s\n", why.c_str());
    return 1;
  }
  std::string commandLine;
  for (int i = 0; i < argc; ++i) {
    if (i > 0) commandLine += ' ';
    commandLine += argv[i];
  }
  int code = 0;
  {
    TerminalBackend backend(&tty, &info, unicode);
    Install(&backend, resources);
    code = RunProgram(entry, commandLine, SW_SHOWNORMAL);
    tty.Close();
    Install(nullptr, resources);
  }
  return code;
}

}  // namespace platform::terminal
