// A real terminal for tests: a tmux server of the test's own, one pane running a command, keys
// sent to it, and its text read back. Waits poll the pane with a time limit.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace terminal_test {

bool HaveTmux();

// The program under test, as a copy of its own in a private folder made once a test process,
// so that the profile beside it holds only what these tests write, never a user's settings
// beside the build's program.
const std::string& ProgramUnderTest();

// What command writes to its standard output (empty when it cannot be started).
std::string Capture(const std::string& command);

class Tmux {
 public:
  // Starts command in a pane of columns x rows in directory, with TERM=tmux-256color and a
  // UTF-8 locale; the pane stays after the command ends.
  Tmux(int columns, int rows, const std::string& command, const std::string& directory);
  ~Tmux();
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  std::vector<std::string> Lines();        // the pane's rows, trailing blanks removed
  std::string Screen();                    // the rows joined with newlines, for failure messages
  std::vector<std::string> StyledLines();  // the rows with their colour escapes
  void Keys(const std::vector<std::string>& keys);  // tmux key names
  void Type(const std::string& text);               // literal text
  void Bytes(const std::string& bytes);             // raw input (mouse reports)
  // Polls until ok holds for the pane's rows; false after timeoutMs.
  bool WaitFor(const std::function<bool(const std::vector<std::string>&)>& ok,
               int timeoutMs = 8000);
  bool WaitForText(const std::string& text, int timeoutMs = 8000);
  void Resize(int columns, int rows);
  std::string Buffer();  // the newest paste buffer (what a clipboard escape set)
  std::string Format(const std::string& format);  // display-message -p

 private:
  std::string Run(const std::string& arguments);
  std::string socket_, config_;
};

}  // namespace terminal_test
