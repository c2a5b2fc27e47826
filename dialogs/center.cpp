// CenterDialog: places every dialog of the viewer in the middle of the screen.
#include <cstdint>

#include "dialogs/dialogs.h"

void CenterDialog(HWND dialog) {
  RECT outer;
  GetWindowRect(dialog, &outer);
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  // Halved as 16-bit signed values, truncating toward zero: a dialog larger than the screen
  // gets a negative position. x then lands on a multiple of 8 after adding 4.
  int16_t x = static_cast<int16_t>(static_cast<int16_t>(GetSystemMetrics(SM_CXSCREEN) - width) / 2);
  x = static_cast<int16_t>((x + 4) & ~7);
  const int16_t y =
      static_cast<int16_t>(static_cast<int16_t>(GetSystemMetrics(SM_CYSCREEN) - height) / 2);
  MoveWindow(dialog, x, y, width, height, FALSE);
}
