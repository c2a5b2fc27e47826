// Rendering glyphs once and composing runs of them.
#include "platform/qt/glyph_cache.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <map>
#include <memory>

#include "platform/qt/cp437_table.h"
#include "platform/qt/fonts.h"
#include "platform/qt/pixels.h"

namespace platform::qt {

namespace {

int FloorDiv(int a, int b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

int CeilDiv(int a, int b) {
  return -FloorDiv(-a, b);
}

}  // namespace

GlyphCache::GlyphCache(const QFont& font, int cellWidth, int cellHeight, int ascent, int scale)
    : font_(font),
      cellWidth_(std::max(1, cellWidth)),
      cellHeight_(std::max(1, cellHeight)),
      ascent_(ascent),
      scale_(std::max(1, scale)) {
  // A glyph's ink is kept up to one cell beyond its own on every side.
  inkLeft_ = inkRight_ = cellWidth_ * scale_;
}

GlyphCache& GlyphCache::Oem(int scale) {
  static std::map<int, std::unique_ptr<GlyphCache>> caches;
  std::unique_ptr<GlyphCache>& cache = caches[scale];
  if (!cache) {
    const TEXTMETRIC& tm = OemMetrics();
    cache =
        std::make_unique<GlyphCache>(OemFont(), tm.tmAveCharWidth, tm.tmHeight, tm.tmAscent, scale);
  }
  return *cache;
}

GlyphCache::Glyph GlyphCache::Render(char32_t c) {
  // Drawn as QPainter draws it alone in its cell, on a margin of one cell all round.
  const int margin = cellWidth_;
  const int width = (cellWidth_ + 2 * margin) * scale_;
  const int height = (cellHeight_ + 2 * margin) * scale_;
  QImage image(width, height, QImage::Format_RGB32);
  image.setDevicePixelRatio(scale_);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setFont(font_);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(margin, margin + ascent_), QString::fromUcs4(&c, 1));
  }
  Glyph glyph;
  glyph.first = static_cast<uint32_t>(spans_.size());
  const int origin = margin * scale_;
  for (int row = 0; row < height; ++row) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(row));
    int col = 0;
    while (col < width) {
      if ((line[col] & 0xFFFFFFu) == 0xFFFFFFu) {
        ++col;
        continue;
      }
      const int start = col;
      while (col < width && (line[col] & 0xFFFFFFu) != 0xFFFFFFu) ++col;
      spans_.push_back(Span{static_cast<int16_t>(row - origin),
                            static_cast<int16_t>(start - origin),
                            static_cast<int16_t>(col - start)});
    }
  }
  glyph.count = static_cast<uint32_t>(spans_.size()) - glyph.first;
  return glyph;
}

const GlyphCache::Glyph& GlyphCache::Get(char32_t c) {
  const auto it = glyphs_.find(c);
  if (it != glyphs_.end()) return it->second;
  return glyphs_.emplace(c, Render(c)).first->second;
}

const GlyphCache::Glyph& GlyphCache::ForByte(uint8_t b) {
  const Glyph* glyph = bytes_[b];
  if (glyph == nullptr) {
    glyph = &Get(kCp437[b]);
    bytes_[b] = glyph;
  }
  return *glyph;
}

void GlyphCache::DrawBytes(QImage& image, int x, int y, const uint8_t* bytes, int count,
                           COLORREF text, COLORREF bk, bool opaque, const Region& clip) {
  if (count <= 0) return;
  const int s = scale_;
  const uint32_t fg = OpaquePixel(text), bg = OpaquePixel(bk);
  PixelTarget target(image);
  const int cellDevice = cellWidth_ * s;
  const int runLeft = x * s, runTop = y * s;
  for (const RECT& r : clip) {
    // The clip rectangle in device pixels, inside the image.
    const int cl = std::max(r.left * s, 0), cr = std::min(r.right * s, target.width);
    const int ct = std::max(r.top * s, 0), cb = std::min(r.bottom * s, target.height);
    if (cl >= cr || ct >= cb) continue;
    // Rows the run's ink can reach.
    if (runTop + (cellHeight_ + cellWidth_) * s <= ct || runTop - cellWidth_ * s >= cb) continue;
    if (opaque) {
      const int64_t right = static_cast<int64_t>(x) + static_cast<int64_t>(count) * cellWidth_;
      target.Fill(std::max(cl, runLeft), static_cast<int>(std::min<int64_t>(cr, right * s)),
                  std::max(ct, runTop), std::min(cb, runTop + cellHeight_ * s), bg);
    }
    // Only the cells whose ink can meet the clip.
    const int first = std::max(0, FloorDiv(cl - runLeft - cellDevice - inkRight_, cellDevice) + 1);
    const int last = std::min(count, CeilDiv(cr - runLeft + inkLeft_, cellDevice));
    for (int i = first; i < last; ++i) {
      const Glyph& glyph = ForByte(bytes[i]);
      const int cellLeft = runLeft + i * cellDevice;
      const Span* span = spans_.data() + glyph.first;
      for (uint32_t k = 0; k < glyph.count; ++k, ++span) {
        const int py = runTop + span->dy;
        if (py < ct || py >= cb) continue;
        const int px0 = std::max(cl, cellLeft + span->dx);
        const int px1 = std::min(cr, cellLeft + span->dx + span->length);
        if (px0 < px1) std::fill(target.Row(py) + px0, target.Row(py) + px1, fg);
      }
    }
  }
}

}  // namespace platform::qt
