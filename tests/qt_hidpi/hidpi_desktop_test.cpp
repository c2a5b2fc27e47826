// A screen of device pixel ratio 1.5: the client's image is made at the device's pixels, the
// glyphs are rendered at that ratio, and the window shows the image's pixels one for one (a
// scaled copy would blend the text's two colours into others).
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/qt/fonts.h"
#include "platform/qt/frame_window.h"
#include "platform/qt/glyph_cache.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/surface.h"
#include "shell/viewer.h"
#include "tests/qt/desktop_support.h"

namespace platform::qt {
namespace {

constexpr qreal kRatio = 1.5;
// Before the test program's application is made.
const bool kScaled = qputenv("QT_SCALE_FACTOR", "1.5");

namespace fs = std::filesystem;

// The rows of ink of an image drawn black on white: [top, bottom).
std::pair<int, int> InkRows(const QImage& image) {
  int top = image.height(), bottom = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if ((image.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu) {
        top = std::min(top, y);
        bottom = std::max(bottom, y + 1);
      }
    }
  }
  return {top, bottom};
}

// Bytes drawn by the OEM font's cache at scale, black on white, in an image of that ratio.
QImage Cached(qreal scale, const std::string& text) {
  GlyphCache& cache = GlyphCache::Oem(scale);
  const int width = static_cast<int>(text.size()) * cache.DeviceCellWidth();
  QImage image(width, cache.DeviceCellHeight(), QImage::Format_RGB32);
  image.setDevicePixelRatio(scale);
  image.fill(Qt::white);
  PendingFills fills;
  const int cells = static_cast<int>(text.size());
  cache.DrawBytes(image, fills, 0, 0, reinterpret_cast<const uint8_t*>(text.data()), cells,
                  RGB(0, 0, 0), RGB(255, 255, 255), true,
                  {RECT{0, 0, cells * cache.CellWidth(), cache.CellHeight()}});
  fills.SettleAll(PixelTarget(image));
  return image;
}

class HiDpiDesktop : public DesktopProgramTest {};

TEST_F(HiDpiDesktop, TheCellsLieOnTheDevicesPixelGrid) {
  ASSERT_TRUE(kScaled);
  ASSERT_DOUBLE_EQ(qApp->devicePixelRatio(), kRatio);
  const TEXTMETRIC& tm = OemMetrics();
  EXPECT_DOUBLE_EQ(std::fmod(tm.tmAveCharWidth * kRatio, 1.0), 0.0) << tm.tmAveCharWidth;
  EXPECT_DOUBLE_EQ(std::fmod(tm.tmHeight * kRatio, 1.0), 0.0) << tm.tmHeight;
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  GlyphCache& cache = GlyphCache::Oem(kRatio);
  EXPECT_EQ(cache.DeviceCellWidth(), std::lround(tm.tmAveCharWidth * kRatio));
  EXPECT_EQ(cache.DeviceCellHeight(), std::lround(tm.tmHeight * kRatio));
}

TEST_F(HiDpiDesktop, GlyphsAreRenderedAtTheRatioInTwoColours) {
  const std::string text = "W|g_E";
  const QImage at1 = Cached(1.0, text), atRatio = Cached(kRatio, text);
  // Ink as tall as the font drawn at 1.5 times its size: neither the ratio rounded to 1 or 2
  // nor the glyphs of another ratio scaled.
  const auto [top1, bottom1] = InkRows(at1);
  const auto [top, bottom] = InkRows(atRatio);
  ASSERT_LT(top1, bottom1);
  const double grown = static_cast<double>(bottom - top) / (bottom1 - top1);
  EXPECT_GT(grown, 1.3) << bottom - top << " device rows against " << bottom1 - top1;
  EXPECT_LT(grown, 1.7) << bottom - top << " device rows against " << bottom1 - top1;
  // The same as Qt draws the characters at the device's pixels, cell by cell.
  QImage direct(atRatio.size(), QImage::Format_RGB32);
  direct.setDevicePixelRatio(kRatio);
  direct.fill(Qt::white);
  {
    QPainter painter(&direct);
    painter.setFont(OemFont());
    painter.setPen(Qt::black);
    const TEXTMETRIC& tm = OemMetrics();
    for (size_t i = 0; i < text.size(); ++i) {
      painter.drawText(QPoint(static_cast<int>(i) * tm.tmAveCharWidth, tm.tmAscent),
                       QString(QChar(text[i])));
    }
  }
  EXPECT_EQ(atRatio.convertToFormat(QImage::Format_RGB32), direct);
}

TEST_F(HiDpiDesktop, TheWindowShowsTheImagesDevicePixelsUnscaled) {
  const fs::path path = dir_ / "text.txt";
  {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < 60; ++i) out << "Line " << i << ": the quick brown fox | {}[] WMgjq_\n";
  }
  Run(path.string(), {[&] {
        ClientView* client = Frame()->Client();
        ASSERT_DOUBLE_EQ(client->devicePixelRatioF(), kRatio);
        ImageSurface* surface = Desktop()->SurfaceOf(MainWindow());
        ASSERT_NE(surface, nullptr);
        EXPECT_DOUBLE_EQ(surface->Scale(), kRatio);
        const QImage image = surface->Image().convertToFormat(QImage::Format_RGB32);
        EXPECT_DOUBLE_EQ(surface->Image().devicePixelRatio(), kRatio);
        EXPECT_EQ(image.width(), std::lround(surface->Width() * kRatio));
        EXPECT_EQ(image.height(), std::lround(surface->Height() * kRatio));
        // What the client paints at the screen's ratio (as into the backing store) is the
        // image's pixels.
        const QImage shown = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.width(), std::lround(client->width() * kRatio));
        ASSERT_EQ(shown.height(), std::lround(client->height() * kRatio));
        const QImage drawn = image.copy(0, 0, shown.width(), shown.height());
        int differ = 0;
        for (int y = 0; y < shown.height(); ++y) {
          for (int x = 0; x < shown.width(); ++x) differ += shown.pixel(x, y) != drawn.pixel(x, y);
        }
        EXPECT_EQ(differ, 0) << "pixels the window shows otherwise than drawn";
        // Text in two colours stays two colours (with the margin's and the block's).
        std::set<QRgb> colours;
        for (int y = 0; y < drawn.height(); ++y) {
          for (int x = 0; x < drawn.width(); ++x) colours.insert(drawn.pixel(x, y));
        }
        EXPECT_LE(colours.size(), 4u) << "colours blended by a scaled drawing";
      }});
}

}  // namespace
}  // namespace platform::qt
