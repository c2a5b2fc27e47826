// Rendering glyphs once and composing runs of them.
#include "platform/qt/glyph_cache.h"

#include <immintrin.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <map>
#include <memory>

#include "platform/qt/cp437_table.h"
#include "platform/qt/fonts.h"
#include "platform/qt/pixels.h"
#include "platform/qt/wide_glyphs.h"

namespace platform::qt {

namespace {

int FloorDiv(int a, int b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

int CeilDiv(int a, int b) {
  return -FloorDiv(-a, b);
}

// The smallest rectangle holding both; an empty one holds nothing.
PixelRect Union(const PixelRect& a, const PixelRect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return PixelRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                   std::max(a.bottom, b.bottom)};
}

PixelRect Moved(const PixelRect& r, int dx, int dy) {
  return PixelRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// The clip rectangle r in device pixels at scale s, inside the target: false when nothing of
// it is left, or when a run's ink (its rows from runTop, and a cell's width above and below)
// cannot reach it.
bool InkClip(const RECT& r, qreal s, const PixelTarget& target, int runTop, int rows, int reach,
             int* cl, int* ct, int* cr, int* cb) {
  *cl = std::max(DevicePixels(r.left, s), 0);
  *cr = std::min(DevicePixels(r.right, s), target.width);
  *ct = std::max(DevicePixels(r.top, s), 0);
  *cb = std::min(DevicePixels(r.bottom, s), target.height);
  if (*cl >= *cr || *ct >= *cb) return false;
  return runTop + rows + reach > *ct && runTop - reach < *cb;
}

// A white image of width x height pixels at scale, drawn on in black with font by draw.
template <typename Draw>
QImage Drawn(int width, int height, qreal scale, const QFont& font, const Draw& draw) {
  QImage image(width, height, QImage::Format_RGB32);
  image.setDevicePixelRatio(scale);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    draw(painter);
  }
  return image;
}

// Calls ink(row, from, to) for every run [from, to) of pixels of a row that are not white.
template <typename Ink>
void ForEachInkRun(const QImage& image, const Ink& ink) {
  const int width = image.width();
  for (int row = 0; row < image.height(); ++row) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(row));
    int col = 0;
    while (col < width) {
      if ((line[col] & 0xFFFFFFu) == 0xFFFFFFu) {
        ++col;
        continue;
      }
      const int start = col;
      while (col < width && (line[col] & 0xFFFFFFu) != 0xFFFFFFu) ++col;
      ink(row, start, col);
    }
  }
}

}  // namespace

GlyphCache::GlyphCache(const QFont& font, int cellWidth, int cellHeight, int ascent, qreal scale)
    : font_(font),
      cellWidth_(std::max(1, cellWidth)),
      cellHeight_(std::max(1, cellHeight)),
      ascent_(ascent),
      scale_(std::max<qreal>(1, scale)),
      cellDevice_(std::max(1, DevicePixels(cellWidth_, scale_))),
      cellRows_(std::max(1, DevicePixels(cellHeight_, scale_))) {
  // A glyph's ink is kept up to one cell beyond its own on every side.
  inkLeft_ = inkRight_ = cellDevice_;
  cellPixels_ = cellDevice_ * cellRows_;
}

GlyphCache& GlyphCache::Oem(qreal scale) {
  // One cache for each size of the zoom and each scale: every size is rendered for itself.
  static std::map<std::pair<int, qreal>, std::unique_ptr<GlyphCache>> caches;
  std::unique_ptr<GlyphCache>& cache = caches[{OemPixelSize(), scale}];
  if (!cache) {
    const TEXTMETRIC& tm = OemMetrics();
    cache =
        std::make_unique<GlyphCache>(OemFont(), tm.tmAveCharWidth, tm.tmHeight, tm.tmAscent, scale);
  }
  return *cache;
}

