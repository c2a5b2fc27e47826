// The cell grid behind every window of the in-memory display.
#include "platform/cells/cells.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

namespace platform::headless {
namespace {

// Cell holding pixel coordinate v, rounding toward minus infinity.
int CellOf(int v, int size) {
  return v >= 0 ? v / size : -((-v + size - 1) / size);
}

// First cell whose top-left coordinate is at or after v.
int FirstCellFrom(int v, int size) {
  return v <= 0 ? -((-v) / size) : (v + size - 1) / size;
}

bool InRect(int x, int y, const RECT& r) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The cells whose top-left pixel lies in a rectangle: columns [c0, c1), rows [r0, r1).
struct Cells {
  int c0, c1, r0, r1;
  bool Empty() const { return c1 <= c0 || r1 <= r0; }
};

Cells CellsOf(const RECT& r) {
  return Cells{FirstCellFrom(r.left, kCellWidth), FirstCellFrom(r.right, kCellWidth),
               FirstCellFrom(r.top, kCellHeight), FirstCellFrom(r.bottom, kCellHeight)};
}

Cells Meet(const Cells& a, const Cells& b) {
  return Cells{std::max(a.c0, b.c0), std::min(a.c1, b.c1), std::max(a.r0, b.r0),
               std::min(a.r1, b.r1)};
}

// Fills are whole vector stores, the last one overlapping the one before it (a library fill of
// a screen's size ends in a byte-wise string store). AVX2 where the processor has it.
__attribute__((target("avx2"))) void FillWide(uint8_t* to, size_t bytes, __m256i v) {
  size_t i = 0;
  for (; i + 256 <= bytes; i += 256) {
    for (size_t j = 0; j < 256; j += 32) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i + j), v);
    }
  }
  for (; i + 32 <= bytes; i += 32) _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i), v);
  if (i < bytes) _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + bytes - 32), v);
}

__attribute__((target("avx2"))) void FillWordsAvx2(COLORREF* to, size_t count, COLORREF value) {
  FillWide(reinterpret_cast<uint8_t*>(to), count * 4, _mm256_set1_epi32(static_cast<int>(value)));
}

__attribute__((target("avx2"))) void FillBytesAvx2(uint8_t* to, size_t count, uint8_t value) {
  FillWide(to, count, _mm256_set1_epi8(static_cast<char>(value)));
}

void FillNarrow(uint8_t* to, size_t bytes, __m128i v) {
  size_t i = 0;
  for (; i + 64 <= bytes; i += 64) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 16), v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 32), v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 48), v);
  }
  for (; i + 16 <= bytes; i += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), v);
  if (i < bytes) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + bytes - 16), v);
}

const bool haveAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();

__attribute__((target("avx2"))) void Put(COLORREF* at, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), v);
}

// Writes a run of text cells: glyphs copied, text colour and (when opaque) cell colour set, in
// one pass of 32-byte stores; needs n >= 32.
__attribute__((target("avx2"))) void TextRunAvx2(uint8_t* glyphs, const uint8_t* from,
                                                 COLORREF* texts, COLORREF* backs, size_t n,
                                                 COLORREF text, COLORREF bk, bool opaque) {
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(glyphs + i),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i)));
  }
  if (i < n) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(glyphs + n - 32),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + n - 32)));
  }
  const __m256i t = _mm256_set1_epi32(static_cast<int>(text));
  const __m256i b = _mm256_set1_epi32(static_cast<int>(bk));
  // Sixteen cells a round, then the last sixteen once more.
  size_t k = 0;
  if (opaque) {
    for (; k + 16 <= n; k += 16) {
      Put(texts + k, t);
      Put(texts + k + 8, t);
      Put(backs + k, b);
      Put(backs + k + 8, b);
    }
    Put(texts + n - 16, t);
    Put(texts + n - 8, t);
    Put(backs + n - 16, b);
    Put(backs + n - 8, b);
  } else {
    for (; k + 16 <= n; k += 16) {
      Put(texts + k, t);
      Put(texts + k + 8, t);
    }
    Put(texts + n - 16, t);
    Put(texts + n - 8, t);
  }
}

// Sets count 32-bit words.
void FillWords(COLORREF* to, size_t count, COLORREF value) {
  if (count >= 8 && haveAvx2) {
    FillWordsAvx2(to, count, value);
  } else if (count >= 4) {
    FillNarrow(reinterpret_cast<uint8_t*>(to), count * 4, _mm_set1_epi32(static_cast<int>(value)));
  } else {
    for (size_t i = 0; i < count; ++i) to[i] = value;
  }
}

// Sets count bytes.
void FillBytes(uint8_t* to, size_t count, uint8_t value) {
  if (count >= 32 && haveAvx2) {
    FillBytesAvx2(to, count, value);
  } else if (count >= 16) {
    FillNarrow(to, count, _mm_set1_epi8(static_cast<char>(value)));
  } else {
    std::memset(to, value, count);
  }
}

}  // namespace

