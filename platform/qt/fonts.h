// The fonts of the desktop: the OEM fixed font (a monospace font with every code page 437
// glyph, drawn one character per cell) and the default proportional font.
#pragma once

#include <QFont>

#include "platform/api.h"
#include "platform/core/backend.h"

class QPaintDevice;

namespace platform::qt {

QFont OemFont();
// The OEM font's size in pixels, and the zoom: steps from the normal size (bounded); answers
// whether the size changed.
int OemPixelSize();
bool SetOemStep(int step);
QFont DefaultFont();
// Metrics of font on device (the screen when null), in that device's pixels.
TEXTMETRIC MetricsOf(const QFont& font, QPaintDevice* device = nullptr);
// The OEM font's metrics on the screen (one character cell is tmAveCharWidth × tmHeight).
const TEXTMETRIC& OemMetrics();

}  // namespace platform::qt
