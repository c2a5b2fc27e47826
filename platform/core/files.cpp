// The file calls on viewed files: OpenFile (read-only, regular files only, with the Retry or
// Cancel prompt), seek, read, close and size. Nothing here ever writes a viewed file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "platform/api.h"
#include "platform/core/backend.h"

namespace {

// Why a path cannot be viewed: errno (0 when it can), and the reason in words.
struct Refusal {
  int error = 0;
  std::string reason;
};

Refusal RefuseKind(mode_t mode) {
  if (S_ISREG(mode)) return {};
  if (S_ISDIR(mode)) return {EISDIR, std::strerror(EISDIR)};
  if (S_ISFIFO(mode)) return {EINVAL, "It is a named pipe (FIFO), not a regular file"};
  if (S_ISSOCK(mode)) return {EINVAL, "It is a socket, not a regular file"};
  if (S_ISCHR(mode) || S_ISBLK(mode)) return {ENODEV, "It is a device, not a regular file"};
  return {EINVAL, "It is not a regular file"};
}

Refusal FromErrno(int error) {
  return {error, std::strerror(error)};
}

// Opens path read-only when it is a regular file. Non-blocking for the open itself, so that
// a FIFO without a writer cannot hang us; the kind is checked before the open (a device is
// never opened) and again on the open file (the path may have changed in between). A file that
// says it holds nothing stays non-blocking: a pseudo-file that waits for data (/proc/kmsg)
// then answers a read that would wait as the end of what it has, which ends a snapshot.
int OpenRegular(const char* path, Refusal* refusal) {
  struct stat status {};
  if (::stat(path, &status) != 0) {
    *refusal = FromErrno(errno);
    return -1;
  }
  *refusal = RefuseKind(status.st_mode);
  if (refusal->error != 0) return -1;
  int fd;
  do {
    fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    *refusal = FromErrno(errno);
    return -1;
  }
  if (::fstat(fd, &status) != 0) {
    *refusal = FromErrno(errno);
    ::close(fd);
    return -1;
  }
  *refusal = RefuseKind(status.st_mode);
  if (refusal->error != 0) {
    ::close(fd);
    return -1;
  }
  if (status.st_size == 0) return fd;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    *refusal = FromErrno(errno);
    ::close(fd);
    return -1;
  }
  return fd;
}

// The full path, as the record keeps it: relative paths are taken from the current directory.
void FillPathName(OFSTRUCT* info, const char* path) {
  std::string full = path;
  if (!full.empty() && full[0] != '/') {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) != nullptr) full = std::string(cwd) + "/" + full;
  }
  const size_t n =
      full.size() < sizeof info->szPathName - 1 ? full.size() : sizeof info->szPathName - 1;
  std::memcpy(info->szPathName, full.data(), n);
  info->szPathName[n] = '\0';
}

}  // namespace

// OF_SHARE_DENY_WRITE has no meaning here: Linux has no mandatory share modes, so there is
// nothing to deny; the file is only ever opened for reading. OF_CANCEL is implied: the
// prompt always offers Cancel.
HFILE OpenFile(const char* path, OFSTRUCT* info, UINT style) {
  OFSTRUCT scratch;
  if (info == nullptr) info = &scratch;
  info->cBytes = static_cast<BYTE>(sizeof(OFSTRUCT) > 255 ? 255 : sizeof(OFSTRUCT));
  info->fFixedDisk = 0;
  const char* name = path != nullptr ? path : "";
  FillPathName(info, name);
  for (;;) {
    Refusal refusal;
    int fd = -1;
    if (name[0] == '\0') {
      refusal = FromErrno(ENOENT);
    } else {
      fd = OpenRegular(name, &refusal);
    }
    if (fd >= 0) {
      info->nErrCode = 0;
      if ((style & OF_EXIST) != 0) {
        ::close(fd);  // only a check: answer the handle that was closed, as the call does
      }
      return fd;
    }
    // The system's error number, so that 2 still reads "not found".
    info->nErrCode = static_cast<WORD>(refusal.error);
    if ((style & OF_PROMPT) == 0) return HFILE_ERROR;
    const std::string text =
        "Cannot open the file\n" + std::string(name) + "\n\n" + refusal.reason + ".";
    const std::string caption = platform::ProgramName();
    const int answer = MessageBox(GetActiveWindow(), text.c_str(), caption.c_str(),
                                  MB_RETRYCANCEL | MB_ICONEXCLAMATION);
    if (answer != IDRETRY) return HFILE_ERROR;
  }
}

int64_t _llseek(HFILE file, int64_t offset, int origin) {
  int whence;
  switch (origin) {
    case SEEK_SET_:
      whence = SEEK_SET;
      break;
    case SEEK_CUR_:
      whence = SEEK_CUR;
      break;
    case SEEK_END_:
      whence = SEEK_END;
      break;
    default:
      return -1;
  }
  const off_t position = ::lseek(file, static_cast<off_t>(offset), whence);
  return position < 0 ? -1 : static_cast<int64_t>(position);
}

// Short reads are continued until count bytes or the end of the file; a read that fails
// answers what was read before it (nothing, when it fails at once).
namespace {

// The injected failure of reads (FailReadsFrom): any thread may read, the main thread arms it.
std::atomic<int64_t> failReadsFrom{-1};
std::atomic<int> failReadsWith{EIO};
thread_local int lastReadError = 0;

// How much of a read of count bytes at the file's position may go before the injected failure;
// count when none is armed or the read ends before it.
uint32_t BeforeInjectedFailure(HFILE file, uint32_t count) {
  const int64_t from = failReadsFrom.load(std::memory_order_relaxed);
  if (from < 0) return count;
  const off_t at = ::lseek(file, 0, SEEK_CUR);
  if (at < 0 || at + static_cast<int64_t>(count) <= from) return count;
  return at >= from ? 0 : static_cast<uint32_t>(from - at);
}

}  // namespace

namespace platform {

void FailReadsFrom(int64_t offset, int error) {
  failReadsWith.store(error, std::memory_order_relaxed);
  failReadsFrom.store(offset < 0 ? -1 : offset, std::memory_order_relaxed);
}

}  // namespace platform

uint32_t _lread(HFILE file, void* buffer, uint32_t count) {
  lastReadError = 0;
  if (buffer == nullptr) return 0;
  auto* bytes = static_cast<unsigned char*>(buffer);
  const uint32_t allowed = BeforeInjectedFailure(file, count);
  uint32_t done = 0;
  while (done < allowed) {
    const ssize_t got = ::read(file, bytes + done, allowed - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      lastReadError = errno;
      return done;
    }
    if (got == 0) return done;
    done += static_cast<uint32_t>(got);
  }
  if (allowed < count) lastReadError = failReadsWith.load(std::memory_order_relaxed);
  return done;
}

int GetReadError() {
  return lastReadError;
}

// Not retried on EINTR: on Linux the descriptor is gone either way.
HFILE _lclose(HFILE file) {
  return ::close(file) == 0 ? 0 : HFILE_ERROR;
}

int64_t _filelengthi64(HFILE file) {
  struct stat status {};
  if (::fstat(file, &status) != 0) return -1;
  return static_cast<int64_t>(status.st_size);
}
