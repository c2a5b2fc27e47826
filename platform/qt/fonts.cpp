// Font choice and metrics.
#include "platform/qt/fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

namespace platform::qt {

namespace {
// DejaVu Sans Mono advances 0.602 em: at 13 pixels a cell is almost exactly 8 pixels wide.
// The zoom's steps, from the smallest; step 0 is the normal size.
constexpr int kOemPixelSizes[] = {8, 9, 10, 11, 13, 15, 17, 20, 23, 26, 30, 35, 40};
constexpr int kNormalIndex = 4;
int oemIndex = kNormalIndex;
}  // namespace

int OemPixelSize() {
  return kOemPixelSizes[oemIndex];
}

bool SetOemStep(int step) {
  const int index =
      std::clamp(kNormalIndex + step, 0, static_cast<int>(std::size(kOemPixelSizes)) - 1);
  if (index == oemIndex) return false;
  oemIndex = index;
  return true;
}

QFont OemFont() {
  // Looked up once for each size: every TextOut of the display asks for it.
  static std::map<int, QFont> fonts;
  auto it = fonts.find(OemPixelSize());
  if (it != fonts.end()) return it->second;
  QFont chosen(QStringLiteral("DejaVu Sans Mono"));
  if (!QFontDatabase::families().contains(chosen.family())) {
    chosen = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  }
  chosen.setPixelSize(OemPixelSize());
  chosen.setStyleHint(QFont::TypeWriter);
  chosen.setKerning(false);
  // Like a bitmap font: every pixel is the text colour or the background, which lets the
  // glyph cache compose runs without blending.
  chosen.setStyleStrategy(QFont::NoAntialias);
  return fonts.emplace(OemPixelSize(), chosen).first->second;
}

namespace {

// The first length from logical on (a few pixels more at most) that is a whole number of
// device pixels at scale.
int OnDeviceGrid(int logical, qreal scale) {
  for (int v = logical; v < logical + 4; ++v) {
    if (std::abs(v * scale - std::round(v * scale)) < 1e-6) return v;
  }
  return logical;
}

}  // namespace

const TEXTMETRIC& OemMetrics() {
  // At a fractional device pixel ratio (1.25, 1.5) a cell is made a whole number of device
  // pixels wide and high, a pixel of spacing more if need be, so that every cell starts on a
  // device pixel and the glyphs are drawn there unscaled.
  const qreal scale = qApp ? qApp->devicePixelRatio() : 1.0;
  static std::map<std::pair<int, qreal>, TEXTMETRIC> metrics;
  const std::pair<int, qreal> key{OemPixelSize(), scale};
  auto it = metrics.find(key);
  if (it == metrics.end()) {
    TEXTMETRIC tm = MetricsOf(OemFont());
    tm.tmAveCharWidth = OnDeviceGrid(tm.tmAveCharWidth, scale);
    const int height = OnDeviceGrid(tm.tmHeight, scale);
    tm.tmDescent += height - tm.tmHeight;
    tm.tmHeight = height;
    it = metrics.emplace(key, tm).first;
  }
  return it->second;
}

QFont DefaultFont() {
  return QApplication::font();
}

TEXTMETRIC MetricsOf(const QFont& font, QPaintDevice* device) {
  const QFontMetrics fm = device ? QFontMetrics(font, device) : QFontMetrics(font);
  TEXTMETRIC tm;
  tm.tmAscent = fm.ascent();
  tm.tmDescent = fm.descent();
  tm.tmHeight = fm.ascent() + fm.descent();
  tm.tmInternalLeading = 0;
  tm.tmExternalLeading = std::max(0, fm.leading());
  tm.tmAveCharWidth = font.fixedPitch() || font.styleHint() == QFont::TypeWriter
                          ? static_cast<int>(std::lround(fm.horizontalAdvance(QLatin1Char('0'))))
                          : fm.averageCharWidth();
  tm.tmMaxCharWidth = fm.maxWidth();
  return tm;
}

}  // namespace platform::qt
