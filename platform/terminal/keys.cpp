// Terminal input to key and mouse events.
#include "platform/terminal/keys.h"

#include <algorithm>
#include <cstdlib>

#include "platform/cp437.h"

namespace platform::terminal {
namespace {

// Turns the terminal's raw bytes into key and mouse events. Bytes gather in the parser's buffer
// and each event is taken off its front, so a sequence split between two reads is put together
// again. A leading Esc goes to the sequence readers, while other bytes become plain keys or
// characters. The readers leave the buffer alone and report a length: positive for an event,
// negative for bytes to drop, zero when more are needed. The value -1 is kept for an Esc that
// starts no sequence, which then becomes Alt with a key or Esc itself.
struct NamedKey {
  const char* name;
  WPARAM key;
  bool shift;
};
constexpr NamedKey kTerminfoKeys[] = {
    {"kcuu1", VK_UP, false},     {"kcud1", VK_DOWN, false}, {"kcub1", VK_LEFT, false},
    {"kcuf1", VK_RIGHT, false},  {"khome", VK_HOME, false}, {"kend", VK_END, false},
    {"kpp", VK_PRIOR, false},    {"knp", VK_NEXT, false},   {"kich1", VK_INSERT, false},
    {"kdch1", VK_DELETE, false}, {"kcbt", VK_TAB, true},    {"kbs", VK_BACK, false},
    {"kent", VK_RETURN, false},  {"kLFT", VK_LEFT, true},   {"kRIT", VK_RIGHT, true},
    {"kHOM", VK_HOME, true},     {"kEND", VK_END, true},    {"kf1", VK_F1, false},
    {"kf2", VK_F1 + 1, false},   {"kf3", VK_F1 + 2, false}, {"kf4", VK_F1 + 3, false},
    {"kf5", VK_F1 + 4, false},   {"kf6", VK_F1 + 5, false}, {"kf7", VK_F1 + 6, false},
    {"kf8", VK_F1 + 7, false},   {"kf9", VK_F1 + 8, false}, {"kf10", VK_F1 + 9, false},
    {"kf11", VK_F1 + 10, false}, {"kf12", VK_F12, false},
};

// The character a key makes, as the dialog manager and edit fields expect it.
int CharacterOf(WPARAM key) {
  switch (key) {
    case VK_RETURN:
      return 13;
    case VK_TAB:
      return 9;
    case VK_BACK:
      return 8;
    case VK_ESCAPE:
      return 27;
    default:
      return -1;
  }
}

// The modifier is one plus a set of bits: 1 for Shift, 2 for Alt, 4 for Control. So 1 means none
// held, and 6 leaves 5, which is Shift with Control. A parameter of 0 also counts as none.
KeyEvent Key(WPARAM key, int modifier = 1) {
  KeyEvent k;
  k.virtualKey = key;
  k.character = CharacterOf(key);
  const int bits = std::max(0, modifier - 1);
  k.shift = (bits & 1) != 0;
  k.alt = (bits & 2) != 0;
  k.control = (bits & 4) != 0;
  return k;
}

// A plain byte (not Esc) as a key.
KeyEvent ByteKey(unsigned char b) {
  if (b == '\r' || b == '\n') return Key(VK_RETURN);
  if (b == '\t') return Key(VK_TAB);
  if (b == 0x7F || b == 0x08) return Key(VK_BACK);
  if (b == ' ') {
    KeyEvent k = Key(VK_SPACE);
    k.character = ' ';
    return k;
  }
  if (b < 0x20) {
    // Ctrl with a letter: the letter's key and its control character, as the desktop makes
    // them (Ctrl+G is 7).
    KeyEvent k;
    k.virtualKey = static_cast<WPARAM>('A' + b - 1);
    k.character = b;
    k.control = true;
    return k;
  }
  KeyEvent k;
  k.character = b;
  if (b >= 'a' && b <= 'z') k.virtualKey = static_cast<WPARAM>(b - 'a' + 'A');
  if ((b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9')) k.virtualKey = b;
  // The byte tells the character and not the keys held, so Shift is inferred from a capital letter
  // alone. Punctuation keeps a virtualKey of 0.
  k.shift = b >= 'A' && b <= 'Z';
  return k;
}

WPARAM TildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return VK_HOME;
    case 4:
    case 8:
      return VK_END;
    case 2:
      return VK_INSERT;
    case 3:
      return VK_DELETE;
    case 5:
      return VK_PRIOR;
    case 6:
      return VK_NEXT;
    default:
      break;
  }
  // The numbers skip 16 and 22, so the function keys need three ranges: 15 is F5, 17 is F6 (VK_F1
  // + 5) and 23 is F11.
  if (n >= 11 && n <= 15) return static_cast<WPARAM>(VK_F1 + n - 11);
  if (n >= 17 && n <= 21) return static_cast<WPARAM>(VK_F1 + 5 + n - 17);
  if (n == 23 || n == 24) return static_cast<WPARAM>(VK_F1 + 10 + n - 23);
  return 0;
}

WPARAM LetterKey(char c) {
  switch (c) {
    case 'A':
      return VK_UP;
    case 'B':
      return VK_DOWN;
    case 'C':
      return VK_RIGHT;
    case 'D':
      return VK_LEFT;
    case 'H':
      return VK_HOME;
    case 'F':
      return VK_END;
    case 'P':
      return VK_F1;
    case 'Q':
      return VK_F1 + 1;
    case 'R':
      return VK_F1 + 2;
    case 'S':
      return VK_F1 + 3;
    case 'M':
      return VK_RETURN;
    default:
      return 0;
  }
}

MouseEvent Mouse(int code, int column, int row, bool release) {
  MouseEvent m;
  m.column = column;
  m.row = row;
  m.button = code & 3;
  // The wheel bit is tested first and the motion bit next, so release counts only for a plain
  // button. Code 65 is the wheel turned down, 32 a drag with button 0, and 35 a move with no
  // button held.
  if (code & 64) {
    m.kind = (code & 1) ? MouseKind::WheelDown : MouseKind::WheelUp;
  } else if (code & 32) {
    m.kind = m.button == 3 ? MouseKind::Move : MouseKind::Drag;
  } else if (release) {
    m.kind = MouseKind::Release;
  } else {
    m.kind = MouseKind::Press;
  }
  return m;
}

}  // namespace

int OemByte(char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  for (int b = 0x80; b < 0x100; ++b)
    if (kCp437[static_cast<size_t>(b)] == c) return b;
  return -1;
}

InputParser::InputParser(const std::vector<KeyString>& keys, bool utf8) : utf8_(utf8) {
  // An empty string would match any buffer with length 0, which Next takes for an incomplete
  // sequence. The kbs string is left out because ByteKey already reads 0x7F and 0x08 as Backspace.
  for (const KeyString& k : keys)
    if (!k.bytes.empty() && k.name != "kbs") keys_.push_back(k);
  // Longest first, so a sequence is never taken for its own beginning.
  std::sort(keys_.begin(), keys_.end(),
            [](const KeyString& a, const KeyString& b) { return a.bytes.size() > b.bytes.size(); });
}

void InputParser::Feed(const std::string& bytes) {
  buffer_ += bytes;
}

int InputParser::Csi(size_t start, InputEvent* event) const {
  // ESC [ parameters intermediates final
  size_t i = start;
  if (i < buffer_.size() && buffer_[i] == 'M') {  // X10 mouse: three bytes follow
    if (buffer_.size() < i + 4) return 0;
    // Values are sent with 32 added, and positions count from 1, so the bytes 0x20 0x2A 0x25 mean
    // button 0 at column 9, row 4.
    const int code = static_cast<unsigned char>(buffer_[i + 1]) - 32;
    const int column = static_cast<unsigned char>(buffer_[i + 2]) - 33;
    const int row = static_cast<unsigned char>(buffer_[i + 3]) - 33;
    event->type = InputEvent::Type::Mouse;
    event->mouse = Mouse(code, column, row, (code & 3) == 3 && !(code & 64));
    // An X10 release doesn't say which button went up, so it is reported as the left one.
    if ((code & 3) == 3 && !(code & 96)) event->mouse.button = 0;
    return static_cast<int>(i + 4);
  }
  const bool sgrMouse = i < buffer_.size() && buffer_[i] == '<';
  if (sgrMouse) ++i;
  std::vector<int> params(1, 0);
  bool any = false;
  for (; i < buffer_.size(); ++i) {
    const char c = buffer_[i];
    if (c >= '0' && c <= '9') {
      // The cap keeps a long run of digits from overflowing int.
      params.back() = std::min(params.back() * 10 + (c - '0'), 1 << 20);
      any = true;
    } else if (c == ';') {
      params.push_back(0);
    } else if (c >= 0x20 && c <= 0x3F) {
      // private markers and intermediates: kept in the sequence, not read
    } else {
      break;
    }
  }
  if (i >= buffer_.size()) return 0;
  const char final = buffer_[i];
  const int length = static_cast<int>(i + 1);
  // The length is at least 3 here, so its negative can't be mistaken for the -1 that Next reads as
  // a bare Esc.
  if (final < 0x40 || final > 0x7E) return -length;  // broken: dropped
  event->type = InputEvent::Type::Key;
  if (sgrMouse && (final == 'M' || final == 'm') && params.size() >= 3) {
    event->type = InputEvent::Type::Mouse;
    event->mouse = Mouse(params[0], params[1] - 1, params[2] - 1, final == 'm');
    return length;
  }
  const int modifier = params.size() >= 2 ? params[1] : 1;
  if (final == '~') {
    const WPARAM key = TildeKey(params[0]);
    if (key == 0) return -length;
    event->key = Key(key, modifier);
    return length;
  }
  if (final == 'Z') {
    event->key = Key(VK_TAB, 2);
    return length;
  }
  const WPARAM key = LetterKey(final);
  // ESC [ A passes, and so does ESC [ 1 ; 5 A, which is Ctrl+Up. A single number other than 1, as
  // in ESC [ 5 A, is dropped.
  if (key == 0 || (any && params[0] != 1 && params.size() < 2)) return -length;
  event->key = Key(key, modifier);
  return length;
}

int InputParser::Sequence(InputEvent* event) const {
  for (const KeyString& k : keys_) {
    if (buffer_.compare(0, k.bytes.size(), k.bytes) == 0) {
      for (const NamedKey& n : kTerminfoKeys) {
        if (k.name == n.name) {
          event->type = InputEvent::Type::Key;
          event->key = Key(n.key, n.shift ? 2 : 1);
          return static_cast<int>(k.bytes.size());
        }
      }
    }
    // With the longer strings tried first, a buffer that is so far only the start of one waits,
    // even if a shorter string would already match.
    if (buffer_.size() < k.bytes.size() && k.bytes.compare(0, buffer_.size(), buffer_) == 0)
      return 0;  // the beginning of a key string
  }
  if (buffer_.size() < 2) return 0;
  if (buffer_[1] == '[') return Csi(2, event);
  if (buffer_[1] == 'O') {
    if (buffer_.size() < 3) return 0;
    const WPARAM key = LetterKey(buffer_[2]);
    if (key == 0) return -3;
    event->type = InputEvent::Type::Key;
    event->key = Key(key);
    return 3;
  }
  return -1;
}

bool InputParser::Next(InputEvent* event, bool flush) {
  while (!buffer_.empty()) {
    const auto first = static_cast<unsigned char>(buffer_[0]);
    if (first == 0x1B) {
      InputEvent e;
      const int n = Sequence(&e);
      if (n > 0) {
        buffer_.erase(0, static_cast<size_t>(n));
        *event = e;
        return true;
      }
      if (n < -1) {  // a sequence this program has no use for
        buffer_.erase(0, static_cast<size_t>(-n));
        continue;
      }
      if (n == 0 && !flush) return false;
      // Esc alone, or Alt with the key after it.
      if (buffer_.size() >= 2 && n == -1) {
        const auto next = static_cast<unsigned char>(buffer_[1]);
        if (next != 0x1B && next >= 0x20 && next < 0x80) {
          buffer_.erase(0, 2);
          event->type = InputEvent::Type::Key;
          event->key = ByteKey(next);
          event->key.alt = true;
          // Without a character, the Alt combination isn't taken as typed text.
          event->key.character = -1;
          return true;
        }
      }
      // On a flush in the middle of a sequence only the Esc goes; later calls read the bytes after
      // it as ordinary input.
      buffer_.erase(0, 1);
      event->type = InputEvent::Type::Key;
      event->key = Key(VK_ESCAPE);
      return true;
    }
    if (first < 0x80) {
      buffer_.erase(0, 1);
      event->type = InputEvent::Type::Key;
      event->key = ByteKey(first);
      return true;
    }
    // UTF-8: a character the OEM font has becomes its byte; all come with the character itself,
    // for a field that holds UTF-8.
    const size_t size = !utf8_ ? 1 : first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    if (buffer_.size() < size && !flush) return false;
    // The mask strips the length bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. The bytes C3 A9 give 3, then 3 * 64 + 0x29 = 0xE9, which is é.
    char32_t c = size == 1 ? first : first & (0xFF >> (size + 1));
    for (size_t k = 1; k < size && k < buffer_.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(buffer_[k]) & 0x3F);
    buffer_.erase(0, std::min(size, buffer_.size()));
    if (size == 1 && utf8_) continue;  // a byte that begins no character
    event->type = InputEvent::Type::Key;
    // The caller's event may still hold an earlier key, so its fields are reset first.
    event->key = KeyEvent{};
    event->key.character = OemByte(c);
    event->key.text = c;
    return true;
  }
  return false;
}

}  // namespace platform::terminal
