// Key names of `key` lines: named keys, F1 to F12, and the characters of a US keyboard.
#include <array>
#include <cctype>
#include <cstring>

#include "platform/headless/display.h"

namespace platform::headless {
namespace {

// Turns the key name of a script line into a virtual-key code and the character it types, -1 for
// none. LookUpKey tries the named keys first, then Ctrl with a letter, then the function keys,
// then a single printable character, which may need PunctuationKey for its code. The outputs are
// written only when it answers true.
struct NamedKey {
  const char* name;
  WPARAM key;
  int character;
};
constexpr std::array<NamedKey, 19> kNamedKeys = {{
    {"PageUp", VK_PRIOR, -1},  {"PageDown", VK_NEXT, -1}, {"Home", VK_HOME, -1},
    {"End", VK_END, -1},       {"Up", VK_UP, -1},         {"Down", VK_DOWN, -1},
    {"Left", VK_LEFT, -1},     {"Right", VK_RIGHT, -1},   {"Insert", VK_INSERT, -1},
    {"Delete", VK_DELETE, -1}, {"Esc", VK_ESCAPE, 27},    {"Enter", VK_RETURN, 13},
    {"Tab", VK_TAB, 9},        {"Backspace", VK_BACK, 8}, {"Space", VK_SPACE, ' '},
    {"F10", VK_F1 + 9, -1},    {"F11", VK_F1 + 10, -1},   {"F12", VK_F12, -1},
    {"F1", VK_F1, -1},
}};

// Keys of the US layout for punctuation; a shifted character uses its key's code.
WPARAM PunctuationKey(char c) {
  // kRows and kCodes run in parallel: '?' is in row 5, so it gets 0xBF. A NUL would match the
  // first row, since strchr also finds the terminator; the caller's range check keeps it out.
  static const char* const kRows[] = {";:", "=+", ",<",  "-_", ".>", "/?",
                                      "`~", "[{", "\\|", "]}", "'\""};
  static const WPARAM kCodes[] = {0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0, 0xDB, 0xDC, 0xDD, 0xDE};
  // The index is the digit on the same key: '%' stands at 5, giving '5'.
  static const char kDigitShift[] = ")!@#$%^&*(";
  for (size_t i = 0; i < std::size(kRows); ++i)
    if (std::strchr(kRows[i], c) != nullptr) return kCodes[i];
  if (const char* p = std::strchr(kDigitShift, c))
    return static_cast<WPARAM>('0' + (p - kDigitShift));
  return 0;
}

}  // namespace

bool LookUpKey(const std::string& name, WPARAM* virtualKey, int* character, UINT* modifiers) {
  if (modifiers != nullptr) *modifiers = 0;
  // Shift with a named key or a function key (Shift+Tab goes back in a dialog, Shift+F9),
  // its character unchanged.
  if (name.size() > 6 && name.compare(0, 6, "Shift+") == 0) {
    const std::string rest = name.substr(6);
    UINT inner = 0;
    if (rest.size() == 1 || !LookUpKey(rest, virtualKey, character, &inner) || inner != 0) {
      return false;
    }
    if (modifiers != nullptr) *modifiers = kKeyShift;
    return true;
  }
  // Ctrl with a named key (Ctrl+End, Ctrl+Home): the key with Ctrl held, no character.
  if (name.size() > 6 && name.compare(0, 5, "Ctrl+") == 0) {
    for (const NamedKey& k : kNamedKeys) {
      if (name.compare(5, std::string::npos, k.name) == 0 && k.character < 0) {
        *virtualKey = k.key;
        *character = -1;
        if (modifiers != nullptr) *modifiers = kKeyControl;
        return true;
      }
    }
  }
  // Ctrl with a named key that makes no character (Ctrl+End, Ctrl+Home): the key alone.
  if (name.size() > 5 && name.compare(0, 5, "Ctrl+") == 0) {
    const std::string rest = name.substr(5);
    for (const NamedKey& k : kNamedKeys) {
      if (rest != k.name || k.character >= 0) continue;
      *virtualKey = k.key;
      *character = -1;
      if (modifiers != nullptr) *modifiers = kKeyControl;
      return true;
    }
  }
  // Alt with a letter or digit: the letter's key and the character as typed, as the system's
  // keys (a dialog's mnemonic).
  if (name.size() == 5 && name.compare(0, 4, "Alt+") == 0 && std::isalnum(name[4]) != 0) {
    const char c = name[4];
    *virtualKey = static_cast<WPARAM>(std::toupper(static_cast<unsigned char>(c)));
    *character = static_cast<unsigned char>(c);
    if (modifiers != nullptr) *modifiers = kKeyAlt;
    return true;
  }
  for (const NamedKey& k : kNamedKeys) {
    if (name == k.name) {
      *virtualKey = k.key;
      *character = k.character;
      return true;
    }
  }
  // Ctrl with a letter makes the letter's control character, as the keyboard driver does.
  if (name.size() == 6 && name.compare(0, 5, "Ctrl+") == 0 && std::isalpha(name[5]) != 0) {
    const char letter = static_cast<char>(std::toupper(name[5]));
    *virtualKey = static_cast<WPARAM>(letter);
    *character = letter - 'A' + 1;
    if (modifiers != nullptr) *modifiers = kKeyControl;
    return true;
  }
  if (name.size() >= 2 && name[0] == 'F') {
    int n = 0;
    if (ParseInt(name.substr(1), &n) && n >= 1 && n <= 12 && name[1] != '0' && name[1] != '+' &&
        name[1] != '-') {
      *virtualKey = static_cast<WPARAM>(VK_F1 + n - 1);
      *character = -1;
      return true;
    }
    return false;
  }
  if (name.size() != 1) return false;
  const char c = name[0];
  if (c < 0x21 || c > 0x7E) return false;
  if (c >= 'a' && c <= 'z') {
    *virtualKey = static_cast<WPARAM>(c - 'a' + 'A');
  } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
    *virtualKey = static_cast<WPARAM>(c);
  } else {
    *virtualKey = PunctuationKey(c);
  }
  *character = static_cast<unsigned char>(c);
  return true;
}

}  // namespace platform::headless
