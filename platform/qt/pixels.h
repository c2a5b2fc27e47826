// Direct access to a surface image's 32-bit pixels, for the drawing that needs no painter:
// solid fills, glyph spans and moving pixels.
#pragma once

#include <QImage>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>

#include "platform/api.h"

namespace platform::qt {

// The 32-bit pixel of an opaque colour (0x00BBGGRR in, 0xAARRGGBB out).
inline uint32_t OpaquePixel(COLORREF color) {
  return 0xFF000000u | (static_cast<uint32_t>(GetRValue(color)) << 16) |
         (static_cast<uint32_t>(GetGValue(color)) << 8) | GetBValue(color);
}

struct PixelTarget {
  explicit PixelTarget(QImage& image)
      : bits(image.bits()),
        stride(image.bytesPerLine()),
        width(image.width()),
        height(image.height()) {}
  uint32_t* Row(int y) const { return reinterpret_cast<uint32_t*>(bits + y * stride); }
  // Device pixels [x0, x1) × [y0, y1), already inside the image.
  void Fill(int x0, int x1, int y0, int y1, uint32_t pixel) const {
    if (x0 >= x1) return;
    for (int y = y0; y < y1; ++y) FillRow(Row(y) + x0, x1 - x0, pixel);
  }
  // The C library's wide fill is the vectorised fill of 32-bit values.
  static void FillRow(uint32_t* row, int count, uint32_t pixel) {
    static_assert(sizeof(wchar_t) == sizeof(uint32_t));
    std::wmemset(reinterpret_cast<wchar_t*>(row), static_cast<wchar_t>(pixel),
                 static_cast<size_t>(count));
  }
  // Copies count pixels, four at a time where it can.
  static void CopyRow(uint32_t* to, const uint32_t* from, int count) {
    int i = 0;
    for (; i + 4 <= count; i += 4) std::memcpy(to + i, from + i, 4 * sizeof(uint32_t));
    for (; i < count; ++i) to[i] = from[i];
  }
  uchar* bits;
  qsizetype stride;
  int width, height;
};

}  // namespace platform::qt