bool InClip(int x, int y, const Region& clip) {
  if (clip.empty()) return true;
  return std::any_of(clip.begin(), clip.end(), [&](const RECT& r) { return InRect(x, y, r); });
}

void CellSurface::Resize(int width, int height) {
  const int columns = std::max(0, FirstCellFrom(width, kCellWidth));
  const int rows = std::max(0, FirstCellFrom(height, kCellHeight));
  if (columns == columns_ && rows == rows_) return;
  const size_t size = static_cast<size_t>(columns) * static_cast<size_t>(rows);
  std::vector<uint8_t> glyphs(size, 0x20);
  std::vector<COLORREF> texts(size, kWhite), backs(size, kWhite);
  std::vector<char32_t> chars(chars_.empty() ? 0 : size, kNoCharacter);
  const size_t kept = static_cast<size_t>(std::min(columns, columns_));
  for (int r = 0; r < std::min(rows, rows_); ++r) {
    const size_t to = static_cast<size_t>(r) * static_cast<size_t>(columns), from = Index(0, r);
    std::copy_n(glyphs_.data() + from, kept, glyphs.data() + to);
    std::copy_n(texts_.data() + from, kept, texts.data() + to);
    std::copy_n(backs_.data() + from, kept, backs.data() + to);
    if (!chars.empty()) std::copy_n(chars_.data() + from, kept, chars.data() + to);
  }
  glyphs_ = std::move(glyphs);
  texts_ = std::move(texts);
  backs_ = std::move(backs);
  chars_ = std::move(chars);
  columns_ = columns;
  rows_ = rows;
}

// Painting a cell sets it from its position alone, so a cell covered by two of the clip's
// rectangles may be painted twice with the same result: each rectangle is walked on its own.
template <typename Paint>
void CellSurface::ForRuns(const RECT& rect, const Region& clip, Paint paint) {
  const Cells target = Meet(CellsOf(rect), Cells{0, columns_, 0, rows_});
  if (target.Empty()) return;
  const auto walk = [&](const Cells& cells) {
    if (cells.Empty()) return;
    if (cells.c0 == 0 && cells.c1 == columns_) {  // whole rows are one run
      paint(Index(0, cells.r0), Index(0, cells.r1));
      return;
    }
    for (int r = cells.r0; r < cells.r1; ++r) paint(Index(cells.c0, r), Index(cells.c1, r));
  };
  if (clip.empty()) {
    walk(target);
    return;
  }
  for (const RECT& piece : clip) walk(Meet(target, CellsOf(piece)));
}

void CellSurface::Blank(size_t first, size_t end, COLORREF color) {
  FillBytes(&glyphs_[first], end - first, 0x20);
  FillWords(&texts_[first], end - first, color);
  FillWords(&backs_[first], end - first, color);
  ClearCharacters(first, end);
}

void CellSurface::ClearCharacters(size_t first, size_t end) {
  if (!chars_.empty() && end > first) {
    std::fill(chars_.begin() + static_cast<ptrdiff_t>(first),
              chars_.begin() + static_cast<ptrdiff_t>(end), kNoCharacter);
  }
}

char32_t CellSurface::Intern(const std::u32string& cluster) {
  const auto found = clusterValues_.find(cluster);
  if (found != clusterValues_.end()) return found->second;
  // A text of ever new marks must not grow the table without end: past a limit only the
  // clusters some cell still shows are kept.
  if (clusters_.size() >= 4096) {
    std::vector<std::u32string> kept;
    std::map<std::u32string, char32_t> values;
    for (char32_t& c : chars_) {
      if (c < kFirstCluster) continue;
      const auto [at, added] = values.try_emplace(
          clusters_[c - kFirstCluster], static_cast<char32_t>(kFirstCluster + kept.size()));
      if (added) kept.push_back(at->first);
      c = at->second;
    }
    clusters_ = std::move(kept);
    clusterValues_ = std::move(values);
  }
  const char32_t value = static_cast<char32_t>(kFirstCluster + clusters_.size());
  clusters_.push_back(cluster);
  clusterValues_.emplace(cluster, value);
  return value;
}

void CellSurface::Fill(const RECT& rect, COLORREF color, const Region& clip) {
  ForRuns(rect, clip, [&](size_t first, size_t end) { Blank(first, end, color); });
}

static_assert(kCellWidth == 8, "Text finds columns by shifting");