GlyphCache::Glyph GlyphCache::Render(char32_t c) {
  // Drawn as QPainter draws it alone in its cell, on a margin of one cell all round.
  const int margin = cellWidth_;
  const int origin = DevicePixels(margin, scale_);
  const QImage image = Drawn(
      cellDevice_ + 2 * origin, cellRows_ + 2 * origin, scale_, font_, [&](QPainter& painter) {
        painter.drawText(QPoint(margin, margin + ascent_), QString::fromUcs4(&c, 1));
      });
  // Spans inside the cell first, split at its sides; the ink beyond it after them.
  std::vector<Span> inside, outside;
  const int cellRight = cellDevice_, cellBottom = cellRows_;
  auto add = [&](int dy, int from, int to) {
    if (from >= to) return;
    std::vector<Span>& list =
        dy >= 0 && dy < cellBottom && from >= 0 && to <= cellRight ? inside : outside;
    list.push_back(Span{static_cast<int16_t>(dy), static_cast<int16_t>(from),
                        static_cast<int16_t>(to - from)});
  };
  ForEachInkRun(image, [&](int row, int start, int end) {
    const int dy = row - origin, from = start - origin, to = end - origin;
    add(dy, from, std::min(to, 0));
    add(dy, std::max(from, 0), std::min(to, cellRight));
    add(dy, std::max(from, cellRight), to);
  });
  Glyph glyph;
  glyph.first = static_cast<uint32_t>(spans_.size());
  glyph.inside = static_cast<uint32_t>(inside.size());
  glyph.outside = static_cast<uint32_t>(outside.size());
  for (const Span& span : inside) glyph.ink = Union(glyph.ink, span.Rect());
  for (const Span& span : outside) {
    glyph.ink = Union(glyph.ink, span.Rect());
    glyph.beyond = Union(glyph.beyond, span.Rect());
  }
  spans_.insert(spans_.end(), inside.begin(), inside.end());
  spans_.insert(spans_.end(), outside.begin(), outside.end());
  return glyph;
}

const GlyphCache::Glyph& GlyphCache::Get(char32_t c) {
  const auto it = glyphs_.find(c);
  if (it != glyphs_.end()) return it->second;
  return glyphs_.emplace(c, Render(c)).first->second;
}

const GlyphCache::Glyph& GlyphCache::ForByte(uint8_t b) {
  const Glyph* glyph = bytes_[b];
  if (glyph == nullptr) {
    glyph = &Get(kCp437[b]);
    bytes_[b] = glyph;
  }
  return *glyph;
}

GlyphCache::Coloured& GlyphCache::ColouredFor(uint32_t fg, uint32_t bg) {
  ++uses_;
  Coloured* oldest = &coloured_[0];
  for (Coloured& c : coloured_) {
    if (c.used != 0 && c.fg == fg && c.bg == bg) {
      c.used = uses_;
      return c;
    }
    if (c.used < oldest->used) oldest = &c;
  }
  // The pair used longest ago makes way.
  oldest->fg = fg;
  oldest->bg = bg;
  oldest->used = uses_;
  oldest->pixels.resize(static_cast<size_t>(cellPixels_) * 256);
  oldest->ready.fill(false);
  return *oldest;
}

void GlyphCache::MakeCell(Coloured& colours, uint8_t b) {
  uint32_t* cell = colours.pixels.data() + static_cast<size_t>(b) * cellPixels_;
  {
    const int width = cellDevice_;
    std::fill(cell, cell + cellPixels_, colours.bg);
    const Glyph& glyph = ForByte(b);
    const Span* span = spans_.data() + glyph.first;
    for (uint32_t k = 0; k < glyph.inside; ++k, ++span) {
      std::fill_n(cell + span->dy * width + span->dx, span->length, colours.fg);
    }
    colours.ready[b] = true;
    colours.overflows[b] = glyph.outside != 0;
  }
}

void GlyphCache::DrawSpans(const PixelTarget& target, const Span* span, uint32_t count,
                           int cellLeft, int cellTop, int cl, int ct, int cr, int cb,
                           uint32_t pixel) const {
  for (uint32_t k = 0; k < count; ++k, ++span) {
    const int py = cellTop + span->dy;
    if (py < ct || py >= cb) continue;
    const int px0 = std::max(cl, cellLeft + span->dx);
    const int px1 = std::min(cr, cellLeft + span->dx + span->length);
    if (px0 < px1) std::fill(target.Row(py) + px0, target.Row(py) + px1, pixel);
  }
}

