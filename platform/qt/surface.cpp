// Drawing on a window's image.
#include "platform/qt/surface.h"

#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cstring>

#include "platform/qt/fonts.h"
#include "platform/qt/glyph_cache.h"
#include "platform/qt/pixels.h"
#include "platform/qt/text_codec.h"
#include "platform/qt/wide_glyphs.h"

namespace platform::qt {

// Draws fills, frames, text and scrolls into a QImage held in device pixels, while callers give
// logical ones. Solid fills are queued in fills_, and the queue is settled before painter text, a
// scroll or a copy to another size touches the image, so that the order of drawing is kept.
// Drawing reaches the image through Pixels(), which makes it on first use and sets drawn_; Resize
// and SetScale read that flag to choose between dropping the image and carrying its content over.
// The owner then hears through changed_ which logical rectangle to show again.
QColor ToQColor(COLORREF color) {
  return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

namespace {

QRect ToQRect(const RECT& r) {
  // Sides in the wrong order give size 0, not a negative one: left 10, right 4 becomes width 0,
  // which adds nothing to a region or a union.
  return QRect(r.left, r.top, std::max(0, r.right - r.left), std::max(0, r.bottom - r.top));
}

QRegion ToQRegion(const Region& clip) {
  QRegion region;
  for (const RECT& r : clip) region += ToQRect(r);
  return region;
}

}  // namespace

ImageSurface::ImageSurface(HWND window, bool transparent, Changed changed,
                           std::function<void(HWND)> gone)
    : window_(window),
      transparent_(transparent),
      changed_(std::move(changed)),
      gone_(std::move(gone)) {}

ImageSurface::~ImageSurface() {
  if (gone_) gone_(window_);
}

// At least one pixel each way: a QImage of size zero is null, and Pixels() would take it for one
// not made yet.
QImage ImageSurface::NewImage(int width, int height) const {
  // A window's pixels are opaque: showing them is a copy, not a blend.
  QImage image(std::max(1, DevicePixels(width, scale_)), std::max(1, DevicePixels(height, scale_)),
               transparent_ ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  // With the ratio set, QPainter takes logical coordinates: at scale 2 the point (10, 5) lands on
  // device pixel (20, 10).
  image.setDevicePixelRatio(scale_);
  image.fill(transparent_ ? Qt::transparent : Qt::white);
  return image;
}

QImage& ImageSurface::Pixels() {
  if (image_.isNull()) image_ = NewImage(width_, height_);
  // Set even when the caller means to read, as Image() does: from then on a resize carries the
  // pixels over.
  drawn_ = true;
  return image_;
}

void ImageSurface::Resize(int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (width == width_ && height == height_) return;
  if (!drawn_) {
    // Nothing drawn yet: the image is made at the size it has when first drawn on.
    image_ = QImage();
  } else {
    // The queued fills were placed for the old image, so they go into it before it is copied.
    fills_.SettleAll(PixelTarget(image_));
    QImage next = NewImage(width, height);
    {
      QPainter painter(&next);
      painter.setCompositionMode(QPainter::CompositionMode_Source);
      painter.drawImage(QPoint(0, 0), image_);
    }
    image_ = std::move(next);
  }
  width_ = width;
  height_ = height;
  // Sent after width_ and height_ are set, so that a callback asking for the size gets the new
  // one.
  if (changed_) changed_(window_, SurfaceChange{});
}

void ImageSurface::MakeTransparent() {
  if (transparent_) return;
  transparent_ = true;
  fills_.Forget();
  image_ = QImage();
  drawn_ = false;
}

void ImageSurface::SetScale(qreal scale) {
  scale = std::max<qreal>(1, scale);
  if (scale == scale_) return;
  scale_ = scale;
  if (!drawn_) {
    image_ = QImage();
    return;
  }
  // scale_ is new already, but image_ and the queued fills are still in the old device pixels, so
  // they are settled before scaling.
  fills_.SettleAll(PixelTarget(image_));
  QImage scaled = image_.scaled(std::max(1, DevicePixels(width_, scale_)),
                                std::max(1, DevicePixels(height_, scale_)));
  scaled.setDevicePixelRatio(scale_);
  image_ = std::move(scaled);
}

namespace {

// rect ∩ clip rectangle ∩ image, in device pixels.
PixelRect Clipped(const RECT& rect, const RECT& clip, qreal scale, const PixelTarget& target) {
  // Edges are scaled, not widths, so neighbours meet exactly: at scale 1.25 an edge at 5 becomes 6
  // both as one rectangle's right and as the next one's left. Rectangles that do not meet come out
  // with left >= right or top >= bottom.
  return PixelRect{
      DevicePixels(std::max({rect.left, clip.left, 0}), scale),
      DevicePixels(std::max({rect.top, clip.top, 0}), scale),
      std::min(DevicePixels(std::min(rect.right, clip.right), scale), target.width),
      std::min(DevicePixels(std::min(rect.bottom, clip.bottom), scale), target.height)};
}

}  // namespace

void ImageSurface::Drew(const QRect& rect, const Region& clip) {
  if (!changed_) return;
  QRect bounds;
  for (const RECT& c : clip) bounds |= ToQRect(c);
  const QRect changed = rect.intersected(bounds).intersected(QRect(0, 0, width_, height_));
  // An empty result is not sent, since a null rect would mean the whole surface. bounds is the box
  // around the clip, so the report may cover more than was drawn.
  if (!changed.isEmpty()) changed_(window_, SurfaceChange{changed});
}

void ImageSurface::FillPixels(const RECT& rect, uint32_t pixel, const Region& clip) {
  const PixelTarget target(Pixels());
  for (const RECT& c : clip) fills_.Add(target, Clipped(rect, c, scale_, target), pixel);
}

void ImageSurface::Fill(const RECT& rect, COLORREF color, const Region& clip) {
  FillPixels(rect, OpaquePixel(color), clip);
  Drew(ToQRect(rect), clip);
}

void ImageSurface::Frame(const RECT& rect, COLORREF pen, COLORREF fill, const Region& clip) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  // The outline's four sides, then the inside: each pixel is written once.
  const uint32_t outline = OpaquePixel(pen);
  // A rectangle two pixels wide or high has no inside: left 0, right 2 gives inner 1 to 1, and all
  // of it is outline.
  const RECT inner{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
  if (inner.right <= inner.left || inner.bottom <= inner.top) {
    FillPixels(rect, outline, clip);
  } else {
    FillPixels(RECT{rect.left, rect.top, rect.right, inner.top}, outline, clip);
    FillPixels(RECT{rect.left, inner.bottom, rect.right, rect.bottom}, outline, clip);
    FillPixels(RECT{rect.left, inner.top, inner.left, inner.bottom}, outline, clip);
    FillPixels(RECT{inner.right, inner.top, rect.right, inner.bottom}, outline, clip);
    FillPixels(inner, OpaquePixel(fill), clip);
  }
  Drew(ToQRect(rect), clip);
}

void ImageSurface::Text(int x, int y, const uint8_t* bytes, int count, FontKind font, COLORREF text,
                        COLORREF bk, bool opaque, const Region& clip) {
  if (count <= 0) return;
  if (font == FontKind::OemFixed) {
    // One glyph per cell from the glyph cache, so that columns line up whatever the font's own
    // advances are.
    GlyphCache& cache = GlyphCache::Oem(scale_);
    cache.DrawBytes(Pixels(), fills_, x, y, bytes, count, text, bk, opaque, clip);
    // A glyph's ink may reach up to a cell beyond its own on every side.
    const int w = cache.CellWidth(), h = cache.CellHeight();
    // With cells of 8 by 16, three bytes at (80, 32) report the box from (72, 24), 40 wide and 32
    // high.
    Drew(QRect(x - w, y - w, (count + 2) * w, h + 2 * w), clip);
    return;
  } else {
    // The painter writes straight into the image, so earlier fills must be in it first or they
    // would later cover the text. Pixels() also makes image_ before the painter opens on it.
    fills_.SettleAll(PixelTarget(Pixels()));
    QPainter painter(&image_);
    painter.setClipRegion(ToQRegion(clip));
    painter.setPen(ToQColor(text));
    const QFont qfont = DefaultFont();
    const QFontMetrics fm(qfont);
    const QString string = DesktopText(bytes, static_cast<size_t>(count));
    painter.setFont(qfont);
    if (opaque) {
      painter.fillRect(QRect(x, y, fm.horizontalAdvance(string), fm.ascent() + fm.descent()),
                       ToQColor(bk));
    }
    painter.drawText(QPoint(x, y + fm.ascent()), string);
    const QRect box = fm.boundingRect(string).translated(x, y + fm.ascent());
    // Ink may overhang the advance width, and the background may be larger than the ink, so the
    // union of both is reported.
    Drew(box.united(QRect(x, y, fm.horizontalAdvance(string), fm.ascent() + fm.descent())), clip);
  }
}

void ImageSurface::Characters(int x, int y, const char32_t* chars, const uint8_t* cells, int count,
                              FontKind font, COLORREF text, COLORREF bk, bool opaque,
                              const Region& clip) {
  if (count <= 0) return;
  if (font != FontKind::OemFixed) {
    // Proportional text has no cells: the characters as one string.
    const QString string = CharactersText(chars, count);
    // The characters go round through UTF-8, which DesktopText in Text decodes again. bytes must
    // live until that call returns.
    const QByteArray bytes = string.toUtf8();
    Text(x, y, reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<int>(bytes.size()),
         font, text, bk, opaque, clip);
    return;
  }
  GlyphCache& cache = GlyphCache::Oem(scale_);
  cache.DrawCharacters(Pixels(), fills_, x, y, chars, cells, count, text, bk, opaque, clip);
  int span = 0;
  // Cells are summed because a character may take none or two: 1, 2 and 0 make a span of 3, as
  // does three times 1.
  for (int i = 0; i < count; ++i) span += cells[i];
  const int w = cache.CellWidth(), h = cache.CellHeight();
  Drew(QRect(x - w, y - w, (span + 2) * w, h + 2 * w), clip);
}

void ImageSurface::Scroll(int dx, int dy, const RECT& area) {
  // The pixels of area that stay inside it after the move, moved row by row in device pixels.
  const PixelTarget target(Pixels());
  const qreal s = scale_;
  const int left = DevicePixels(std::max(area.left, 0), s);
  const int top = DevicePixels(std::max(area.top, 0), s);
  const int right = std::min(DevicePixels(area.right, s), target.width);
  const int bottom = std::min(DevicePixels(area.bottom, s), target.height);
  const int mx = DevicePixels(dx, s), my = DevicePixels(dy, s);
  if (left >= right || top >= bottom || (dx == 0 && dy == 0)) return;
  const QRect logical = ToQRect(area).intersected(QRect(0, 0, width_, height_));
  // Fills queued over the area must move with it; written later, they would land at their old
  // place on top of the moved pixels.
  fills_.Settle(target, PixelRect{left, top, right, bottom});
  // A source pixel counts if its target is inside too: for 0 to 100, mx = 10 moves 0 to 90 and mx
  // = -10 moves 10 to 100.
  const int fromLeft = std::max(left, left - mx), fromRight = std::min(right, right - mx);
  const int fromTop = std::max(top, top - my), fromBottom = std::min(bottom, bottom - my);
  if (fromLeft < fromRight && fromTop < fromBottom) {
    const size_t bytes = static_cast<size_t>(fromRight - fromLeft) * sizeof(uint32_t);
    auto move = [&](int y) {
      // memmove, because in a sideways scroll source and target overlap within one row.
      std::memmove(target.Row(y + my) + fromLeft + mx, target.Row(y) + fromLeft, bytes);
    };
    // Moving down starts at the bottom row, so that a row is read before another is written over
    // it; moving up starts at the top.
    if (my > 0) {
      for (int y = fromBottom - 1; y >= fromTop; --y) move(y);
    } else {
      for (int y = fromTop; y < fromBottom; ++y) move(y);
    }
    if (changed_) changed_(window_, SurfaceChange{logical, true, dx, dy});
  } else if (changed_) {
    // Nothing of the area stays inside it: every pixel of it is to be drawn again.
    changed_(window_, SurfaceChange{logical});
  }
}

}  // namespace platform::qt
