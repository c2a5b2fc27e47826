// Terminal modes and signals. The strings and modes a signal handler writes back are kept in
// static storage, since the handler may only use async-signal-safe calls.
#include "platform/terminal/tty.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform::terminal {
namespace {

constexpr size_t kMaxSequence = 512;
// The handlers reach this one instance without an argument, so only one Tty may be open in the
// process at a time.
struct Saved {
  termios original{}, raw{};
  char enter[kMaxSequence] = {};
  size_t enterSize = 0;
  char leave[kMaxSequence] = {};
  size_t leaveSize = 0;
  int in = -1, out = -1;
  int wakeRead = -1, wakeWrite = -1;
  volatile sig_atomic_t active = 0;
  volatile sig_atomic_t resized = 0, resumed = 0;
};
Saved gSaved;

// A byte in the pipe ends the poll in Wait even when the signal lands just before poll starts. Its
// value is never looked at; the flags tell what happened, so callers set them first.
void WakeUp(char what) {
  if (gSaved.wakeWrite >= 0) {
    const ssize_t n = ::write(gSaved.wakeWrite, &what, 1);
    (void)n;
  }
}

// The leave sequence goes out while the raw modes still hold. TCSAFLUSH then waits until it is
// sent and drops unread input, so keys typed for the viewer don't reach the shell.
void GiveBack() {
  if (!gSaved.active) return;
  WriteAll(gSaved.out, gSaved.leave, gSaved.leaveSize);
  tcsetattr(gSaved.in, TCSAFLUSH, &gSaved.original);
}

void TakeOver() {
  // The modes change first, so echo is already off when the enter sequence is written.
  tcsetattr(gSaved.in, TCSAFLUSH, &gSaved.raw);
  WriteAll(gSaved.out, gSaved.enter, gSaved.enterSize);
}

void OnEnd(int sig) {
  // Ctrl+C, termination, hang-up, and every other signal whose default is to end the program
  // (SIGUSR1, SIGALRM, ... sent from outside): the terminal back as it was, then the signal's
  // own end.
  GiveBack();
  gSaved.active = 0;
  signal(sig, SIG_DFL);
  // Raising the signal again under its default action lets the parent see that the program was
  // ended by it, not that it exited normally.
  raise(sig);
}

void OnCrash(int sig) {
  GiveBack();
  gSaved.active = 0;
  signal(sig, SIG_DFL);
  raise(sig);
}

void OnSuspend(int) {
  const int saved = errno;
  GiveBack();
  signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  // SIGTSTP is blocked while its own handler runs. Without this the raise below would stay
  // pending, and the stop would come only after the terminal had been taken again.
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);
  // Resumed (fg): take the terminal again and have the screen redrawn.
  signal(SIGTSTP, OnSuspend);
  // Between Tty::Suspend and Resume active is 0, and the terminal stays with the other program.
  if (gSaved.active) TakeOver();
  gSaved.resumed = 1;
  WakeUp('c');
  errno = saved;
}

void OnResize(int) {
  const int saved = errno;
  gSaved.resized = 1;
  WakeUp('w');
  errno = saved;
}

void Handle(int sig, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(sig, &action, nullptr);
}

// The signals that end the program unless caught; the crash signals are apart.
std::vector<int> EndingSignals() {
  std::vector<int> signals = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT,   SIGUSR1, SIGUSR2,
                              SIGALRM, SIGXCPU, SIGXFSZ,   SIGVTALRM, SIGPROF, SIGIO,
                              SIGPWR,  SIGTRAP, SIGSTKFLT, SIGSYS};
  // SIGRTMIN and SIGRTMAX may be known only at run time, so these are added by a loop instead of
  // being listed.
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) signals.push_back(sig);
  return signals;
}
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void Copy(const std::string& from, char* to, size_t* size) {
  *size = std::min(from.size(), kMaxSequence);
  // No terminating zero is stored, so the size must travel with the bytes; anything past
  // kMaxSequence is cut off.
  std::memcpy(to, from.data(), *size);
}

}  // namespace

void WriteAll(int fd, const char* bytes, size_t size) {
  // A write may take only part: of 10 bytes with 4 accepted, the loop goes on with the other 6.
  // Errors other than EINTR and EAGAIN drop the rest without telling the caller.
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 100);
        continue;
      }
      return;
    }
    bytes += n;
    size -= static_cast<size_t>(n);
  }
}

ChildAttributes::ChildAttributes() {
  posix_spawnattr_init(&attributes_);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes_, &defaults);
  // The signal set has an effect only with this flag. It is needed because an ignored signal stays
  // ignored across exec, unlike a caught one.
  posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF);
}

ChildAttributes::~ChildAttributes() {
  posix_spawnattr_destroy(&attributes_);
}

