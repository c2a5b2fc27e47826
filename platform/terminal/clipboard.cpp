// Copies in the terminal: the terminal's clipboard escape (OSC 52, which reaches the local
// clipboard over ssh where the terminal allows it) and, with a display, the desktop's clipboard
// through its command-line tool (wl-copy, xclip or xsel), so the backend needs no toolkit.
#include "platform/terminal/clipboard.h"

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/terminal/backend.h"
#include "platform/terminal/glyphs.h"
#include "platform/terminal/tty.h"

extern char** environ;

namespace platform::terminal {
namespace {

bool Set(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v;
}

// Hands text to the first tool of the desktop that runs; it keeps serving the selection.
// Answers whether one took it: it is still running or ended well.
bool ToDesktop(const std::string& text) {
  std::vector<std::vector<std::string>> tools;
  if (Set("WAYLAND_DISPLAY")) tools.push_back({"wl-copy"});
  if (Set("DISPLAY")) {
    tools.push_back({"xclip", "-selection", "clipboard"});
    tools.push_back({"xsel", "--clipboard", "--input"});
  }
  for (auto& words : tools) {
    int in[2];
    if (pipe(in) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 1, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 1, 0);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const ChildAttributes attributes;
    const int spawned =
        posix_spawnp(&pid, argv[0], &actions, attributes.Get(), argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    if (spawned != 0) {
      close(in[1]);
      continue;
    }
    WriteAll(in[1], text.data(), text.size());
    close(in[1]);
    // The tools that keep the selection stay on: reaped when they end, not waited for.
    int status = 0;
    for (int i = 0; i < 20; ++i) {
      if (waitpid(pid, &status, WNOHANG) != 0) {
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  return false;
}

}  // namespace

std::string ClipboardText(const uint8_t* bytes, size_t size) {
  // Valid UTF-8 as it is; other bytes as the characters the screen shows for them; tab, CR and
  // LF kept so lines stay lines.
  std::string out;
  size_t i = 0;
  while (i < size && bytes[i] != 0) {
    const uint8_t b = bytes[i];
    size_t n = b >= 0xF0 && b < 0xF5 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 1;
    bool valid = b >= 0x80 && n > 1 && i + n <= size;
    for (size_t k = 1; valid && k < n; ++k) valid = (bytes[i + k] & 0xC0) == 0x80;
    if (valid) {
      out.append(reinterpret_cast<const char*>(bytes + i), n);
      i += n;
      continue;
    }
    if (b == '\t' || b == '\r' || b == '\n' || (b >= 0x20 && b < 0x7F)) {
      out.push_back(static_cast<char>(b));
    } else {
      AppendUtf8(&out, Glyph(b, true));
    }
    ++i;
  }
  return out;
}

std::string ClipboardEscape(const std::string& text) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out = "\x1b]52;c;";
  size_t i = 0;
  for (; i + 3 <= text.size(); i += 3) {
    const uint32_t v = (static_cast<uint8_t>(text[i]) << 16) |
                       (static_cast<uint8_t>(text[i + 1]) << 8) | static_cast<uint8_t>(text[i + 2]);
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  if (i < text.size()) {
    uint32_t v = static_cast<uint8_t>(text[i]) << 16;
    if (i + 1 < text.size()) v |= static_cast<uint8_t>(text[i + 1]) << 8;
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < text.size() ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out + "\x07";
}

void TerminalBackend::SetClipboardText(const uint8_t* bytes, size_t size) {
  const std::string text = bytes != nullptr ? ClipboardText(bytes, size) : std::string();
  const std::string escape = ClipboardEscape(text);
  const bool fits = escape.size() <= kMaxClipboardEscape;
  if (tty_ != nullptr && fits) tty_->Write(escape);
  const bool desktop = (Set("DISPLAY") || Set("WAYLAND_DISPLAY")) && ToDesktop(text);
  if (!fits && !desktop) {
    ::MessageBox(MainWindow(), "The block is too large for the terminal's clipboard.", "Quilvane",
                 MB_OK | MB_ICONEXCLAMATION);
  }
}

}  // namespace platform::terminal
