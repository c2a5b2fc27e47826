/*
 * Runs the viewer as a child process for the system tests and gathers its output, exit code or
 * signal within a time limit. A run goes through Spawn, which connects the pipes, then Collect,
 * which drains the output until the child is reaped. The script comes either from a file written
 * beforehand or line by line on standard input, with file changes between the lines. The remaining
 * helpers read, write and stamp files and pick lines out of a report.
 */
#include "tests/system/system_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace system_test {

namespace {

std::string ViewerPath() {
  return std::string(QV_BINARY_DIR) + "/quilvane";
}

// FNV-1a over the file's bytes.
uint64_t HashBytes(const std::string& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// Starts the viewer with stdin and stdout as pipes; answers its pid.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& cwd, int* toChild,
            int* fromChild) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    // Standard input and output become the pipes, while standard error is discarded and so never
    // mixes into the report.
    dup2(in[0], 0);
    dup2(out[1], 1);
    int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) dup2(devnull, 2);
    close(in[0]);
    // A child that kept this write end open would never see the end of its own standard input.
    close(in[1]);
    close(out[0]);
    close(out[1]);
    // A failure before the viewer runs shows up as exit code 126 for the directory or 127 for the
    // program.
    if (chdir(cwd.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  *toChild = in[1];
  *fromChild = out[0];
  // Collect reads until nothing is left; a blocking read would hang there while the child is alive
  // but silent, and the deadline would go unchecked.
  fcntl(*fromChild, F_SETFL, O_NONBLOCK);
  // Writing to a viewer that has already exited then fails with an error instead of killing the
  // test process.
  signal(SIGPIPE, SIG_IGN);
  return pid;
}

// Reads what the child writes until it exits or the deadline passes.
RunResult Collect(pid_t pid, int fromChild, std::chrono::steady_clock::time_point deadline) {
  RunResult result;
  char buffer[65536];
  int status = 0;
  bool exited = false;
  while (!exited) {
    pollfd p{fromChild, POLLIN, 0};
    // Waits at most 50 ms, so exit and deadline are checked even when no output comes.
    poll(&p, 1, 50);
    ssize_t n;
    while ((n = read(fromChild, buffer, sizeof buffer)) > 0) result.output.append(buffer, n);
    if (waitpid(pid, &status, WNOHANG) == pid) {
      exited = true;
    } else if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      result.timedOut = true;
      exited = true;
    }
  }
  // Picks up what the child wrote between the last read and its exit.
  ssize_t n;
  while ((n = read(fromChild, buffer, sizeof buffer)) > 0) result.output.append(buffer, n);
  close(fromChild);
  // A run killed at the deadline keeps the default exitCode, but its signal is set to SIGKILL.
  if (!result.timedOut && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

FileStamp Stamp(const std::string& path) {
  FileStamp stamp;
  struct stat st;
  // lstat stamps a symbolic link itself, not its target; a path that can't be examined gives the
  // default stamp.
  if (lstat(path.c_str(), &st) != 0) return stamp;
  stamp.exists = true;
  stamp.size = st.st_size;
  stamp.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  // Sparse giants are compared by size and time only; reading 4 GiB per check is wasteful.
  if (S_ISREG(st.st_mode) && st.st_size <= (64 << 20)) stamp.hash = HashBytes(ReadBytes(path));
  return stamp;
}

RunResult RunViewer(const std::string& script, const std::vector<std::string>& args,
                    const std::string& cwd, int seconds, const std::string& input) {
  // The script lies in cwd during the run, so a viewer listing that directory could see it.
  std::string scriptPath = cwd + "/.script.qvs";
  WriteBytes(scriptPath, script);
  std::vector<std::string> argv = {ViewerPath(), "--headless", "--module", cwd + "/quilvane",
                                   "--script",   scriptPath,   "--"};
  argv.insert(argv.end(), args.begin(), args.end());
  int toChild = -1, fromChild = -1;
  pid_t pid = Spawn(argv, cwd, &toChild, &fromChild);
  if (pid < 0) return {};
  if (!input.empty() && write(toChild, input.data(), input.size()) < 0) {
  }
  // Closing the pipe gives the viewer the end of its input.
  close(toChild);
  RunResult result =
      Collect(pid, fromChild, std::chrono::steady_clock::now() + std::chrono::seconds(seconds));
  std::remove(scriptPath.c_str());
  return result;
}

RunResult RunViewerStreaming(const std::vector<Step>& steps, const std::string& file,
                             const std::string& cwd, int seconds) {
  std::vector<std::string> argv = {ViewerPath(),      "--headless", "--module",
                                   cwd + "/quilvane", "--",         file};
  int toChild = -1, fromChild = -1;
  pid_t pid = Spawn(argv, cwd, &toChild, &fromChild);
  if (pid < 0) return {};
  // Counted from before the first step, so the pauses below use up part of the time.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (const Step& step : steps) {
    if (step.before) {
      // Give the viewer time to finish the lines before, then change the file under it.
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      step.before(file);
    }
    std::string line = step.line + "\n";
    // A failed write ends the steps early, and Collect still reports how the viewer ended.
    if (write(toChild, line.data(), line.size()) < 0) break;
  }
  close(toChild);
  return Collect(pid, fromChild, deadline);
}

std::vector<std::string> LinesStartingWith(const std::string& output, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    // Searching backwards from position 0 tests the line's start only; an empty prefix takes every
    // line.
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  }
  return lines;
}

}  // namespace system_test
