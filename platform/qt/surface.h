// A window's (or dialog control's) drawing surface: an image that keeps its pixels between
// paints, held at an integral scale of the screen's device pixel ratio so that scrolling moves
// whole device pixels.
#pragma once

#include <QImage>
#include <functional>

#include "platform/core/backend.h"
#include "platform/qt/pixels.h"

namespace platform::qt {

class ImageSurface : public Surface {
 public:
  // transparent: a control's surface, drawn over the native control; a window's starts white.
  ImageSurface(HWND window, bool transparent, std::function<void(HWND)> changed,
               std::function<void(HWND)> gone);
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
  // Device pixels per logical pixel; the content is scaled to the new ratio.
  void SetScale(int scale);
  int Scale() const { return scale_; }
  // The pixels as drawn so far (fills not yet written are written first).
  const QImage& Image() {
    fills_.SettleAll(PixelTarget(image_));
    return image_;
  }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  QImage NewImage(int width, int height) const;
  void FillPixels(const RECT& rect, uint32_t pixel, const Region& clip);

  HWND window_;
  bool transparent_;
  std::function<void(HWND)> changed_, gone_;
  int width_ = 0, height_ = 0, scale_ = 1;
  QImage image_;
  PendingFills fills_;
};

QColor ToQColor(COLORREF color);

}  // namespace platform::qt