void CellSurface::Text(int x, int y, const uint8_t* bytes, int count, FontKind font, COLORREF text,
                       COLORREF bk, bool opaque, const Region& clip) {
  (void)font;  // every font puts one glyph in one cell here
  if (bytes == nullptr || count <= 0) return;
  const int row = CellOf(y, kCellHeight);
  if (row < 0 || row >= rows_) return;
  // Columns as 64-bit values: a far-off x plus the count stays exact.
  const int64_t first = x >> 3;  // kCellWidth, rounding toward minus infinity
  const int64_t c0 = std::max<int64_t>(first, 0);
  const int64_t c1 = std::min<int64_t>(first + count, columns_);
  const auto write = [&](int64_t from, int64_t to) {
    if (to <= from) return;
    const size_t at = Index(static_cast<int>(from), row), n = static_cast<size_t>(to - from);
    if (n >= 32 && haveAvx2) {
      TextRunAvx2(&glyphs_[at], bytes + (from - first), &texts_[at], &backs_[at], n, text, bk,
                  opaque);
      return;
    }
    std::memcpy(&glyphs_[at], bytes + (from - first), n);
    FillWords(&texts_[at], n, text);
    if (opaque) FillWords(&backs_[at], n, bk);
  };
  const auto writeCells = [&](int64_t from, int64_t to) {
    write(from, to);
    if (to > from)
      ClearCharacters(Index(static_cast<int>(from), row), Index(static_cast<int>(to), row));
  };
  if (clip.empty()) {
    writeCells(c0, c1);
    return;
  }
  // A clip rectangle takes the row when it holds the row's top pixels, then the columns whose
  // left pixel it holds.
  const int top = row * kCellHeight;
  for (const RECT& piece : clip) {
    if (top < piece.top || top >= piece.bottom) continue;
    writeCells(std::max<int64_t>(c0, (int64_t{piece.left} + kCellWidth - 1) >> 3),
               std::min<int64_t>(c1, (int64_t{piece.right} + kCellWidth - 1) >> 3));
  }
}

void CellSurface::Characters(int x, int y, const char32_t* chars, const uint8_t* cells, int count,
                             FontKind font, COLORREF text, COLORREF bk, bool opaque,
                             const Region& clip) {
  (void)font;  // every font puts one glyph in one cell here
  if (chars == nullptr || cells == nullptr || count <= 0) return;
  const int row = CellOf(y, kCellHeight);
  // A surface without columns has no row to point into.
  if (row < 0 || row >= rows_ || columns_ <= 0) return;
  if (chars_.empty()) chars_.assign(glyphs_.size(), kNoCharacter);
  const int top = row * kCellHeight;
  // A cell is drawn when it lies in the surface and the clip holds its top-left pixel. One clip
  // rectangle (a paint's) gives the row one run of columns.
  int64_t from = 0, to = columns_;
  if (clip.size() == 1) {
    const RECT& piece = clip[0];
    if (top < piece.top || top >= piece.bottom) return;
    from = std::max<int64_t>(from, (int64_t{piece.left} + kCellWidth - 1) >> 3);
    to = std::min<int64_t>(to, (int64_t{piece.right} + kCellWidth - 1) >> 3);
  }
  const bool pieces = clip.size() > 1;
  const auto shown = [&](int64_t column) {
    if (column < from || column >= to) return false;
    if (!pieces) return true;
    for (const RECT& piece : clip) {
      if (top >= piece.top && top < piece.bottom && column * kCellWidth >= piece.left &&
          column * kCellWidth < piece.right) {
        return true;
      }
    }
    return false;
  };
  const size_t base = Index(0, row);
  uint8_t* glyphs = &glyphs_[base];
  char32_t* characters = &chars_[base];
  COLORREF* texts = &texts_[base];
  COLORREF* backs = &backs_[base];
  const auto put = [&](int64_t column, uint8_t glyph, char32_t character) {
    glyphs[column] = glyph;
    characters[column] = character;
    texts[column] = text;
    if (opaque) backs[column] = bk;
  };
  int64_t column = x >> 3;  // kCellWidth, rounding toward minus infinity
  std::u32string cluster;
  if (!pieces) {
    // One run of columns: each cell's glyph and character, then the run's colours at once.
    const int64_t start = column;
    for (int i = 0; i < count;) {
      const char32_t c = chars[i];
      const int width = cells[i];
      int end = i + 1;
      while (end < count && cells[end] == 0) ++end;
      if (column >= from && column < to) {
        if (end > i + 1) {
          cluster.assign(chars + i, chars + end);
          glyphs[column] = 0x20;
          characters[column] = Intern(cluster);
        } else if (c < 0x80) {
          glyphs[column] = static_cast<uint8_t>(c);
          characters[column] = kNoCharacter;
        } else if (c >= kByteAsCharacter + 0x80 && c <= kByteAsCharacter + 0xFF) {
          glyphs[column] = static_cast<uint8_t>(c & 0xFF);
          characters[column] = kNoCharacter;
        } else {
          glyphs[column] = 0x20;
          characters[column] = c;
        }
      }
      if (width == 2 && column + 1 >= from && column + 1 < to) {
        glyphs[column + 1] = 0x20;
        characters[column + 1] = kWideRight;
      }
      column += width;
      i = end;
    }
    const int64_t a = std::max(start, from), b = std::min(column, to);
    if (b > a) {
      FillWords(texts + a, static_cast<size_t>(b - a), text);
      if (opaque) FillWords(backs + a, static_cast<size_t>(b - a), bk);
    }
    return;
  }
  for (int i = 0; i < count;) {
    const char32_t c = chars[i];
    const int width = cells[i];
    if (i + 1 < count && cells[i + 1] == 0) {
      // A character with the marks drawn onto it.
      int end = i + 1;
      while (end < count && cells[end] == 0) ++end;
      if (shown(column)) {
        cluster.assign(chars + i, chars + end);
        put(column, 0x20, Intern(cluster));
      }
      i = end;
    } else {
      if (shown(column)) {
        if (c < 0x80) {
          put(column, static_cast<uint8_t>(c), kNoCharacter);
        } else if (c >= kByteAsCharacter + 0x80 && c <= kByteAsCharacter + 0xFF) {
          put(column, static_cast<uint8_t>(c & 0xFF), kNoCharacter);
        } else {
          put(column, 0x20, c);
        }
      }
      ++i;
    }
    if (width == 2 && shown(column + 1)) put(column + 1, 0x20, kWideRight);
    column += width;
  }
}

