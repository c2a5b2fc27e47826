// The terminal's capabilities as terminfo describes them: the fixed strings the screen and the
// terminal device write, the parameterised ones, the flags and the key strings. This is the only
// file that includes the terminfo headers (their macros clash with ordinary names).
#pragma once

#include <string>
#include <vector>

namespace platform::terminal {

struct KeyString {
  std::string bytes;
  std::string name;  // terminfo's name: "kcuu1", "kf1", ...
};

class Terminfo {
 public:
  // Loads the description of term (empty: $TERM) for the terminal on fd. Answers false, with a
  // reason, when there is none. Every string comes without its padding (delays of terminals
  // without flow control, which would otherwise show as text).
  bool Load(const std::string& term, int fd, std::string* why);
  // A description without a terminfo database entry: the common ANSI sequences, no keys.
  void LoadFallback();

  std::string name;
  // Fixed strings; empty when the terminal lacks them.
  std::string enterScreen, leaveScreen;   // smcup, rmcup
  std::string keypadOn, keypadOff;        // smkx, rmkx
  std::string cursorHide, cursorShow;     // civis, cnorm
  std::string resetAttributes;            // sgr0
  std::string bold, underline, reverse;   // bold, smul, rev
  std::string clearScreen;                // clear
  std::string scrollForward, scrollBack;  // ind, ri
  bool autoMargins = false, newlineGlitch = false, backColorErase = false, directColor = false;
  bool canSetRegion = false, canErase = false;
  bool canAddress = false;  // cup: a full screen can be drawn
  int colors = 0;
  std::vector<KeyString> keys;

  std::string MoveTo(int row, int column) const;
  std::string SetRegion(int top, int bottom) const;  // rows, both included
  std::string EraseChars(int count) const;
  std::string Foreground(int index) const;  // a palette colour
  std::string Background(int index) const;

 private:
  std::string cup_, csr_, ech_, setaf_, setab_;
};

}  // namespace platform::terminal
