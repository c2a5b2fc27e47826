// The terminal the program runs in: its modes taken over at start and given back as they were
// at exit, on termination signals, around a suspend (Ctrl+Z, fg) and after a crash signal; its
// size; and waiting for its input, a resize or a resume.
#pragma once

#include <spawn.h>

#include <cstddef>
#include <string>

namespace platform::terminal {

// Writes all size bytes to fd, again after a signal or while the descriptor is full; stops at an
// error. Safe in a signal handler.
void WriteAll(int fd, const char* bytes, size_t size);

// Spawn attributes giving a child the default action of the signals the program ignores
// (SIGPIPE), so a tool started from here ends on a closed pipe as it does from a shell.
class ChildAttributes {
 public:
  ChildAttributes();
  ~ChildAttributes();
  ChildAttributes(const ChildAttributes&) = delete;
  ChildAttributes& operator=(const ChildAttributes&) = delete;
  const posix_spawnattr_t* Get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

enum class Wake { Input, Resized, Resumed, Timeout, Hangup };

class Tty {
 public:
  // Takes over the terminal on inFd/outFd: raw input (signals kept, so Ctrl+C and Ctrl+Z act),
  // then writes enter. leave is what gives the screen back (written before the modes are
  // restored). Answers false, with a reason, when inFd is not a terminal.
  bool Open(int inFd, int outFd, const std::string& enter, const std::string& leave,
            std::string* why);
  // Gives the terminal back; safe to call twice.
  void Close();
  // Gives the terminal back for a while (another program runs in it), then takes it again.
  void Suspend();
  void Resume();
  void Write(const std::string& bytes);
  void Size(int* columns, int* rows) const;
  // Waits up to timeoutMs (negative: without limit).
  Wake Wait(int timeoutMs);
  // Reads what input is there (after Wait answered Input).
  std::string Read();
  bool IsOpen() const { return open_; }

 private:
  bool open_ = false;
  int in_ = -1, out_ = -1;
};

}  // namespace platform::terminal
