// Direct access to a surface image's 32-bit pixels, for the drawing that needs no painter:
// solid fills, glyph spans and moving pixels.
#pragma once

#include <QImage>
#include <algorithm>
#include <cstdint>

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
    for (int y = y0; y < y1; ++y) std::fill(Row(y) + x0, Row(y) + x1, pixel);
  }
  uchar* bits;
  qsizetype stride;
  int width, height;
};

}  // namespace platform::qt
