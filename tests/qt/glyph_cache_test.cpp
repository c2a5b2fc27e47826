// The glyph cache draws what QPainter::drawText draws, glyph for glyph and pixel for pixel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>

#include "platform/qt/cp437_table.h"
#include "platform/qt/fonts.h"
#include "platform/qt/surface.h"
#include "tests/qt/desktop_support.h"

namespace platform::qt {
namespace {

class GlyphCacheTest : public QtTest {
 protected:
  // Every byte at (x0 + column cells, y0 + row cells), 16 to a row with a free cell between,
  // drawn as the desktop did before the cache: a fill of each cell, then drawText of the one
  // character, through clip.
  static QImage Reference(int width, int height, int scale, COLORREF text, COLORREF bk, bool opaque,
                          const QRect& clip) {
    QImage image(width * scale, height * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setClipRect(clip);
    painter.setFont(OemFont());
    painter.setPen(ToQColor(text));
    const TEXTMETRIC& tm = OemMetrics();
    for (int b = 0; b < 256; ++b) {
      const QPoint cell = Cell(b);
      if (opaque) {
        painter.fillRect(QRect(cell.x(), cell.y(), tm.tmAveCharWidth, tm.tmHeight), ToQColor(bk));
      }
      painter.drawText(QPoint(cell.x(), cell.y() + tm.tmAscent), QString(QChar(kCp437[b])));
    }
    return image;
  }

  static QPoint Cell(int b) {
    const TEXTMETRIC& tm = OemMetrics();
    return QPoint(3 + (b % 16) * 2 * tm.tmAveCharWidth, 5 + (b / 16) * 2 * tm.tmHeight);
  }

  // The same through the surface: one run of each row's sixteen bytes with blanks between
  // them would paint the blanks too, so each byte is its own run.
  static QImage Cached(int width, int height, int scale, COLORREF text, COLORREF bk, bool opaque,
                       const QRect& clip) {
    ImageSurface surface(nullptr, false, {}, {});
    surface.SetScale(scale);
    surface.Resize(width, height);
    const Region region{RECT{clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1}};
    for (int b = 0; b < 256; ++b) {
      const uint8_t byte = static_cast<uint8_t>(b);
      const QPoint cell = Cell(b);
      surface.Text(cell.x(), cell.y(), &byte, 1, FontKind::OemFixed, text, bk, opaque, region);
    }
    return surface.Image().convertToFormat(QImage::Format_RGB32);
  }
};

TEST_F(GlyphCacheTest, EveryCodePageGlyphMatchesDrawTextInBothColours) {
  const TEXTMETRIC& tm = OemMetrics();
  const int width = 40 * tm.tmAveCharWidth, height = 36 * tm.tmHeight;
  struct Case {
    const char* name;
    COLORREF text, bk;
    bool opaque;
    int scale;
    QRect clip;
  } cases[] = {
      {"normal colours", RGB(0, 0, 0), RGB(255, 255, 255), true, 1, QRect(0, 0, width, height)},
      {"highlight colours", RGB(255, 255, 255), RGB(0, 0, 0), true, 1, QRect(0, 0, width, height)},
      {"coloured", RGB(0, 0, 128), RGB(255, 255, 160), true, 1, QRect(0, 0, width, height)},
      {"transparent", RGB(0, 0, 128), RGB(255, 255, 160), false, 1, QRect(0, 0, width, height)},
      // A clip that cuts through glyphs on every side.
      {"clipped through cells", RGB(0, 0, 0), RGB(255, 255, 0), true, 1,
       QRect(tm.tmAveCharWidth * 5 + 3, tm.tmHeight * 3 + 4, tm.tmAveCharWidth * 17,
             tm.tmHeight * 21)},
      {"twice the pixels", RGB(255, 255, 255), RGB(0, 0, 0), true, 2, QRect(0, 0, width, height)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage expected = Reference(width, height, c.scale, c.text, c.bk, c.opaque, c.clip);
    const QImage actual = Cached(width, height, c.scale, c.text, c.bk, c.opaque, c.clip);
    ASSERT_EQ(actual.size(), expected.size());
    int differing = 0;
    for (int y = 0; y < expected.height(); ++y) {
      for (int x = 0; x < expected.width(); ++x) {
        if (expected.pixel(x, y) != actual.pixel(x, y)) ++differing;
      }
    }
    EXPECT_EQ(differing, 0);
    // The glyphs drew something: text colour appears.
    int ink = 0;
    for (int y = 0; y < actual.height(); ++y) {
      for (int x = 0; x < actual.width(); ++x) {
        if (actual.pixel(x, y) == ToQColor(c.text).rgb()) ++ink;
      }
    }
    EXPECT_GT(ink, 1000);
  }
}

TEST_F(GlyphCacheTest, ALongRunDrawsOnlyInsideTheClipAndTheSurface) {
  // A 3200-byte run from left of the surface: cells before the clip and past the surface's
  // right edge leave no pixel, and the cells inside show the bytes where drawText would.
  const TEXTMETRIC& tm = OemMetrics();
  const int width = 20 * tm.tmAveCharWidth, height = 3 * tm.tmHeight;
  std::string bytes(3200, 'x');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('A' + i % 26);
  ImageSurface surface(nullptr, false, {}, {});
  surface.Resize(width, height);
  const int x = -7 * tm.tmAveCharWidth;
  const QRect clip(2 * tm.tmAveCharWidth, 0, 12 * tm.tmAveCharWidth, height);
  surface.Text(x, tm.tmHeight, reinterpret_cast<const uint8_t*>(bytes.data()),
               static_cast<int>(bytes.size()), FontKind::OemFixed, RGB(0, 0, 0), RGB(255, 255, 0),
               true, {RECT{clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1}});
  QImage expected(width, height, QImage::Format_RGB32);
  expected.fill(Qt::white);
  {
    QPainter painter(&expected);
    painter.setClipRect(clip);
    painter.setFont(OemFont());
    painter.fillRect(QRect(x, tm.tmHeight, 3200 * tm.tmAveCharWidth, tm.tmHeight), Qt::yellow);
    for (int i = 0; i < 40; ++i) {
      painter.drawText(QPoint(x + i * tm.tmAveCharWidth, tm.tmHeight + tm.tmAscent),
                       QString(QLatin1Char(bytes[static_cast<size_t>(i)])));
    }
  }
  EXPECT_EQ(surface.Image().convertToFormat(QImage::Format_RGB32), expected);
}

}  // namespace
}  // namespace platform::qt
