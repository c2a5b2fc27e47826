// Choosing the front end: a display is tried before Qt is started (Qt aborts on one it cannot
// reach), and a terminal is the fallback.
#include "app/front_end.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/terminal/terminal.h"
#include "resources/resources.h"
#include "shell/shell.h"
#ifdef QV_HAVE_QT
#include "app/desktop_loader.h"
#endif

namespace {

// Unset and empty variables both come back as "", so the callers need only one test.
std::string Variable(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

bool ConnectsUnix(const std::string& path, bool abstract) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const size_t offset = abstract ? 1 : 0;
  // With Linux's 108-byte sun_path this admits 107 bytes for a file, leaving its closing zero, and
  // 106 for an abstract name after its leading zero. A longer path counts as unreachable instead
  // of being cut.
  if (path.size() + offset >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // Every byte within the length belongs to an abstract name, so passing the whole structure's
  // size would name another socket. Abstract /tmp/.X11-unix/X0 gives 2 + 1 + 17 = 20.
  const auto length =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
  const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
  close(fd);
  return ok;
}

// A TCP connection within a second (an X display forwarded over ssh is localhost:10).
bool ConnectsTcp(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  bool ok = false;
  for (addrinfo* a = found; a != nullptr && !ok; a = a->ai_next) {
    // Non-blocking, so that connect returns at once and the poll below bounds the wait. The second
    // is allowed per address, and the name lookup before it is not bounded.
    const int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) continue;
    if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
      ok = true;
    } else if (errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      int error = 0;
      socklen_t size = sizeof error;
      // A refused connection makes the descriptor ready too, so only SO_ERROR tells success from
      // failure.
      ok = poll(&p, 1, 1000) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 &&
           error == 0;
    }
    close(fd);
  }
  freeaddrinfo(found);
  return ok;
}

// DISPLAY is [host]:number[.screen].
bool XReachable(const std::string& display) {
  // The last colon is the separator, as an IPv6 host has colons of its own. For localhost:10.0 the
  // host is localhost, atoi stops at the dot with 10, and the port tried is 6010.
  const size_t colon = display.rfind(':');
  if (colon == std::string::npos) return false;
  const std::string host = display.substr(0, colon);
  const int number = std::atoi(display.c_str() + colon + 1);
  if (host.empty() || host == "unix") {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    return ConnectsUnix(path, true) || ConnectsUnix(path, false);
  }
  // A path to a socket (as some systems name their display's).
  if (host[0] == '/') return ConnectsUnix(host, false);
  return ConnectsTcp(host, 6000 + number);
}

// A relative name is looked up in XDG_RUNTIME_DIR; without that variable it counts as unreachable.
bool WaylandReachable(const std::string& name) {
  if (name[0] == '/') return ConnectsUnix(name, false);
  const std::string runtime = Variable("XDG_RUNTIME_DIR");
  return !runtime.empty() && ConnectsUnix(runtime + "/" + name, false);
}

// Which display Qt would use, and whether it answers. Platforms Qt needs no display for
// (offscreen, vnc, ...) are taken as reachable.
bool DisplayReachable(std::string* named) {
  const std::string platform = Variable("QT_QPA_PLATFORM");
  const std::string x = Variable("DISPLAY"), wayland = Variable("WAYLAND_DISPLAY");
  // Only the start is compared, so wayland-egl counts as wayland.
  const bool wantsX = platform.rfind("xcb", 0) == 0;
  const bool wantsWayland = platform.rfind("wayland", 0) == 0;
  if (!platform.empty() && !wantsX && !wantsWayland) return true;
  // Wayland is tried before X unless the platform rules it out. When both fail, named ends up
  // holding DISPLAY, the last one tried.
  if (!wayland.empty() && !wantsX) {
    *named = "WAYLAND_DISPLAY=" + wayland;
    if (WaylandReachable(wayland)) return true;
  }
  if (!x.empty() && !wantsWayland) {
    *named = "DISPLAY=" + x;
    if (XReachable(x)) return true;
  }
  if (named->empty()) *named = "QT_QPA_PLATFORM=" + platform;
  return false;
}

}  // namespace

std::vector<char*> StandardInputAsFile(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  // argv starts after the program's name here, so argc 0 means no file was given.
  const bool named = argc > 1 || (argc == 1 && std::strcmp(argv[0], "-") != 0);
  struct stat status {};
  // Other kinds of input, such as /dev/null (a character device), leave the arguments as they
  // were.
  if (named || isatty(STDIN_FILENO) || fstat(STDIN_FILENO, &status) != 0 ||
      !(S_ISFIFO(status.st_mode) || S_ISREG(status.st_mode) || S_ISSOCK(status.st_mode))) {
    args.push_back(nullptr);
    return args;
  }
  // Close-on-exec, as no descriptor the program inherits is: the platform tells this one, the
  // file standard input brought, by it, and shows it as standard input.
  const int kept = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
  if (kept < 0) {
    args.push_back(nullptr);
    return args;
  }
  // Without a controlling terminal the open fails and standard input stays as it was; the file is
  // still read through the kept descriptor.
  const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty >= 0) {
    dup2(tty, STDIN_FILENO);
    close(tty);
  }
  // The returned vector holds only a pointer into this string, so it must outlive the call; a
  // second call would overwrite it.
  static std::string path;
  path = "/dev/fd/" + std::to_string(kept);
  args.assign({path.data(), nullptr});
  return args;
}

int RunChosenFrontEnd(int argc, char** argv) {
  std::string named;
  [[maybe_unused]] const bool display =
      platform::terminal::DisplayNamed() && DisplayReachable(&named);
  const bool terminal = platform::terminal::TerminalAvailable();
#ifdef QV_HAVE_QT
  // With no terminal and no display named, the desktop module is still run and left to report its
  // own outcome.
  if (display || (!terminal && named.empty())) return RunDesktopModule(argc, argv);
#endif
  if (!terminal) {
    if (!named.empty()) {
      std::fprintf(stderr,
                   "quilvane: %s cannot be reached; use --terminal in a terminal, or --headless\n",
                   named.c_str());
    } else {
      std::fputs("quilvane: this build has no desktop backend; use --terminal or --headless\n",
                 stderr);
    }
    return 1;
  }
  const int code = platform::terminal::RunTerminal(argc, argv, &kProgramResources, QuilvaneMain);
  // Said only after the terminal run has returned; the exit code stays that of the run.
  if (!named.empty()) {
    std::fprintf(stderr, "quilvane: %s could not be reached; ran in the terminal\n", named.c_str());
  }
  return code;
}
