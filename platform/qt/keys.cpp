// Key translation: the keys of the viewer's key table, letters, digits, F1..F12 and the
// editing keys get their virtual-key codes; printable keys, Esc, Enter, Tab, Backspace and
// Ctrl with a letter also make a character.
#include "platform/qt/keys.h"

#include <QKeyEvent>

#include "platform/qt/text_codec.h"

namespace platform::qt {

KeyStroke TranslateKey(const QKeyEvent& event) {
  KeyStroke stroke;
  const int key = event.key();
  switch (key) {
    case Qt::Key_PageUp:
      stroke.virtualKey = VK_PRIOR;
      break;
    case Qt::Key_PageDown:
      stroke.virtualKey = VK_NEXT;
      break;
    case Qt::Key_Home:
      stroke.virtualKey = VK_HOME;
      break;
    case Qt::Key_End:
      stroke.virtualKey = VK_END;
      break;
    case Qt::Key_Left:
      stroke.virtualKey = VK_LEFT;
      break;
    case Qt::Key_Right:
      stroke.virtualKey = VK_RIGHT;
      break;
    case Qt::Key_Up:
      stroke.virtualKey = VK_UP;
      break;
    case Qt::Key_Down:
      stroke.virtualKey = VK_DOWN;
      break;
    case Qt::Key_Insert:
      stroke.virtualKey = VK_INSERT;
      break;
    case Qt::Key_Delete:
      stroke.virtualKey = VK_DELETE;
      break;
    case Qt::Key_Escape:
      stroke = {VK_ESCAPE, 27};
      return stroke;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      stroke = {VK_RETURN, 13};
      return stroke;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      stroke = {VK_TAB, 9};
      return stroke;
    case Qt::Key_Backspace:
      stroke = {VK_BACK, 8};
      return stroke;
    case Qt::Key_Space:
      stroke.virtualKey = VK_SPACE;
      break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      stroke.virtualKey = VK_OEM_PLUS;
      break;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
      stroke.virtualKey = VK_OEM_MINUS;
      break;
    default:
      if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
        stroke.virtualKey = static_cast<WPARAM>(VK_F1 + (key - Qt::Key_F1));
      } else if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
        stroke.virtualKey = static_cast<WPARAM>(key);  // Qt's codes are the upper-case ASCII
      }
      break;
  }
  const QString text = event.text();
  const Qt::KeyboardModifiers held = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier);
  if (held == Qt::ControlModifier && key >= Qt::Key_A && key <= Qt::Key_Z) {
    // Ctrl with a letter makes the letter's control character (Ctrl+G is 7).
    stroke.character = key - Qt::Key_A + 1;
    return stroke;
  }
  if (stroke.virtualKey == VK_SPACE) {
    stroke.character = ' ';
  } else if (text.size() >= 1 && !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    const char32_t c = text.toUcs4().value(0);
    if (c >= 0x20 && c != 0x7F) stroke.character = OemByteFor(c);
  }
  return stroke;
}

}  // namespace platform::qt
