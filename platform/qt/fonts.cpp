// Font choice and metrics.
#include "platform/qt/fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <cmath>

namespace platform::qt {

namespace {
// DejaVu Sans Mono advances 0.602 em: at 13 pixels a cell is almost exactly 8 pixels wide.
constexpr int kOemPixelSize = 13;
}  // namespace

QFont OemFont() {
  // Looked up once: every TextOut of the display asks for it.
  static const QFont font = [] {
    QFont chosen(QStringLiteral("DejaVu Sans Mono"));
    if (!QFontDatabase::families().contains(chosen.family())) {
      chosen = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    }
    chosen.setPixelSize(kOemPixelSize);
    chosen.setStyleHint(QFont::TypeWriter);
    chosen.setKerning(false);
    // Like a bitmap font: every pixel is the text colour or the background, which lets the
    // glyph cache compose runs without blending.
    chosen.setStyleStrategy(QFont::NoAntialias);
    return chosen;
  }();
  return font;
}

const TEXTMETRIC& OemMetrics() {
  static const TEXTMETRIC metrics = MetricsOf(OemFont());
  return metrics;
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
