// Drawing on a window's image.
#include "platform/qt/surface.h"

#include <QPainter>
#include <QRegion>

#include "platform/qt/fonts.h"
#include "platform/qt/text_codec.h"
#include "platform/qt/wide_glyphs.h"

namespace platform::qt {

QColor ToQColor(COLORREF color) {
  return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

namespace {

QRect ToQRect(const RECT& r) {
  return QRect(r.left, r.top, std::max(0, r.right - r.left), std::max(0, r.bottom - r.top));
}

QRegion ToQRegion(const Region& clip) {
  QRegion region;
  for (const RECT& r : clip) region += ToQRect(r);
  return region;
}

}  // namespace

ImageSurface::ImageSurface(HWND window, bool transparent, std::function<void(HWND)> changed,
                           std::function<void(HWND)> gone)
    : window_(window),
      transparent_(transparent),
      changed_(std::move(changed)),
      gone_(std::move(gone)),
      image_(NewImage(0, 0)) {}

ImageSurface::~ImageSurface() {
  if (gone_) gone_(window_);
}

QImage ImageSurface::NewImage(int width, int height) const {
  QImage image(std::max(1, width * scale_), std::max(1, height * scale_),
               QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale_);
  image.fill(transparent_ ? Qt::transparent : Qt::white);
  return image;
}

void ImageSurface::Resize(int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (width == width_ && height == height_) return;
  QImage next = NewImage(width, height);
  {
    QPainter painter(&next);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), image_);
  }
  image_ = std::move(next);
  width_ = width;
  height_ = height;
  if (changed_) changed_(window_);
}

void ImageSurface::MakeTransparent() {
  if (transparent_) return;
  transparent_ = true;
  image_.fill(Qt::transparent);
}

void ImageSurface::SetScale(int scale) {
  scale = std::max(1, scale);
  if (scale == scale_) return;
  QImage scaled = image_.scaled(std::max(1, width_ * scale), std::max(1, height_ * scale));
  scale_ = scale;
  scaled.setDevicePixelRatio(scale_);
  image_ = std::move(scaled);
}

void ImageSurface::Fill(const RECT& rect, COLORREF color, const Region& clip) {
  QPainter painter(&image_);
  painter.setClipRegion(ToQRegion(clip));
  painter.fillRect(ToQRect(rect), ToQColor(color));
  if (changed_) changed_(window_);
}

void ImageSurface::Frame(const RECT& rect, COLORREF pen, COLORREF fill, const Region& clip) {
  const QRect r = ToQRect(rect);
  if (r.isEmpty()) return;
  QPainter painter(&image_);
  painter.setClipRegion(ToQRegion(clip));
  painter.fillRect(r, ToQColor(pen));
  painter.fillRect(r.adjusted(1, 1, -1, -1), ToQColor(fill));
  if (changed_) changed_(window_);
}

void ImageSurface::Text(int x, int y, const uint8_t* bytes, int count, FontKind font, COLORREF text,
                        COLORREF bk, bool opaque, const Region& clip) {
  if (count <= 0) return;
  QPainter painter(&image_);
  painter.setClipRegion(ToQRegion(clip));
  painter.setPen(ToQColor(text));
  if (font == FontKind::OemFixed) {
    // One glyph per cell, so that columns line up whatever the font's own advances are.
    const QFont qfont = OemFont();
    const TEXTMETRIC& tm = OemMetrics();
    painter.setFont(qfont);
    if (opaque) painter.fillRect(QRect(x, y, tm.tmAveCharWidth * count, tm.tmHeight), ToQColor(bk));
    const QString glyphs = OemGlyphs(bytes, count);
    for (int i = 0; i < count; ++i) {
      if (glyphs[i] == QLatin1Char(' ')) continue;
      painter.drawText(QPoint(x + i * tm.tmAveCharWidth, y + tm.tmAscent), QString(glyphs[i]));
    }
  } else {
    const QFont qfont = DefaultFont();
    const QFontMetrics fm(qfont);
    const QString string = DesktopText(bytes, static_cast<size_t>(count));
    painter.setFont(qfont);
    if (opaque) {
      painter.fillRect(QRect(x, y, fm.horizontalAdvance(string), fm.ascent() + fm.descent()),
                       ToQColor(bk));
    }
    painter.drawText(QPoint(x, y + fm.ascent()), string);
  }
  if (changed_) changed_(window_);
}

void ImageSurface::Characters(int x, int y, const char32_t* chars, const uint8_t* cells, int count,
                              FontKind font, COLORREF text, COLORREF bk, bool opaque,
                              const Region& clip) {
  if (count <= 0) return;
  if (font != FontKind::OemFixed) {
    // Proportional text has no cells: the characters as one string.
    const QString string = CharactersText(chars, count);
    const QByteArray bytes = string.toUtf8();
    Text(x, y, reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<int>(bytes.size()),
         font, text, bk, opaque, clip);
    return;
  }
  QPainter painter(&image_);
  painter.setClipRegion(ToQRegion(clip));
  DrawCharacters(painter, x, y, chars, cells, count, OemMetrics(), ToQColor(text), ToQColor(bk),
                 opaque);
  if (changed_) changed_(window_);
}

void ImageSurface::Scroll(int dx, int dy, const RECT& area) {
  const QRect r = ToQRect(area).intersected(QRect(0, 0, width_, height_));
  if (r.isEmpty() || (dx == 0 && dy == 0)) return;
  const QImage part = image_.copy(QRect(r.topLeft() * scale_, r.size() * scale_));
  QPainter painter(&image_);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.setClipRect(r);
  painter.drawImage(QPoint(r.left() + dx, r.top() + dy), part);
  if (changed_) changed_(window_);
}

}  // namespace platform::qt
