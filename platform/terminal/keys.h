// Reading the terminal's input: key sequences (terminfo's key strings first, then the common
// xterm forms with their modifiers), Alt as an Esc before a key, UTF-8 characters, and the
// mouse reports (SGR 1006 and the older X10 form).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/terminal/terminfo.h"

namespace platform::terminal {

struct KeyEvent {
  WPARAM virtualKey = 0;  // 0: a character without a key code
  int character = -1;     // the byte the key makes (code page 437), or -1
  char32_t text = 0;      // a character beyond ASCII as typed (Unicode), or 0
  bool alt = false, shift = false, control = false;
};

enum class MouseKind { Press, Release, Drag, Move, WheelUp, WheelDown };
struct MouseEvent {
  MouseKind kind = MouseKind::Press;
  int button = 0;  // 0 left, 1 middle, 2 right
  int column = 0, row = 0;
};

struct InputEvent {
  enum class Type { Key, Mouse } type = Type::Key;
  KeyEvent key;
  MouseEvent mouse;
};

class InputParser {
 public:
  // utf8: characters come as UTF-8; otherwise each byte is one Latin-1 character.
  explicit InputParser(const std::vector<KeyString>& keys, bool utf8 = true);
  void Feed(const std::string& bytes);
  // Takes the next whole event. An Esc that may begin a sequence waits for more bytes unless
  // flush is true (no more came in time): then it is the Esc key.
  bool Next(InputEvent* event, bool flush);
  bool Pending() const { return !buffer_.empty(); }

 private:
  // Length of the sequence at the buffer's start and its event; 0: incomplete, -1: no sequence.
  int Sequence(InputEvent* event) const;
  int Csi(size_t start, InputEvent* event) const;

  std::vector<KeyString> keys_;
  std::string buffer_;
  bool utf8_;
};

// The byte the OEM font shows for character c (ASCII as itself), or -1.
int OemByte(char32_t c);

}  // namespace platform::terminal
