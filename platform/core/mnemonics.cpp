// The '&' marks of menu, control and button texts, read in one place, and the keys of a
// message box, which every backend's box takes the same.
#include <cctype>

#include "platform/core/core.h"

namespace platform {

std::string ShownText(const std::string& text, size_t* at) {
  std::string out;
  if (at != nullptr) *at = std::string::npos;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != '&' && at != nullptr && *at == std::string::npos) *at = out.size();
    }
    out.push_back(text[i]);
  }
  return out;
}

char MnemonicOf(const std::string& text) {
  size_t at = 0;
  const std::string shown = ShownText(text, &at);
  if (at == std::string::npos) return 0;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(shown[at])));
}

int MessageBoxKey(const MessageBoxRequest& box, int* focus, WPARAM virtualKey, int character,
                  UINT modifiers) {
  const int n = static_cast<int>(box.buttons.size());
  if (n == 0 || focus == nullptr) return -1;
  *focus = (*focus % n + n) % n;
  const bool shift = (modifiers & kKeyShift) != 0;
  switch (virtualKey) {
    case VK_LEFT:
    case VK_UP:
      *focus = (*focus + n - 1) % n;
      return -1;
    case VK_RIGHT:
    case VK_DOWN:
      *focus = (*focus + 1) % n;
      return -1;
    case VK_TAB:
      *focus = (*focus + (shift ? n - 1 : 1)) % n;
      return -1;
    case VK_RETURN:
    case VK_SPACE:
      return box.buttons[static_cast<size_t>(*focus)].id;
    case VK_ESCAPE:
      return box.escape != 0 ? 0 : -1;
    default:
      break;
  }
  // A mnemonic, with Alt or alone: a box has no field to type into.
  int letter = 0;
  if (virtualKey >= 'A' && virtualKey <= 'Z') letter = static_cast<int>(virtualKey);
  if (letter == 0 && character > 0x20 && character < 0x7F) letter = std::toupper(character);
  if (letter == 0 || (modifiers & kKeyControl) != 0) return -1;
  for (const MessageButton& button : box.buttons)
    if (MnemonicOf(button.label) == letter) return button.id;
  return -1;
}

}  // namespace platform
