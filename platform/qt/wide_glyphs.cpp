// Characters beyond one byte on the desktop: whether any font has them, and their text.
#include "platform/qt/wide_glyphs.h"

#include <QGlyphRun>
#include <QTextLayout>
#include <unordered_map>

#include "platform/qt/fonts.h"
#include "platform/qt/text_codec.h"

namespace platform::qt {
namespace {

bool IsByte(char32_t c) {
  return c < 0x80 || (c >= kByteAsCharacter + 0x80 && c <= kByteAsCharacter + 0xFF);
}

}  // namespace

bool AnyFontHas(const QString& cluster) {
  // The answer for each text is kept.
  static std::unordered_map<QString, bool> known;
  const auto found = known.find(cluster);
  if (found != known.end()) return found->second;
  QTextLayout layout(cluster, OemFont());
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  bool has = false;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    has = true;
    for (const quint32 glyph : run.glyphIndexes()) {
      if (glyph == 0) has = false;
    }
    if (!has) break;
  }
  if (known.size() > 65536) known.clear();
  known.emplace(cluster, has);
  return has;
}

QString CharactersText(const char32_t* chars, int count) {
  QString out;
  for (int i = 0; i < count; ++i) {
    const char32_t c = chars[i];
    if (c < 0x80 || IsByte(c)) {
      const auto byte = static_cast<uint8_t>(c & 0xFF);
      out.append(DesktopText(&byte, 1));
    } else {
      out.append(QString::fromUcs4(&c, 1));
    }
  }
  return out;
}

}  // namespace platform::qt
