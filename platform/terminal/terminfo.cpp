// Terminfo through ncurses' low-level library: loaded once, copied into plain strings.
#include "platform/terminal/terminfo.h"

#include <curses.h>
#include <term.h>

#include <cctype>
#include <cstdlib>

namespace platform::terminal {
namespace {

// Padding is a delay for terminals that had no flow control, never text to show.
std::string RemovePadding(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, 2, "$<") == 0) {
      size_t end = i + 2;
      bool digits = false;
      while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) ||
                                   text[end] == '.' || text[end] == '*' || text[end] == '/')) {
        digits = digits || std::isdigit(static_cast<unsigned char>(text[end]));
        ++end;
      }
      if (digits && end < text.size() && text[end] == '>') {
        i = end + 1;
        continue;
      }
    }
    out.push_back(text[i++]);
  }
  return out;
}

std::string String(const char* cap) {
  char* value = tigetstr(cap);
  // tigetstr answers null for a capability the terminal lacks and -1 for a name that is not a
  // string capability; both become an empty string.
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return std::string();
  return RemovePadding(value);
}

bool Flag(const char* cap) {
  return tigetflag(cap) > 0;
}

int Number(const char* cap) {
  // Absent and non-numeric capabilities come back negative and count as 0, so colors is never
  // below 0.
  const int n = tigetnum(cap);
  return n < 0 ? 0 : n;
}

std::string Param(const std::string& format, long a, long b = 0) {
  // A missing capability gives empty text, so MoveTo and its siblings then add nothing to the
  // output.
  if (format.empty()) return std::string();
  const char* out = tiparm(format.c_str(), a, b);
  return out != nullptr ? RemovePadding(out) : std::string();
}

// Every key of the viewer's key table and of the dialogs.
const char* const kKeyNames[] = {
    "kcuu1", "kcud1", "kcub1", "kcuf1", "khome", "kend", "kpp",  "knp",  "kich1", "kdch1",
    "kcbt",  "kbs",   "kent",  "kf1",   "kf2",   "kf3",  "kf4",  "kf5",  "kf6",   "kf7",
    "kf8",   "kf9",   "kf10",  "kf11",  "kf12",  "kLFT", "kRIT", "kHOM", "kEND",
};

}  // namespace

bool Terminfo::Load(const std::string& term, int fd, std::string* why) {
  int error = 0;
  const char* type = term.empty() ? nullptr : term.c_str();
  TERMINAL* previous = cur_term;
  // Given an error pointer, setupterm returns a failure instead of printing a message and ending
  // the program. No member has changed by then, so a failed Load keeps the earlier description.
  if (setupterm(type, fd, &error) != OK) {
    if (why) *why = error == 0 ? "unknown terminal type" : "no terminfo database";
    return false;
  }
  name = type != nullptr ? term : (std::getenv("TERM") ? std::getenv("TERM") : "");
  // The lookups from here on read cur_term, so they must come before del_curterm below.
  enterScreen = String("smcup");
  leaveScreen = String("rmcup");
  keypadOn = String("smkx");
  keypadOff = String("rmkx");
  cursorHide = String("civis");
  cursorShow = String("cnorm");
  resetAttributes = String("sgr0");
  bold = String("bold");
  underline = String("smul");
  reverse = String("rev");
  clearScreen = String("clear");
  scrollForward = String("ind");
  scrollBack = String("ri");
  cup_ = String("cup");
  csr_ = String("csr");
  ech_ = String("ech");
  setaf_ = String("setaf");
  setab_ = String("setab");
  autoMargins = Flag("am");
  newlineGlitch = Flag("xenl");
  backColorErase = Flag("bce");
  directColor = Flag("RGB") || Number("colors") >= 0x1000000;
  colors = Number("colors");
  // Scrolling part of the screen takes all three: the region itself, a line feed at its bottom row
  // and a reverse one at its top.
  canSetRegion = !csr_.empty() && !scrollForward.empty() && !scrollBack.empty();
  // Without back colour erase, erased cells would take the terminal's default background instead
  // of the pen's.
  canErase = !ech_.empty() && backColorErase;
  keys.clear();
  for (const char* key : kKeyNames) {
    const std::string bytes = String(key);
    if (!bytes.empty()) keys.push_back(KeyString{bytes, key});
  }
  TERMINAL* loaded = cur_term;
  // A terminal that was current before the call is made current again, so Load leaves no trace for
  // other users of the library.
  if (previous != nullptr && previous != loaded) set_curterm(previous);
  del_curterm(loaded);
  if (previous == loaded) cur_term = nullptr;
  canAddress = !cup_.empty();
  return true;
}

void Terminfo::LoadFallback() {
  name = "ansi";
  enterScreen = "\x1b[?1049h";
  leaveScreen = "\x1b[?1049l";
  cursorHide = "\x1b[?25l";
  cursorShow = "\x1b[?25h";
  resetAttributes = "\x1b[0m";
  bold = "\x1b[1m";
  underline = "\x1b[4m";
  reverse = "\x1b[7m";
  clearScreen = "\x1b[H\x1b[2J";
  scrollForward = "\n";
  scrollBack = "\x1bM";
  // %i makes both parameters count from 1, as the terminal does, so callers pass rows and columns
  // from 0: MoveTo(4, 9) gives ESC[5;10H.
  cup_ = "\x1b[%i%p1%d;%p2%dH";
  csr_ = "\x1b[%i%p1%d;%p2%dr";
  ech_ = "\x1b[%p1%dX";
  // The index is written straight after the 3, so only 0 to 7 are valid: 1 gives ESC[31m. This is
  // why colors is 8 here.
  setaf_ = "\x1b[3%p1%dm";
  setab_ = "\x1b[4%p1%dm";
  autoMargins = true;
  newlineGlitch = true;
  backColorErase = true;
  colors = 8;
  canSetRegion = true;
  canErase = true;
  canAddress = true;
  keys.clear();
}

std::string Terminfo::MoveTo(int row, int column) const {
  return Param(cup_, row, column);
}
std::string Terminfo::SetRegion(int top, int bottom) const {
  return Param(csr_, top, bottom);
}
std::string Terminfo::EraseChars(int count) const {
  return Param(ech_, count);
}
std::string Terminfo::Foreground(int index) const {
  return Param(setaf_, index);
}
std::string Terminfo::Background(int index) const {
  return Param(setab_, index);
}

}  // namespace platform::terminal
