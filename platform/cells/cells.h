// The cell surface of the in-memory display and of the terminal: a grid of 8 x 12 pixel cells, each
// with a glyph byte, a text colour and a cell colour, and, for characters beyond one byte, the
// character it shows. A drawing operation affects the cells whose top-left pixel it covers.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/core/backend.h"

namespace platform::headless {

inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 12;
inline constexpr COLORREF kWhite = 0x00FFFFFF;

// A cell's character: none (the glyph byte shows), a code point above 0x7F, the right cell of
// a wide character, or a character with the marks drawn onto it (CellSurface::Cluster).
inline constexpr char32_t kNoCharacter = 0;
inline constexpr char32_t kWideRight = 0x110000;
inline constexpr char32_t kFirstCluster = 0x110001;

struct Cell {
  uint8_t glyph = 0x20;  // a blank in a cell that shows a character
  COLORREF text = kWhite;
  COLORREF back = kWhite;
  char32_t character = kNoCharacter;
  bool operator==(const Cell&) const = default;
};

class CellSurface : public Surface {
 public:
  CellSurface() = default;
  CellSurface(int width, int height) { Resize(width, height); }

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  Cell At(int column, int row) const {
    const size_t i = Index(column, row);
    return Cell{glyphs_[i], texts_[i], backs_[i], chars_.empty() ? kNoCharacter : chars_[i]};
  }
  // The characters of a cell whose character is kFirstCluster or above: the one it shows (a
  // byte's OEM glyph as kByteAsCharacter + byte) and the marks drawn onto it.
  const std::u32string& Cluster(char32_t character) const {
    return clusters_[character - kFirstCluster];
  }

  void Resize(int width, int height) override;
  void Fill(const RECT& rect, COLORREF color, const Region& clip) override;
  void Text(int x, int y, const uint8_t* bytes, int count, FontKind font, COLORREF text,
            COLORREF bk, bool opaque, const Region& clip) override;
  void Characters(int x, int y, const char32_t* chars, const uint8_t* cells, int count,
                  FontKind font, COLORREF text, COLORREF bk, bool opaque,
                  const Region& clip) override;
  void Frame(const RECT& rect, COLORREF pen, COLORREF fill, const Region& clip) override;
  void Scroll(int dx, int dy, const RECT& area) override;

 private:
  size_t Index(int column, int row) const {
    return static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column);
  }
  bool Inside(int column, int row) const {
    return column >= 0 && row >= 0 && column < columns_ && row < rows_;
  }
  // Calls paint(first, end) for runs of cells (indexes [first, end)) that together are the cells
  // whose top-left pixels lie in rect and in clip; a cell may come in more than one run.
  template <typename Paint>
  void ForRuns(const RECT& rect, const Region& clip, Paint paint);
  // Sets cells [first, end) to blanks in one colour.
  void Blank(size_t first, size_t end, COLORREF color);
  // Sets the character of cells [first, end) to none.
  void ClearCharacters(size_t first, size_t end);
  // The character value of a character with its marks.
  char32_t Intern(const std::u32string& cluster);

  int columns_ = 0, rows_ = 0;
  // Separate planes, so that a run of cells is filled or copied as one block.
  std::vector<uint8_t> glyphs_;
  std::vector<COLORREF> texts_, backs_;
  // Empty until a character beyond one byte is drawn, so that byte text costs nothing more.
  std::vector<char32_t> chars_;
  std::vector<std::u32string> clusters_;
  std::map<std::u32string, char32_t> clusterValues_;
};

// True when the pixel lies in one of the clip's rectangles; an empty clip restricts nothing.
bool InClip(int x, int y, const Region& clip);

}  // namespace platform::headless