namespace {

// Rows of whole cells of width W, copied pixel row by pixel row across the run.
template <int W>
void CopyWholeCells(const PixelTarget& target, const uint32_t* const* cells, int n, int left,
                    int runTop, int r0, int r1) {
  for (int row = r0; row < r1; ++row) {
    uint32_t* to = target.Row(row) + left;
    const int offset = (row - runTop) * W;
    for (int i = 0; i < n; ++i, to += W) std::memcpy(to, cells[i] + offset, W * sizeof(uint32_t));
  }
}

// Cells eight pixels wide, each pixel row one 32-byte register: cell by cell down its rows, so
// that each cell's image is looked up once and its rows are read in order.
__attribute__((target("avx2"))) void CopyWholeCells8Avx2(const PixelTarget& target,
                                                         const uint32_t* const* cells, int n,
                                                         int left, int runTop, int r0, int r1) {
  const qsizetype stride = target.stride;
  const int rows = r1 - r0;
  uchar* first = reinterpret_cast<uchar*>(target.Row(r0) + left);
  for (int i = 0; i < n; ++i) {
    const __m256i* from = reinterpret_cast<const __m256i*>(cells[i]) + (r0 - runTop);
    uchar* to = first + static_cast<qsizetype>(i) * 32;
    int k = 0;
    for (; k + 4 <= rows; k += 4, from += 4, to += 4 * stride) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_loadu_si256(from));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + stride), _mm256_loadu_si256(from + 1));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 2 * stride),
                          _mm256_loadu_si256(from + 2));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 3 * stride),
                          _mm256_loadu_si256(from + 3));
    }
    for (; k < rows; ++k, ++from, to += stride) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_loadu_si256(from));
    }
  }
}

void CopyWholeCells(const PixelTarget& target, const uint32_t* const* cells, int n, int left,
                    int runTop, int r0, int r1, int width) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  switch (width) {
    case 8:
      if (avx2) return CopyWholeCells8Avx2(target, cells, n, left, runTop, r0, r1);
      return CopyWholeCells<8>(target, cells, n, left, runTop, r0, r1);
    case 16:
      return CopyWholeCells<16>(target, cells, n, left, runTop, r0, r1);
    default:
      break;
  }
  for (int row = r0; row < r1; ++row) {
    uint32_t* to = target.Row(row) + left;
    const int offset = (row - runTop) * width;
    for (int i = 0; i < n; ++i, to += width) PixelTarget::CopyRow(to, cells[i] + offset, width);
  }
}

}  // namespace

void GlyphCache::CopyCells(const PixelTarget& target, Coloured& colours, const uint8_t* bytes,
                           int first, int last, int runLeft, int runTop, int r0, int r1, int cl,
                           int cr) {
  const int width = cellDevice_;
  // Cells cut by the clip's sides, a column range of their rows.
  auto partial = [&](int i) {
    const int cellLeft = runLeft + i * width;
    const int c0 = std::max(cl, cellLeft) - cellLeft;
    const int c1 = std::min(cr, cellLeft + width) - cellLeft;
    const uint32_t* from = Cell(colours, bytes[i]) + (r0 - runTop) * width + c0;
    for (int row = r0; row < r1; ++row, from += width) {
      PixelTarget::CopyRow(target.Row(row) + cellLeft + c0, from, c1 - c0);
    }
  };
  int whole = first, end = last;
  if (runLeft + whole * width < cl) partial(whole++);
  if (end > whole && runLeft + end * width > cr) partial(--end);
  // Whole cells in chunks, their images looked up once per chunk.
  constexpr int kChunk = 128;
  const uint32_t* cells[kChunk];
  for (int start = whole; start < end; start += kChunk) {
    const int n = std::min(kChunk, end - start);
    for (int i = 0; i < n; ++i) cells[i] = Cell(colours, bytes[start + i]);
    CopyWholeCells(target, cells, n, runLeft + start * width, runTop, r0, r1, width);
  }
}