void CellSurface::Frame(const RECT& rect, COLORREF pen, COLORREF fill, const Region& clip) {
  // A cell takes the colour of its top-left pixel: the outline's where that pixel is on it.
  ForRuns(rect, clip, [&](size_t first, size_t end) {
    for (size_t i = first; i < end; ++i) {
      const int x = static_cast<int>(i % static_cast<size_t>(columns_)) * kCellWidth;
      const int y = static_cast<int>(i / static_cast<size_t>(columns_)) * kCellHeight;
      const bool outline =
          x == rect.left || y == rect.top || x == rect.right - 1 || y == rect.bottom - 1;
      Blank(i, i + 1, outline ? pen : fill);
    }
  });
}

void CellSurface::Scroll(int dx, int dy, const RECT& area) {
  // Whole cells only: a distance that is not a multiple of the cell size is cut toward zero.
  const int dc = dx / kCellWidth, dr = dy / kCellHeight;
  if (dc == 0 && dr == 0) return;
  // A cell of the area takes the cell (dc, dr) before it when that one is in the area too.
  const Cells inArea = Meet(CellsOf(area), Cells{0, columns_, 0, rows_});
  if (inArea.Empty()) return;
  const int64_t sc0 = static_cast<int64_t>(inArea.c0) + dc;
  const int64_t sc1 = static_cast<int64_t>(inArea.c1) + dc;
  const int64_t sr0 = static_cast<int64_t>(inArea.r0) + dr;
  const int64_t sr1 = static_cast<int64_t>(inArea.r1) + dr;
  const int c0 = static_cast<int>(std::max<int64_t>(inArea.c0, sc0));
  const int c1 = static_cast<int>(std::min<int64_t>(inArea.c1, sc1));
  const int r0 = static_cast<int>(std::max<int64_t>(inArea.r0, sr0));
  const int r1 = static_cast<int>(std::min<int64_t>(inArea.r1, sr1));
  if (c1 <= c0 || r1 <= r0) return;
  const size_t n = static_cast<size_t>(c1 - c0);
  // Rows move in the order that reads each source row before it is overwritten.
  const auto move = [&](int r) {
    const size_t to = Index(c0, r), from = Index(c0 - dc, r - dr);
    std::memmove(&glyphs_[to], &glyphs_[from], n);
    std::memmove(&texts_[to], &texts_[from], n * sizeof(COLORREF));
    std::memmove(&backs_[to], &backs_[from], n * sizeof(COLORREF));
    if (!chars_.empty()) std::memmove(&chars_[to], &chars_[from], n * sizeof(char32_t));
  };
  if (c0 == 0 && c1 == columns_) {  // whole rows: one block
    const size_t to = Index(0, r0), from = Index(0, r0 - dr), m = Index(0, r1) - to;
    std::memmove(&glyphs_[to], &glyphs_[from], m);
    std::memmove(&texts_[to], &texts_[from], m * sizeof(COLORREF));
    std::memmove(&backs_[to], &backs_[from], m * sizeof(COLORREF));
    if (!chars_.empty()) std::memmove(&chars_[to], &chars_[from], m * sizeof(char32_t));
  } else if (dr > 0) {
    for (int r = r1 - 1; r >= r0; --r) move(r);
  } else {
    for (int r = r0; r < r1; ++r) move(r);
  }
}

}  // namespace platform::headless
