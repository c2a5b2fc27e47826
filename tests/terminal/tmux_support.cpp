// tmux driven through its command line.
#include "tests/terminal/tmux_support.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace terminal_test {
namespace {

// Single quotes keep the shell from expanding anything inside. A quote within the text closes the
// string, adds an escaped quote and reopens it, so it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// The captured text's rows, trailing blanks removed when trim.
std::vector<std::string> Rows(const std::string& text, bool trim) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Stopping at the text's size means a final newline adds no extra row, while empty rows in
  // between are kept: "a\n\nb\n" gives "a", "" and "b".
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    while (trim && !line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace

// The exit status is dropped and a failed popen gives an empty string, so callers can't tell
// failure from a command that printed nothing.
std::string Capture(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

bool HaveTmux() {
  return std::system("tmux -V >/dev/null 2>&1") == 0;
}

Tmux::Tmux(int columns, int rows, const std::string& command, const std::string& directory) {
  static int serial = 0;
  // The process id separates test programs running at once, the serial separates objects within
  // one. Each object thus talks to its own tmux server.
  socket_ = "qvterm-test-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
  config_ = "/tmp/" + socket_ + ".conf";
  // The temporary stream closes at the end of this statement, so the settings are on disk before
  // new-session starts the server that reads them. remain-on-exit keeps the last screen readable
  // after the program ends.
  std::ofstream(config_) << "set -g default-terminal tmux-256color\n"
                            "set -g set-clipboard on\n"
                            "set -g remain-on-exit on\n"
                            "set -g status off\n"
                            "set -g escape-time 0\n";
  // Quoted protects the command from popen's shell only. tmux passes it to a shell again, so
  // quoting inside the command takes effect there.
  Run("new-session -d -s t -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " -c " +
      Quoted(directory) + " " + Quoted("env LANG=C.UTF-8 LC_ALL=C.UTF-8 PS1='$ ' " + command));
}

Tmux::~Tmux() {
  Run("kill-server");
  std::remove(config_.c_str());
}

std::string Tmux::Run(const std::string& arguments) {
  // -L selects this object's server, and clearing TMUX detaches the call from any tmux session the
  // tests themselves run in. Error output is discarded.
  return Capture("env -u TMUX LANG=C.UTF-8 tmux -u -L " + socket_ + " -f " + config_ + " " +
                 arguments + " 2>/dev/null");
}

std::vector<std::string> Tmux::Lines() {
  return Rows(Run("capture-pane -p -t t"), true);
}

std::vector<std::string> Tmux::StyledLines() {
  // -e keeps the styling escapes. Trailing blanks stay because they may carry a style, such as a
  // background colour.
  return Rows(Run("capture-pane -p -e -t t"), false);
}

std::string Tmux::Screen() {
  std::string out;
  for (const std::string& line : Lines()) out += "|" + line + "\n";
  return out;
}

void Tmux::Keys(const std::vector<std::string>& keys) {
  std::string words;
  // Keys go unquoted, so each is split off by the shell and read by tmux as a key name, such as
  // Enter or C-c.
  for (const std::string& k : keys) words += " " + k;
  Run("send-keys -t t" + words);
}

void Tmux::Type(const std::string& text) {
  // With -l, "Enter" is typed as five letters instead of pressing the key.
  Run("send-keys -t t -l " + Quoted(text));
}

void Tmux::Bytes(const std::string& bytes) {
  std::string words;
  char hex[8];
  for (const char c : bytes) {
    // Without the cast, a byte such as 0xe9 could be sign-extended and print as ffffffe9 where
    // char is signed.
    std::snprintf(hex, sizeof hex, " %02x", static_cast<unsigned char>(c));
    words += hex;
  }
  Run("send-keys -t t -H" + words);
}

bool Tmux::WaitFor(const std::function<bool(const std::vector<std::string>&)>& ok, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // The screen is checked before the clock, so the condition is tried at least once, even with a
    // timeout of zero.
    if (ok(Lines())) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool Tmux::WaitForText(const std::string& text, int timeoutMs) {
  return WaitFor(
      [&](const std::vector<std::string>& lines) {
        // Each row is searched alone, so text wrapped onto a second row is not found.
        for (const std::string& l : lines)
          if (l.find(text) != std::string::npos) return true;
        return false;
      },
      timeoutMs);
}

void Tmux::Resize(int columns, int rows) {
  Run("resize-window -t t -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

std::string Tmux::Buffer() {
  return Run("show-buffer");
}

std::string Tmux::Format(const std::string& format) {
  std::string out = Run("display-message -p -t t " + Quoted(format));
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

const std::string& ProgramUnderTest() {
  // The copy is made on the first call, and later calls return the same path.
  static const std::string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder =
        std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/qvterm-program-XXXXXX";
    // mkdtemp replaces the X's in place, so folder then holds the real name.
    if (::mkdtemp(folder.data()) == nullptr) return std::string(QV_BINARY_DIR) + "/quilvane";
    const std::string copy = folder + "/quilvane";
    std::error_code error;
    std::filesystem::copy_file(std::string(QV_BINARY_DIR) + "/quilvane", copy, error);
    if (error) return std::string(QV_BINARY_DIR) + "/quilvane";
    // The help text and the desktop modules the program finds beside itself.
    for (const char* name :
         {"quilvane-help.txt", "libquilvane_desktop.so", "libquilvane_print.so"}) {
      const std::string built = std::string(QV_BINARY_DIR) + "/" + name;
      if (std::filesystem::exists(built))
        std::filesystem::create_symlink(built, folder + "/" + name, error);
    }
    // The atexit handler can't capture, so it needs a static. Being built before the handler is
    // registered, it is still alive when the handler runs.
    static const std::string kept = folder;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(kept, ignored);
    });
    return copy;
  }();
  return path;
}

}  // namespace terminal_test
