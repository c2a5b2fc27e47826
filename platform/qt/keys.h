// Qt keys to the system's virtual-key codes and characters.
#pragma once

#include "platform/api.h"

class QKeyEvent;

namespace platform::qt {

struct KeyStroke {
  WPARAM virtualKey = 0;  // 0: the key has no code here
  int character = -1;     // the character the key makes, or -1
};
KeyStroke TranslateKey(const QKeyEvent& event);

}  // namespace platform::qt