bool Tty::Open(int inFd, int outFd, const std::string& enter, const std::string& leave,
               std::string* why) {
  if (open_) return true;
  if (!isatty(inFd) || tcgetattr(inFd, &gSaved.original) != 0) {
    if (why) *why = "standard input is not a terminal";
    return false;
  }
  in_ = inFd;
  out_ = outFd;
  gSaved.in = inFd;
  gSaved.out = outFd;
  gSaved.raw = gSaved.original;
  termios& raw = gSaved.raw;
  // With ICRNL off Enter arrives as \r, distinct from Ctrl+J, and with IXON off Ctrl+S and Ctrl+Q
  // arrive as keys.
  raw.c_iflag &= static_cast<tcflag_t>(~(BRKINT | ICRNL | INPCK | ISTRIP | IXON));
  // Without output processing a \n only moves down and keeps its column.
  raw.c_oflag &= static_cast<tcflag_t>(~OPOST);
  raw.c_cflag |= CS8;
  raw.c_lflag &= static_cast<tcflag_t>(~(ECHO | ICANON | IEXTEN));
  raw.c_lflag |= ISIG;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  Copy(enter, gSaved.enter, &gSaved.enterSize);
  Copy(leave, gSaved.leave, &gSaved.leaveSize);
  int fds[2];
  if (pipe(fds) == 0) {
    // The read end must not block, or the draining loop in Wait would hang once the pipe is empty;
    // the write end must not, or a handler could hang on a full one. If pipe fails, Wait watches
    // the terminal alone.
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    gSaved.wakeRead = fds[0];
    gSaved.wakeWrite = fds[1];
  }
  // Set once the modes and sequences are stored but before the handlers go in, so a signal
  // arriving during TakeOver already gives the terminal back.
  gSaved.active = 1;
  // A reader that went away (a clipboard tool, the print spooler) is a failed write, not the
  // program's end.
  signal(SIGPIPE, SIG_IGN);
  for (int sig : EndingSignals()) Handle(sig, OnEnd, SA_RESETHAND);
  for (int sig : kCrashSignals) Handle(sig, OnCrash, SA_RESETHAND);
  Handle(SIGTSTP, OnSuspend, SA_RESTART);
  Handle(SIGWINCH, OnResize, SA_RESTART);
  TakeOver();
  open_ = true;
  return true;
}

void Tty::Close() {
  if (!open_) return;
  GiveBack();
  // Cleared only after GiveBack, which does nothing when active is 0.
  gSaved.active = 0;
  for (int sig : EndingSignals()) signal(sig, SIG_DFL);
  for (int sig : kCrashSignals) signal(sig, SIG_DFL);
  for (int sig : {SIGTSTP, SIGWINCH}) signal(sig, SIG_DFL);
  open_ = false;
}

void Tty::Suspend() {
  if (!open_) return;
  // The other program owns the terminal and its keys meanwhile: Ctrl+C is its, and a stop
  // and resume leave the terminal to it.
  GiveBack();
  gSaved.active = 0;
  signal(SIGINT, SIG_IGN);
  signal(SIGQUIT, SIG_IGN);
}

void Tty::Resume() {
  if (!open_) return;
  gSaved.active = 1;
  for (int sig : {SIGINT, SIGQUIT}) Handle(sig, OnEnd, SA_RESETHAND);
  TakeOver();
}

void Tty::Write(const std::string& bytes) {
  if (out_ >= 0 && !bytes.empty()) WriteAll(out_, bytes.data(), bytes.size());
}

void Tty::Size(int* columns, int* rows) const {
  winsize size{};
  // Some terminals report a size of 0 by 0; that counts as unknown, like a failed call, and gives
  // 80 by 24.
  if (ioctl(out_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    *columns = size.ws_col;
    *rows = size.ws_row;
    return;
  }
  *columns = 80;
  *rows = 24;
}

Wake Tty::Wait(int timeoutMs) {
  for (;;) {
    // The flags are checked before each poll and cleared one at a time, so a resize that came
    // along with a resume is answered by the next call.
    if (gSaved.resumed) {
      gSaved.resumed = 0;
      return Wake::Resumed;
    }
    if (gSaved.resized) {
      gSaved.resized = 0;
      return Wake::Resized;
    }
    pollfd fds[2] = {{in_, POLLIN, 0}, {gSaved.wakeRead, POLLIN, 0}};
    const int n = ::poll(fds, gSaved.wakeRead >= 0 ? 2 : 1, timeoutMs);
    if (n < 0) {
      // Back to the flags, since a handler may have just set one. The timeout starts anew on each
      // pass.
      if (errno == EINTR) continue;
      return Wake::Hangup;
    }
    if (n == 0) return Wake::Timeout;
    if (fds[1].revents & POLLIN) {
      char drain[64];
      while (::read(gSaved.wakeRead, drain, sizeof drain) > 0) {
      }
      continue;
    }
    // Input is tested before hang-up, so bytes still waiting when the terminal goes away are read
    // first.
    if (fds[0].revents & POLLIN) return Wake::Input;
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return Wake::Hangup;
  }
}

std::string Tty::Read() {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(in_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // End of input and a failed read both give an empty string.
    if (n <= 0) return std::string();
    return std::string(buffer, static_cast<size_t>(n));
  }
}

}  // namespace platform::terminal
