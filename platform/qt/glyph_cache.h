// The display font's glyphs, each rendered once per font and scale and kept as a mask of
// horizontal ink spans, then composed straight into a surface's pixels: the font has no
// antialiasing, so every pixel of a run is either the text colour or the background colour.
// Glyphs are looked up by character; the 256 bytes of the OEM font have a direct table.
#pragma once

#include <QFont>
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/backend.h"
#include "platform/qt/pixels.h"

namespace platform::qt {

class GlyphCache {
 public:
  // cellWidth, cellHeight and ascent in logical pixels; scale is device pixels per logical
  // (a screen's device pixel ratio, 1.25 or 1.5 too): the glyphs are rendered at the device's
  // pixels, each cell round(cellWidth * scale) by round(cellHeight * scale) of them.
  GlyphCache(const QFont& font, int cellWidth, int cellHeight, int ascent, qreal scale);

  // The OEM font's cache at its present size and scale (made on first use).
  static GlyphCache& Oem(qreal scale);

  // Draws bytes (each through its code page 437 character) at logical (x, y) into image
  // (32-bit pixels, at this cache's scale), inside clip (logical pixels) and the image.
  // opaque: each character cell is first filled with bk. fills: the image's fills not yet
  // written, which the drawing covers or writes where it draws.
  void DrawBytes(QImage& image, PendingFills& fills, int x, int y, const uint8_t* bytes, int count,
                 COLORREF text, COLORREF bk, bool opaque, const Region& clip);

  // Draws TextOutW's characters (chars[i] takes cells[i] cells, 0 drawn onto the cell before)
  // at logical (x, y) the same way: each cell's character, with the marks drawn onto it, is
  // rendered once (by the font or one of the system's fallback fonts, centred on its cells),
  // and one that no font has is a box over its cells.
  void DrawCharacters(QImage& image, PendingFills& fills, int x, int y, const char32_t* chars,
                      const uint8_t* cells, int count, COLORREF text, COLORREF bk, bool opaque,
                      const Region& clip);

  int CellWidth() const { return cellWidth_; }
  int CellHeight() const { return cellHeight_; }
  // A cell in device pixels.
  int DeviceCellWidth() const { return cellDevice_; }
  int DeviceCellHeight() const { return cellRows_; }
  qreal Scale() const { return scale_; }

 private:
  struct Span {
    int16_t dy, dx, length;  // device pixels from the cell's top left
    PixelRect Rect() const { return PixelRect{dx, dy, dx + length, dy + 1}; }
  };
  struct Glyph {
    // Its spans in spans_: first those inside its cell, then those of ink beyond it.
    uint32_t first = 0, inside = 0, outside = 0;
    // Where all its ink lies and where its ink beyond the cell lies, from the cell's top left.
    PixelRect ink{0, 0, 0, 0}, beyond{0, 0, 0, 0};
  };
  // The 256 byte cells drawn in one text and background colour: a run in opaque mode is a copy
  // of its cells' rows. Made for a pair of colours when first used.
  struct Coloured {
    uint32_t fg = 0, bg = 0;
    uint64_t used = 0;
    std::vector<uint32_t> pixels;  // cell after cell, cellPixels_ each
    std::array<bool, 256> ready{};
    std::array<bool, 256> overflows{};  // the byte's ink reaches beyond its cell
  };
  const Glyph& Get(char32_t c);
  // A character or a character with its marks, over span cells.
  const Glyph& ForCluster(const char32_t* chars, int count, int span);
  Glyph RenderText(const std::u32string& text, int span);
  const Glyph& ForByte(uint8_t b);
  Glyph Render(char32_t c);
  Coloured& ColouredFor(uint32_t fg, uint32_t bg);
  const uint32_t* Cell(Coloured& colours, uint8_t b) {
    if (!colours.ready[b]) MakeCell(colours, b);
    return colours.pixels.data() + static_cast<size_t>(b) * cellPixels_;
  }
  void MakeCell(Coloured& colours, uint8_t b);
  void CopyCells(const PixelTarget& target, Coloured& colours, const uint8_t* bytes, int first,
                 int last, int runLeft, int runTop, int r0, int r1, int cl, int cr);
  void DrawSpans(const PixelTarget& target, const Span* span, uint32_t count, int cellLeft,
                 int cellTop, int cl, int ct, int cr, int cb, uint32_t pixel) const;

  QFont font_;
  int cellWidth_, cellHeight_, ascent_;
  qreal scale_;
  int cellDevice_, cellRows_;  // a cell's width and height in device pixels
  // How far any glyph's ink reaches left and right of its cell (device pixels), so runs skip
  // cells whose ink cannot meet the clip.
  int inkLeft_ = 0, inkRight_ = 0;
  std::vector<Span> spans_;
  std::unordered_map<char32_t, Glyph> glyphs_;
  std::unordered_map<std::u32string, Glyph> clusters_;  // characters of TextOutW, by text and span
  std::array<const Glyph*, 256> bytes_{};
  int cellPixels_ = 0;
  std::array<Coloured, 4> coloured_;
  uint64_t uses_ = 0;
};

}  // namespace platform::qt
