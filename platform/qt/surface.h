// A window's (or dialog control's) drawing surface: an image that keeps its pixels between
// paints, held at an integral scale of the screen's device pixel ratio so that scrolling moves
// whole device pixels.
#pragma once

#include <QImage>
#include <QRect>
#include <functional>

#include "platform/core/backend.h"
#include "platform/qt/pixels.h"

namespace platform::qt {

// What a drawing call changed, in logical pixels: the pixels of rect were drawn, or (scroll)
// the pixels of rect moved by (dx, dy). A null rect stands for the whole surface.
struct SurfaceChange {
  QRect rect;
  bool scroll = false;
  int dx = 0, dy = 0;
};

class ImageSurface : public Surface {
 public:
  using Changed = std::function<void(HWND, const SurfaceChange&)>;
  // transparent: a control's surface, drawn over the native control; a window's starts white.
  ImageSurface(HWND window, bool transparent, Changed changed, std::function<void(HWND)> gone);
  ~ImageSurface() override;

  void Resize(int width, int height) override;
  void Fill(const RECT& rect, COLORREF color, const Region& clip) override;
  void Text(int x, int y, const uint8_t* bytes, int count, FontKind font, COLORREF text,
            COLORREF bk, bool opaque, const Region& clip) override;
  void Characters(int x, int y, const char32_t* chars, const uint8_t* cells, int count,
                  FontKind font, COLORREF text, COLORREF bk, bool opaque,
                  const Region& clip) override;
  void Frame(const RECT& rect, COLORREF pen, COLORREF fill, const Region& clip) override;
  void Scroll(int dx, int dy, const RECT& area) override;

  // A control's surface: nothing drawn yet shows the native control beneath.
  void MakeTransparent();
  // Device pixels per logical pixel (the screen's device pixel ratio, fractional too): the
  // image holds round(width * scale) by round(height * scale) pixels and the glyphs are drawn
  // at that scale. The content is scaled to the new ratio.
  void SetScale(qreal scale);
  qreal Scale() const { return scale_; }
  // The pixels as drawn so far (fills not yet written are written first).
  const QImage& Image() {
    fills_.SettleAll(PixelTarget(Pixels()));
    return image_;
  }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  QImage NewImage(int width, int height) const;
  // The image, made at the present size if it is not made yet.
  QImage& Pixels();
  void FillPixels(const RECT& rect, uint32_t pixel, const Region& clip);
  // Tells the owner that the pixels of rect ∩ clip changed.
  void Drew(const QRect& rect, const Region& clip);

  HWND window_;
  bool transparent_;
  Changed changed_;
  std::function<void(HWND)> gone_;
  int width_ = 0, height_ = 0;
  qreal scale_ = 1;
  // Made when first drawn on or shown: the sizes a window passes through on its way to the
  // screen, before anything is drawn, cost nothing.
  QImage image_;
  bool drawn_ = false;  // something was drawn on image_ since it was made
  PendingFills fills_;
};

QColor ToQColor(COLORREF color);

}  // namespace platform::qt
