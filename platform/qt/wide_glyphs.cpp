// Drawing characters beyond one byte in the OEM font's cells.
#include "platform/qt/wide_glyphs.h"

#include <QGlyphRun>
#include <QTextLayout>
#include <unordered_map>

#include "platform/qt/cp437_table.h"
#include "platform/qt/fonts.h"
#include "platform/qt/text_codec.h"

namespace platform::qt {
namespace {

// Draws text whose units are either single bytes, shown through code page 437, or Unicode
// characters, shown as themselves. DrawCharacters groups each character with the zero-cell ones
// after it, asks AnyFontHas whether the group can be shown, and draws it or a box. Bytes from 0x80
// up arrive offset by kByteAsCharacter, which keeps them apart from real characters of the same
// value.
bool IsByte(char32_t c) {
  return c < 0x80 || (c >= kByteAsCharacter + 0x80 && c <= kByteAsCharacter + 0xFF);
}

// A byte shows its OEM glyph; a character itself.
QString ClusterText(const char32_t* chars, int count) {
  QString out;
  for (int i = 0; i < count; ++i) {
    const char32_t c = chars[i];
    if (IsByte(c)) {
      out.append(QChar(kCp437[c & 0xFF]));
    } else {
      out.append(QString::fromUcs4(&c, 1));
    }
  }
  return out;
}

}  // namespace

bool AnyFontHas(const QString& cluster) {
  // Asked for every cell drawn: the answer for each text is kept.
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
    // Glyph index 0 is a font's missing glyph, so a single one fails the whole cluster. A layout
    // without glyph runs also counts as not shown.
    for (const quint32 glyph : run.glyphIndexes()) {
      if (glyph == 0) has = false;
    }
    if (!has) break;
  }
  // Bounds the cache; clearing before the insert keeps the newest answer.
  if (known.size() > 65536) known.clear();
  known.emplace(cluster, has);
  return has;
}

// Unlike ClusterText this keeps tab, CR and LF, because bytes go through DesktopText one at a
// time. A lone byte from 0x80 up is never valid UTF-8, so it becomes its code page 437 character.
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

void DrawCharacters(QPainter& painter, int x, int y, const char32_t* chars, const uint8_t* cells,
                    int count, const TEXTMETRIC& tm, QColor text, QColor bk, bool opaque) {
  const int width = tm.tmAveCharWidth;
  int total = 0;
  for (int i = 0; i < count; ++i) total += cells[i];
  if (opaque) painter.fillRect(QRect(x, y, width * total, tm.tmHeight), bk);
  painter.setFont(OemFont());
  painter.setPen(text);
  const QFontMetrics metrics(OemFont());
  int cell = 0;
  for (int i = 0; i < count;) {
    // With cells {1, 0, 2} the first two characters form one cluster in cell 0, and the third
    // starts at cell 1.
    int end = i + 1;
    while (end < count && cells[end] == 0) ++end;
    const int span = cells[i];
    const QRect box(x + cell * width, y, width * span, tm.tmHeight);
    const QString cluster = ClusterText(chars + i, end - i);
    if (cluster != QLatin1String(" ")) {
      if (AnyFontHas(cluster)) {
        // Centred in its cells: a wide glyph of a fallback font has an advance of its own.
        const int advance = metrics.horizontalAdvance(cluster);
        painter.drawText(QPoint(box.left() + (box.width() - advance) / 2, y + tm.tmAscent),
                         cluster);
      } else {
        // A one-pixel outline covers one pixel more than the rectangle's width: a box 10 wide is
        // adjusted to 7, drawn as 8, and leaves a margin of 1 on both sides.
        painter.drawRect(box.adjusted(1, 1, -2, -2));
      }
    }
    cell += span;
    i = end;
  }
}

}  // namespace platform::qt
