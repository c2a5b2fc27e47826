// Running the whole viewer in automation mode from a test: scratch directories, fixture files,
// and a child process with a time limit, so that a hang fails the test instead of the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace system_test {

using qvtest::ScratchDir;

void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);

// What identifies a file's contents and time stamp for "left as it was".
struct FileStamp {
  bool exists = false;
  int64_t size = 0;
  int64_t mtimeNs = 0;
  uint64_t hash = 0;
  bool operator==(const FileStamp&) const = default;
};
FileStamp Stamp(const std::string& path);

struct RunResult {
  int exitCode = -1;  // -1: killed by a signal or by the time limit
  bool timedOut = false;
  int signal = 0;
  std::string output;
};

// Runs build/quilvane --headless --module MODULE --script SCRIPT -- ARGS in directory cwd,
// input on its standard input (a pipe that then ends).
RunResult RunViewer(const std::string& script, const std::vector<std::string>& args,
                    const std::string& cwd, int seconds, const std::string& input = "");

// The same, feeding the script line by line on standard input; before line i is written,
// between[i] (when set) runs. Lets a test change a file while it is shown.
struct Step {
  std::string line;
  void (*before)(const std::string& path) = nullptr;
};
RunResult RunViewerStreaming(const std::vector<Step>& steps, const std::string& file,
                             const std::string& cwd, int seconds);

// The lines of a report that start with prefix.
std::vector<std::string> LinesStartingWith(const std::string& output, const std::string& prefix);

}  // namespace system_test
