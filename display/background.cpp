/*
 * Installs the new class brush before deleting the one it replaces, so the class never refers to a
 * deleted brush; if creation fails, the old one stays.
 */
#include "display/background.h"

#include <cstdint>

void ApplyBackgroundBrush(HWND window, HDC dc, COLORREF background) {
  if (window == nullptr) return;
  RECT client;
  GetClientRect(window, &client);
  HBRUSH brush = CreateSolidBrush(GetNearestColor(dc, background));
  if (brush != nullptr) {
    const uintptr_t old =
        SetClassWord(window, GCW_HBRBACKGROUND, reinterpret_cast<uintptr_t>(brush));
    if (old != 0) DeleteObject(reinterpret_cast<HGDIOBJ>(old));
  }
  SetBrushOrg(dc, 0, 0);
  InvalidateRect(window, &client, TRUE);
}