void GlyphCache::DrawBytes(QImage& image, PendingFills& fills, int x, int y, const uint8_t* bytes,
                           int count, COLORREF text, COLORREF bk, bool opaque, const Region& clip) {
  if (count <= 0) return;
  const qreal s = scale_;
  const uint32_t fg = OpaquePixel(text), bg = OpaquePixel(bk);
  const PixelTarget target(image);
  const int cellDevice = cellDevice_, cellRows = cellRows_;
  const int runLeft = DevicePixels(x, s), runTop = DevicePixels(y, s);
  Coloured* colours = opaque ? &ColouredFor(fg, bg) : nullptr;
  for (const RECT& r : clip) {
    int cl, ct, cr, cb;
    if (!InkClip(r, s, target, runTop, cellRows, cellDevice, &cl, &ct, &cr, &cb)) continue;
    if (opaque) {
      const int r0 = std::max(ct, runTop), r1 = std::min(cb, runTop + cellRows);
      const int first = std::max(0, FloorDiv(cl - runLeft, cellDevice));
      const int last = std::min(count, CeilDiv(cr - runLeft, cellDevice));
      if (r0 < r1 && first < last) {
        fills.Cover(PixelRect{std::max(cl, runLeft + first * cellDevice), r0,
                              std::min(cr, runLeft + last * cellDevice), r1});
        CopyCells(target, *colours, bytes, first, last, runLeft, runTop, r0, r1, cl, cr);
      }
    }
    // Ink: in opaque mode only what reaches beyond a glyph's cell, of every cell whose ink can
    // meet the clip; otherwise all of it. Fills not yet written where it lands are written
    // first.
    const int first = std::max(0, FloorDiv(cl - runLeft - cellDevice - inkRight_, cellDevice) + 1);
    const int last = std::min(count, CeilDiv(cr - runLeft + inkLeft_, cellDevice));
    PixelRect reach{0, 0, 0, 0};
    for (int i = first; i < last; ++i) {
      if (opaque && colours->ready[bytes[i]] && !colours->overflows[bytes[i]]) continue;
      const Glyph& glyph = ForByte(bytes[i]);
      reach =
          Union(reach, Moved(opaque ? glyph.beyond : glyph.ink, runLeft + i * cellDevice, runTop));
    }
    reach = reach.Intersected(PixelRect{cl, ct, cr, cb});
    if (reach.Empty()) continue;
    fills.Settle(target, reach);
    for (int i = first; i < last; ++i) {
      if (opaque && colours->ready[bytes[i]] && !colours->overflows[bytes[i]]) continue;
      const Glyph& glyph = ForByte(bytes[i]);
      const int cellLeft = runLeft + i * cellDevice;
      if (opaque) {
        DrawSpans(target, spans_.data() + glyph.first + glyph.inside, glyph.outside, cellLeft,
                  runTop, cl, ct, cr, cb, fg);
      } else {
        DrawSpans(target, spans_.data() + glyph.first, glyph.inside + glyph.outside, cellLeft,
                  runTop, cl, ct, cr, cb, fg);
      }
    }
  }
}

GlyphCache::Glyph GlyphCache::RenderText(const std::u32string& text, int span) {
  // As Render, on a margin of one cell all round, the text centred on its cells; a box where no
  // font has a glyph for it.
  const int margin = cellWidth_;
  const int cellsWidth = cellWidth_ * span;
  const int origin = DevicePixels(margin, scale_);
  const QImage image = Drawn(
      cellDevice_ * span + 2 * origin, cellRows_ + 2 * origin, scale_, font_,
      [&](QPainter& painter) {
        const QString string = QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
        if (AnyFontHas(string)) {
          const int advance = QFontMetrics(font_).horizontalAdvance(string);
          painter.drawText(QPoint(margin + (cellsWidth - advance) / 2, margin + ascent_), string);
        } else {
          painter.drawRect(QRect(margin + 1, margin + 1, cellsWidth - 3, cellHeight_ - 3));
        }
      });
  std::vector<Span> spans;
  ForEachInkRun(image, [&](int row, int start, int end) {
    spans.push_back(Span{static_cast<int16_t>(row - origin), static_cast<int16_t>(start - origin),
                         static_cast<int16_t>(end - start)});
  });
  Glyph glyph;
  glyph.first = static_cast<uint32_t>(spans_.size());
  glyph.outside = static_cast<uint32_t>(spans.size());  // drawn after every cell is filled
  for (const Span& piece : spans) glyph.ink = Union(glyph.ink, piece.Rect());
  glyph.beyond = glyph.ink;
  spans_.insert(spans_.end(), spans.begin(), spans.end());
  return glyph;
}

