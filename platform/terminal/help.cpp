// Help in the terminal: the help file in the pager, the terminal given back meanwhile.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/terminal/backend.h"

extern char** environ;

namespace platform::terminal {

void TerminalBackend::Help(HWND window, const std::string& path, UINT) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    ::MessageBox(window, ("The help file was not found:\n" + path).c_str(), ProgramName().c_str(),
                 MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The help file in the pager, with the terminal given back meanwhile.
  const char* pager = std::getenv("PAGER");
  const std::string program = pager != nullptr && *pager ? pager : "less";
  tty_->Suspend();
  pid_t pid = 0;
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(path.c_str()),
                             nullptr};
  const bool ran = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
  if (ran) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  tty_->Resume();
  screen_.Invalidate();
  titleWritten_ = false;
  if (!ran)
    ::MessageBox(window, ("No program could show the help file:\n" + path).c_str(),
                 ProgramName().c_str(), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace platform::terminal
