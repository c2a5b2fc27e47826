// The spool of a pipe. The reader owns the pipe and its own descriptor of the spool; the rest
// of the program only opens the spool by its path and asks whether the pipe still writes.
#include "platform/core/spool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/api.h"

namespace platform {
namespace {

// The first page is waited for this long, or until this much has come.
constexpr auto kFirstPageWait = std::chrono::milliseconds(300);
constexpr int64_t kFirstPageBytes = 64 * 1024;

struct Spool {
  std::string path;   // /dev/fd/N of the spool
  std::string named;  // the pipe's path as the program was given it
  bool standardInput = false;
  std::atomic<bool> ended{false};
  std::mutex lock;
  std::condition_variable changed;
  int64_t bytes = 0;  // under lock
};

// The path the program was given standard input by, when it was (not a spool): empty if none.
std::string gStandardInput;

// A path that names the program's standard input: /dev/stdin and its like, or the descriptor
// the front end keeps standard input on once the terminal has taken its place. That one the
// program made itself, close-on-exec, which no descriptor inherited from the shell is (a
// `<(command)` is one of those).
bool NamesStandardInput(const std::string& path) {
  if (path == "/dev/stdin" || path == "/dev/fd/0" || path == "/proc/self/fd/0") return true;
  for (const char* folder : {"/dev/fd/", "/proc/self/fd/"}) {
    const size_t length = std::strlen(folder);
    if (path.compare(0, length, folder) != 0 || path.size() == length ||
        path.find_first_not_of("0123456789", length) != std::string::npos ||
        path.size() > length + 9)
      continue;
    const int descriptor = std::atoi(path.c_str() + length);
    const int flags = ::fcntl(descriptor, F_GETFD);
    return flags >= 0 && (flags & FD_CLOEXEC) != 0;
  }
  return false;
}

// One spool a run: the program shows one file. Never freed: the reader may still be waiting on
// a pipe whose writer goes on when the program ends.
Spool* gSpool = nullptr;

bool WriteAllTo(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// pipe < 0: the FIFO at named is opened here, which waits for its writer as a reader does.
void Read(Spool* spool, int pipe, std::string named, int file) {
  while (pipe < 0 && !named.empty()) {
    pipe = ::open(named.c_str(), O_RDONLY | O_CLOEXEC);
    if (pipe < 0 && errno != EINTR) break;
  }
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(pipe, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || !WriteAllTo(file, buffer, static_cast<size_t>(n))) break;
    std::lock_guard<std::mutex> hold(spool->lock);
    spool->bytes += n;
    spool->changed.notify_all();
  }
  if (pipe >= 0) ::close(pipe);
  ::close(file);
  std::lock_guard<std::mutex> hold(spool->lock);
  spool->ended = true;
  spool->changed.notify_all();
}

// An unlinked temporary file open for writing; -1 when none can be made.
int TemporaryFile() {
  const char* folder = std::getenv("TMPDIR");
  std::string base = folder != nullptr && *folder != '\0' ? folder : "/tmp";
  int fd = ::open(base.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string name = base + "/quilvane-pipe-XXXXXX";
  fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(name.c_str());
  return fd;
}

}  // namespace

std::string SpoolIfPipe(const std::string& path) {
  const bool standardInput = NamesStandardInput(path);
  gStandardInput = standardInput ? path : std::string();
  struct stat status {};
  if (gSpool != nullptr || path.empty() || ::stat(path.c_str(), &status) != 0 ||
      !S_ISFIFO(status.st_mode))
    return path;
  // A FIFO by its own name has a writer to wait for: its reader opens it. A pipe's
  // descriptor (/dev/fd/N, standard input) is opened here, without waiting: its writer is there
  // or has ended, and what it wrote is there to read.
  struct stat own {};
  const bool named = ::lstat(path.c_str(), &own) == 0 && S_ISFIFO(own.st_mode);
  const int pipe = named ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (!named && pipe < 0) return path;
  const int flags = named ? 0 : ::fcntl(pipe, F_GETFL);
  const int file = TemporaryFile();
  // The program's own descriptor of the spool, for reading: its path is what is opened.
  const int shown =
      file >= 0 ? ::open(("/proc/self/fd/" + std::to_string(file)).c_str(), O_RDONLY | O_CLOEXEC)
                : -1;
  if (flags < 0 || (!named && ::fcntl(pipe, F_SETFL, flags & ~O_NONBLOCK) != 0) || shown < 0) {
    for (const int fd : {pipe, file, shown})
      if (fd >= 0) ::close(fd);
    return path;
  }
  auto* spool = new Spool;
  spool->path = "/dev/fd/" + std::to_string(shown);
  spool->named = path;
  spool->standardInput = standardInput;
  gStandardInput.clear();
  gSpool = spool;
  std::thread(Read, spool, pipe, named ? path : std::string(), file).detach();
  std::unique_lock<std::mutex> hold(spool->lock);
  spool->changed.wait_for(hold, kFirstPageWait,
                          [&] { return spool->ended || spool->bytes >= kFirstPageBytes; });
  return spool->path;
}

}  // namespace platform

int GetSpoolState(const char* path) {
  const platform::Spool* spool = platform::gSpool;
  if (spool == nullptr || path == nullptr || spool->path != path) return SPOOL_NONE;
  return spool->ended ? SPOOL_ENDED : SPOOL_FILLING;
}

BOOL IsStandardInput(const char* path) {
  if (path == nullptr || path[0] == '\0') return FALSE;
  if (!platform::gStandardInput.empty() && platform::gStandardInput == path) return TRUE;
  const platform::Spool* spool = platform::gSpool;
  return spool != nullptr && spool->path == path && spool->standardInput ? TRUE : FALSE;
}

const char* GetNamedPath(const char* path) {
  const platform::Spool* spool = platform::gSpool;
  if (spool == nullptr || path == nullptr || spool->path != path) return path;
  return spool->named.c_str();
}
