// Direct access to a surface image's 32-bit pixels, for the drawing that needs no painter:
// solid fills, glyph spans and moving pixels.
#pragma once

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/api.h"

namespace platform::qt {

// A logical coordinate in device pixels at scale: every edge is rounded the same way, so that
// rectangles that meet in logical pixels meet in device pixels too.
inline int DevicePixels(int logical, qreal scale) {
  return static_cast<int>(std::lround(logical * scale));
}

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

// Device pixels [left, right) × [top, bottom).
struct PixelRect {
  int left, top, right, bottom;
  bool Empty() const { return left >= right || top >= bottom; }
  bool Meets(const PixelRect& r) const {
    return left < r.right && r.left < right && top < r.bottom && r.top < bottom;
  }
  PixelRect Intersected(const PixelRect& r) const {
    return PixelRect{std::max(left, r.left), std::max(top, r.top), std::min(right, r.right),
                     std::min(bottom, r.bottom)};
  }
};

// Solid fills not yet written to the image. A paint usually fills the whole client area (the
// erase, a rectangle, its inside) and then draws text over most of it: a fill's pixels are
// written only where nothing opaque has been drawn over them by the time they are needed, so
// the image ends as if every fill had been written at once.
class PendingFills {
 public:
  // rect (inside target) will be filled with pixel.
  void Add(const PixelTarget& target, const PixelRect& rect, uint32_t pixel) {
    if (rect.Empty()) return;
    Cover(rect);
    // Many small pieces cost more to keep than to write.
    if (pending_.size() >= kMostPieces) SettleAll(target);
    pending_.push_back(Piece{rect, pixel});
  }
  // Every pixel of rect is about to be drawn opaquely: fills there no longer show.
  void Cover(const PixelRect& rect) {
    if (rect.Empty()) return;
    for (size_t i = 0; i < pending_.size();) {
      const Piece p = pending_[i];
      if (!p.rect.Meets(rect)) {
        ++i;
        continue;
      }
      pending_[i] = pending_.back();
      pending_.pop_back();
      // What lies outside rect: above and below it, then left and right of it between.
      const int top = std::max(p.rect.top, rect.top), bottom = std::min(p.rect.bottom, rect.bottom);
      Keep(PixelRect{p.rect.left, p.rect.top, p.rect.right, top}, p.pixel);
      Keep(PixelRect{p.rect.left, bottom, p.rect.right, p.rect.bottom}, p.pixel);
      Keep(PixelRect{p.rect.left, top, std::min(p.rect.right, rect.left), bottom}, p.pixel);
      Keep(PixelRect{std::max(p.rect.left, rect.right), top, p.rect.right, bottom}, p.pixel);
    }
  }
  // Pixels of rect are about to be read or drawn onto: the fills there are written first.
  void Settle(const PixelTarget& target, const PixelRect& rect) {
    bool any = false;
    for (const Piece& p : pending_) {
      const PixelRect d = p.rect.Intersected(rect);
      if (d.Empty()) continue;
      target.Fill(d.left, d.right, d.top, d.bottom, p.pixel);
      any = true;
    }
    if (any) Cover(rect);
  }
  void SettleAll(const PixelTarget& target) {
    for (const Piece& p : pending_) {
      target.Fill(p.rect.left, p.rect.right, p.rect.top, p.rect.bottom, p.pixel);
    }
    pending_.clear();
  }
  // The image they were meant for is gone.
  void Forget() { pending_.clear(); }
  bool Empty() const { return pending_.empty(); }

 private:
  static constexpr size_t kMostPieces = 512;
  struct Piece {
    PixelRect rect;
    uint32_t pixel;
  };
  void Keep(const PixelRect& rect, uint32_t pixel) {
    if (!rect.Empty()) pending_.push_back(Piece{rect, pixel});
  }
  std::vector<Piece> pending_;
};

}  // namespace platform::qt