const GlyphCache::Glyph& GlyphCache::ForCluster(const char32_t* chars, int count, int span) {
  // The key: the span, then the characters.
  std::u32string key(1, static_cast<char32_t>(span));
  key.append(chars, static_cast<size_t>(count));
  const auto it = clusters_.find(key);
  if (it != clusters_.end()) return it->second;
  return clusters_.emplace(key, RenderText(key.substr(1), span)).first->second;
}

void GlyphCache::DrawCharacters(QImage& image, PendingFills& fills, int x, int y,
                                const char32_t* chars, const uint8_t* cells, int count,
                                COLORREF text, COLORREF bk, bool opaque, const Region& clip) {
  if (count <= 0) return;
  // A text of ever new characters must not grow the cache without end: past a limit the
  // characters' glyphs are rendered anew.
  if (clusters_.size() > 8192) {
    clusters_.clear();
    glyphs_.clear();
    bytes_.fill(nullptr);
    spans_.clear();
  }
  const qreal s = scale_;
  const uint32_t fg = OpaquePixel(text), bg = OpaquePixel(bk);
  const PixelTarget target(image);
  const int cellDevice = cellDevice_, cellRows = cellRows_;
  const int runLeft = DevicePixels(x, s), runTop = DevicePixels(y, s);
  // Each cell's first element, its span and the elements drawn in it.
  struct Placed {
    int cell, span, first, count;
  };
  std::vector<Placed> placed;
  placed.reserve(static_cast<size_t>(count));
  int cell = 0;
  for (int i = 0; i < count;) {
    int end = i + 1;
    while (end < count && cells[end] == 0) ++end;
    placed.push_back(Placed{cell, cells[i], i, end - i});
    cell += cells[i];
    i = end;
  }
  struct Inked {
    const Glyph* glyph;
    int cellLeft;
  };
  std::vector<Inked> drawn;
  drawn.reserve(placed.size());
  for (const RECT& r : clip) {
    int cl, ct, cr, cb;
    if (!InkClip(r, s, target, runTop, cellRows, cellDevice, &cl, &ct, &cr, &cb)) continue;
    if (opaque) {
      const int r0 = std::max(ct, runTop), r1 = std::min(cb, runTop + cellRows);
      const int x0 = std::max(cl, runLeft), x1 = std::min(cr, runLeft + cell * cellDevice);
      if (r0 < r1 && x0 < x1) {
        fills.Cover(PixelRect{x0, r0, x1, r1});
        target.Fill(x0, x1, r0, r1, bg);
      }
    }
    // The glyphs whose ink can meet the clip, then the fills where their ink lands, then the ink.
    drawn.clear();
    PixelRect reach{0, 0, 0, 0};
    for (const Placed& p : placed) {
      const int cellLeft = runLeft + p.cell * cellDevice;
      if (cellLeft + (p.span + 1) * cellDevice <= cl || cellLeft - cellDevice >= cr) continue;
      const char32_t c = chars[p.first];
      const bool byte = c < 0x80 || (c >= kByteAsCharacter + 0x80 && c <= kByteAsCharacter + 0xFF);
      const Glyph* glyph;
      if (byte && p.count == 1) {
        glyph = &ForByte(static_cast<uint8_t>(c & 0xFF));
      } else {
        std::u32string shown(chars + p.first, chars + p.first + p.count);
        if (byte) shown[0] = kCp437[c & 0xFF];  // a byte's glyph with marks drawn onto it
        glyph = &ForCluster(shown.data(), p.count, p.span);
      }
      if (glyph->ink.Empty()) continue;
      drawn.push_back(Inked{glyph, cellLeft});
      reach = Union(reach, Moved(opaque ? glyph->beyond : glyph->ink, cellLeft, runTop));
    }
    reach = reach.Intersected(PixelRect{cl, ct, cr, cb});
    if (!reach.Empty()) fills.Settle(target, reach);
    for (const Inked& d : drawn) {
      DrawSpans(target, spans_.data() + d.glyph->first, d.glyph->inside + d.glyph->outside,
                d.cellLeft, runTop, cl, ct, cr, cb, fg);
    }
  }
}

}  // namespace platform::qt
