// The hex view: the document's bytes as rows of 16 with their file offsets, the bytes in hex
// and as characters; and FormatHexRow, the row text that copying and printing reuse too.
#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "display/display.h"
#include "display/farpage.h"
#include "display/viewrows.h"
#include "fileaccess/document.h"
#include "fileaccess/filewindow.h"
#include "search/engine/pattern.h"
#include "state/hexrows.h"

namespace {

constexpr int kRowWidth = kHexRowBytes;
constexpr char kHexDigits[] = "0123456789abcdef";

// For every byte value its two lowercase digits with the blank after them (and one spare byte,
// so a group is one 4-byte copy), and the character the row shows for it: a row costs no
// formatting call per byte.
struct RowTables {
  char group[256][4];
  char shown[256];
  char pair[256][2];  // the two digits alone, for the offset
  constexpr RowTables() : group(), shown(), pair() {
    for (int b = 0; b < 256; ++b) {
      group[b][0] = pair[b][0] = kHexDigits[b >> 4];
      group[b][1] = pair[b][1] = kHexDigits[b & 15];
      group[b][2] = ' ';
      group[b][3] = ' ';
      shown[b] = (b >= 0x20 && b <= 0x7E) ? static_cast<char>(b) : '.';
    }
  }
};
constexpr RowTables kRowTables;

// The offset as at least `width` lowercase digits and two blanks, cut to width + 2 characters.
char* WriteOffset(char* out, uint64_t offset, int width) {
  if (width == kHexOffsetDigits && offset < 0x1000000) {
    std::memcpy(out, kRowTables.pair[offset >> 16], 2);
    std::memcpy(out + 2, kRowTables.pair[(offset >> 8) & 0xFF], 2);
    std::memcpy(out + 4, kRowTables.pair[offset & 0xFF], 2);
    out[6] = out[7] = ' ';
    return out + 8;
  }
  int digits = width;
  while (digits < 16 && (offset >> (4 * digits)) != 0) ++digits;
  for (int i = 0; i < width + 2; ++i) {
    out[i] = i < digits ? kHexDigits[(offset >> (4 * (digits - 1 - i))) & 15] : ' ';
  }
  return out + width + 2;
}

int ClampDigits(int digits) {
  return digits < kHexOffsetDigits ? kHexOffsetDigits : (digits > 16 ? 16 : digits);
}

// Moves the window one block on when it can; answers the bytes the buffer moved by (0 when it
// stayed). A slide whose read fails still moves the lower half, so the offset is what counts.
int64_t SlideOn(Document& doc) {
  if (display_rows::WindowHoldsFileEnd(doc)) return 0;
  const uint64_t before = doc.window.bufferFileOffset;
  SlideForward(doc);
  return static_cast<int64_t>(doc.window.bufferFileOffset - before);
}

// The groups and characters of a whole row, after its offset at p.
void FullRow(char* p, const uint8_t* source) {
  for (int j = 0; j < kRowWidth; ++j) std::memcpy(p + 3 * j, kRowTables.group[source[j]], 4);
  p += 3 * kRowWidth;
  p[0] = ' ';
  p[1] = '|';
  for (int j = 0; j < kRowWidth; ++j) p[2 + j] = kRowTables.shown[source[j]];
  p[2 + kRowWidth] = '|';
  p[3 + kRowWidth] = '\0';
}

// Where each of a whole row's 48 group bytes comes from, for three 16-byte stores: the index
// of its digit among the row's 32 digits (first 16 in one register, last 16 in the other), or
// a blank.
struct GroupShuffles {
  uint8_t first[3][16];   // digits 0-15, 0x80 elsewhere
  uint8_t second[3][16];  // digits 16-31, 0x80 elsewhere
  uint8_t blanks[3][16];  // ' ' where the group's blank goes
  constexpr GroupShuffles() : first(), second(), blanks() {
    for (int p = 0; p < 3 * kRowWidth; ++p) {
      const int digit = 2 * (p / 3) + p % 3;
      const bool blank = p % 3 == 2;
      uint8_t* const a = &first[p / 16][p % 16];
      uint8_t* const b = &second[p / 16][p % 16];
      *a = !blank && digit < 16 ? static_cast<uint8_t>(digit) : 0x80;
      *b = !blank && digit >= 16 ? static_cast<uint8_t>(digit - 16) : 0x80;
      blanks[p / 16][p % 16] = blank ? ' ' : 0;
    }
  }
};
constexpr GroupShuffles kGroupShuffles;

__attribute__((target("ssse3"))) __m128i Load(const uint8_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// FullRow with byte shuffles: digits by table lookup in a register, the characters by one
// range compare.
__attribute__((target("ssse3"))) void FullRowSsse3(char* p, const uint8_t* source) {
  const __m128i v = Load(source);
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i digits = Load(reinterpret_cast<const uint8_t*>(kHexDigits));
  const __m128i high = _mm_shuffle_epi8(digits, _mm_and_si128(_mm_srli_epi16(v, 4), nibble));
  const __m128i low = _mm_shuffle_epi8(digits, _mm_and_si128(v, nibble));
  const __m128i first = _mm_unpacklo_epi8(high, low), second = _mm_unpackhi_epi8(high, low);
  for (int c = 0; c < 3; ++c) {
    const __m128i part =
        _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(first, Load(kGroupShuffles.first[c])),
                                  _mm_shuffle_epi8(second, Load(kGroupShuffles.second[c]))),
                     Load(kGroupShuffles.blanks[c]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16 * c), part);
  }
  p += 3 * kRowWidth;
  p[0] = ' ';
  p[1] = '|';
  // 0x20..0x7E moved by 0x60 are exactly the signed bytes below -33.
  const __m128i printable =
      _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(0x60)), _mm_set1_epi8(-33));
  const __m128i shown =
      _mm_or_si128(_mm_and_si128(printable, v), _mm_andnot_si128(printable, _mm_set1_epi8('.')));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 2), shown);
  p[2 + kRowWidth] = '|';
  p[3 + kRowWidth] = '\0';
}

const bool haveSsse3 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3") != 0;
}();

// A whole row, as FormatHexRow makes it: the paint's rows are nearly all whole.
void FormatWholeRow(char* out, const uint8_t* source, uint64_t offset, int digits) {
  char* p = WriteOffset(out, offset, digits);
  if (haveSsse3) {
    FullRowSsse3(p, source);
  } else {
    FullRow(p, source);
  }
}

// A page whose top row the count has not reached: its rows are the file's bytes from the far
// top row's offset, read through the document; no line number is needed, and none is marked.
void PaintFarHexRows(HWND window, Document& doc, View& view, HDC dc, const PAINTSTRUCT& paint) {
  display_rows::NoteUpdateRect(window, view, paint);
  const int rows = std::max<int>(view.pageLines, 1);
  std::vector<uint8_t> bytes(static_cast<size_t>(rows) * kRowWidth);
  const size_t got = ReadDocumentBytes(doc, FileOffset(view.farTop), bytes.data(), bytes.size());
  const int x = view.charWidth * (1 - view.firstColumn);
  const int digits = DocumentOffsetDigits(doc);
  const int rowLength = HexRowLength(digits);
  char text[kHexRowRoom];
  for (int row = 0; row < rows && static_cast<size_t>(row) * kRowWidth < got; ++row) {
    const size_t at = static_cast<size_t>(row) * kRowWidth;
    const auto count = static_cast<int32_t>(std::min<size_t>(got - at, kRowWidth));
    // Go To's row is drawn inverted once.
    const bool inverted = row == 0 && view.highlightFound == 1;
    display_rows::SetLineColors(dc, view, inverted);
    FormatHexRow(text, bytes.data() + at, count, kRowWidth, static_cast<uint64_t>(view.farTop) + at,
                 digits);
    TextOut(dc, x, row * view.lineHeight, text, rowLength);
    if (inverted) view.foundLineOnScreen = true;
  }
  view.highlightFound = 0;
  view.paintFailed = false;
  view.vScrollPos = ThumbOfOffset(doc, view, view.farTop);
  SetScrollPos(window, SB_VERT, view.vScrollPos, TRUE);
}

// A match's bytes [from, to) in the row at offset: their hex digits and their characters drawn
// again in back, the match's colour; false when the row holds none of them.
bool DrawMatchBytes(HDC dc, const View& view, int x, int y, const char* text, uint64_t offset,
                    int32_t rowBytes, int digits, uint64_t from, uint64_t to, COLORREF back) {
  const uint64_t first = std::max(from, offset);
  const uint64_t last = std::min(to, offset + static_cast<uint64_t>(rowBytes));
  if (first >= last) return false;
  SetTextColor(dc, display_rows::kMatchText);
  SetBkColor(dc, back);
  const int groups = digits + 2;                      // the first byte's hex digits
  const int characters = groups + 3 * kRowWidth + 2;  // its character, after " |"
  const auto j0 = static_cast<int>(first - offset);
  const auto n = static_cast<int>(last - first);
  // The digits and the blank between two bytes of the match; the characters in a run.
  TextOut(dc, x + (groups + 3 * j0) * view.charWidth, y, text + groups + 3 * j0, 3 * n - 1);
  TextOut(dc, x + (characters + j0) * view.charWidth, y, text + characters + j0, n);
  return true;
}

// Highlight Matches: the other matches of the last search that lie in the page's bytes
// [from, to), as [start, end) offsets in file order (at most a page's worth).
std::vector<std::pair<uint64_t, uint64_t>> PageMatches(Document& doc, const View& view,
                                                       uint64_t from, uint64_t to) {
  std::vector<std::pair<uint64_t, uint64_t>> out;
  if (!view.highlightMatches || view.lastPattern == nullptr || from >= to) return out;
  const Pattern& pattern = *view.lastPattern;
  const bool regex = pattern.kind() == PatternKind::regex;
  // A match that begins before the page or ends after it shows in part: the bytes around the
  // page are looked at too, for an expression up to the ends of the page's first and last lines.
  constexpr uint64_t kAround = 4096;
  const uint64_t reach = regex ? kAround : std::max<size_t>(pattern.fixedLength(), 1) - 1;
  const uint64_t size = doc.window.documentSize;
  const uint64_t start = from > reach ? from - reach : 0;
  const uint64_t end = std::min(size, to + reach);
  std::vector<uint8_t> bytes(static_cast<size_t>(end - start));
  bytes.resize(
      ReadDocumentBytes(doc, FileOffset(static_cast<int64_t>(start)), bytes.data(), bytes.size()));
  const uint8_t* b = bytes.data();
  size_t first = 0, count = bytes.size();
  Matcher matcher(pattern);
  const size_t most = static_cast<size_t>(to - from) + 1;
  if (!regex) {
    for (size_t at = 0; at < count && out.size() < most;) {
      size_t k = 0;
      if (matcher.FindFixed(b + at, count - at, false, &k) != MatchStatus::found) break;
      const uint64_t s = start + at + k;
      if (s + pattern.fixedLength() > from && s < to)
        out.emplace_back(s, s + pattern.fixedLength());
      at += k + 1;
    }
    return out;
  }
  // Whole lines only: from after the first LF before the page, up to the last LF after it.
  if (start > 0) {
    const void* lf = std::memchr(b, '\n', static_cast<size_t>(from - start));
    if (lf == nullptr) return out;  // a line longer than looked at: left unmarked
    first = static_cast<size_t>(static_cast<const uint8_t*>(lf) - b) + 1;
  }
  bool ended = end == size;
  if (!ended) {
    const void* lf = memrchr(b + (to - start), '\n', static_cast<size_t>(end - to));
    if (lf == nullptr) return out;
    count = static_cast<size_t>(static_cast<const uint8_t*>(lf) - b);
    ended = true;
  }
  if (count < first) return out;
  for (size_t at = 0; at <= count - first && out.size() < most;) {
    size_t s = 0, e = 0;
    if (matcher.FindInLines(b + first, count - first, at, true, ended, &s, &e) !=
        MatchStatus::found) {
      break;
    }
    const uint64_t ms = start + first + s, me = start + first + e;
    if (e > s && me > from && ms < to) out.emplace_back(ms, me);
    at = e > s ? e : s + 1;
  }
  return out;
}

}  // namespace

int HexOffsetDigits(int64_t size) {
  if (size <= int64_t{1} << 24) return kHexOffsetDigits;
  const auto last = static_cast<uint64_t>(size - 1);
  int digits = kHexOffsetDigits;
  while (digits < 16 && (last >> (4 * digits)) != 0) ++digits;
  return digits;
}

int DocumentOffsetDigits(const Document& doc) {
  return HexOffsetDigits(doc.fileSize);
}

char* FormatHexRow(char* out, const uint8_t* source, int32_t count, int16_t rowWidth,
                   uint64_t offset, int offsetDigits) {
  // Only 16-byte rows fit the 75 characters; anything else is held to them.
  int width = rowWidth;
  if (width < 0) width = 0;
  if (width > kRowWidth) width = kRowWidth;
  int shown = count < 0 ? 0 : count;
  if (shown > width) shown = width;
  if (source == nullptr) shown = 0;

  const int digits = ClampDigits(offsetDigits);
  if (shown == kRowWidth) {
    FormatWholeRow(out, source, offset, digits);
    return out;
  }
  char* p = WriteOffset(out, offset, digits);
  // Each copy writes one byte past its group, which the next group or the blanks overwrite.
  for (int j = 0; j < shown; ++j, p += 3) std::memcpy(p, kRowTables.group[source[j]], 4);
  std::memset(p, ' ', static_cast<size_t>(3 * (width - shown)));
  p += 3 * (width - shown);
  *p++ = ' ';
  *p++ = '|';
  for (int j = 0; j < shown; ++j) *p++ = kRowTables.shown[source[j]];
  *p++ = '|';
  std::memset(p, ' ', static_cast<size_t>(width - shown));
  p += width - shown;
  *p = '\0';
  return out;
}

void PaintHexView(HWND window, Document& doc, View& view) {
  const LineNumber targetLine = view.scrollToLine;
  if (view.hexSkipLine != kNoLine &&
      (view.targetTopLine != view.hexSkipLine || targetLine != kNoLine ||
       view.firstPaintDone == 0 || doc.window.rowScheme != RowScheme::lines)) {
    // The page leaves the row Go To went to: every row moves, whatever the paint was for.
    view.hexSkipLine = kNoLine;
    InvalidateRect(window, nullptr, TRUE);
  }
  display_rows::RepaintAllAfterFailure(window, view);
  view.paintFailed = false;
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);

  if (doc.fileLoaded == 1 && doc.window.buffer != nullptr && view.farTop >= 0 &&
      view.firstPaintDone == 1) {
    SelectObject(dc, view.displayFont);
    PaintFarHexRows(window, doc, view, dc, paint);
  } else if (doc.fileLoaded == 1 && doc.window.buffer != nullptr) {
    SelectObject(dc, view.displayFont);
    LineNumber top;
    if (view.firstPaintDone == 0) {
      // The hex row, its margin and one more column.
      display_rows::SetUpFirstPaint(
          window, doc, view, dc,
          HexRowLength(DocumentOffsetDigits(doc)) + kHexLineWidth - kHexRowLength);
      view.firstPaintDone = 1;
      top = LineNumber(0);
    } else {
      top = display_rows::ClampTop(doc, view, view.targetTopLine);
    }
    if (targetLine != kNoLine) {
      view.scrollToLine = kNoLine;
      top = display_rows::TopForFoundLine(doc, view, targetLine);
    }
    const LineNumber lineCount = doc.lineCount;
    const LineNumber bottom = std::min(top + view.pageLines, lineCount);
    view.bottomLine = bottom;

    // Positions are kept as distances from the buffer's first byte: a row may lie beyond the
    // data until the window has moved on.
    int64_t topPosition = 0;
    int64_t skipped = 0;  // bytes of the top line above the top row
    if (doc.window.dataEnd > doc.window.buffer && lineCount > LineNumber(0)) {
      PositionWindow(doc, top);
      topPosition = (LineStart(doc, top) - doc.window.buffer) & ~int64_t{15};
      if (view.hexSkipLine == top) {
        const int64_t rowStart = static_cast<int64_t>(doc.window.bufferFileOffset) + topPosition;
        skipped = std::max<int64_t>(view.hexTopOffset - rowStart, 0);
        topPosition += skipped;
      }
    } else {
      doc.window.lineBufferOffset = 0;
    }
    view.topAddress = doc.window.buffer + topPosition;
    view.topLine = top;
    view.targetTopLine = view.paintedTopLine = top;

    display_rows::NoteUpdateRect(window, view, paint);
    const int firstRow = display_rows::FirstRowToPaint(view, paint);
    LineNumber line = top + firstRow;
    int row = firstRow;
    const uint64_t topOffset = doc.window.bufferFileOffset +
                               (doc.window.lineBufferOffset & ~uint32_t{15}) +
                               static_cast<uint64_t>(skipped);
    int64_t position = topPosition + int64_t{kRowWidth} * firstRow;
    const int x = view.charWidth * (1 - view.firstColumn);
    const int digits = DocumentOffsetDigits(doc);
    const int rowLength = HexRowLength(digits);
    char text[kHexRowRoom];
    bool topRowLost = false;
    // The colours go to the context only when a row's differ from the row before's.
    int colorsSet = -1;  // -1 none yet, else whether the inverse ones are set
    const std::vector<std::pair<uint64_t, uint64_t>> others =
        PageMatches(doc, view, topOffset + static_cast<uint64_t>(kRowWidth) * (line - top),
                    topOffset + static_cast<uint64_t>(kRowWidth) * (bottom - top));

    while (line < bottom) {
      int64_t available = doc.window.dataEnd - doc.window.buffer - position;
      // A page that reaches the end of the window's data moves the window on; it ends early
      // only where the file ends.
      while (available < kRowWidth) {
        const int64_t moved = SlideOn(doc);
        if (moved == 0) break;
        position -= moved;
        topPosition -= moved;
        available = doc.window.dataEnd - doc.window.buffer - position;
      }
      if (topPosition < 0) topRowLost = true;
      if (available <= 0 || position < 0) break;
      const int32_t rowBytes = available < kRowWidth ? static_cast<int32_t>(available) : kRowWidth;

      const bool highlighted = display_rows::Highlighted(view, line);
      if (colorsSet != static_cast<int>(highlighted)) {
        display_rows::SetLineColors(dc, view, highlighted);
        colorsSet = static_cast<int>(highlighted);
      }
      const uint64_t rowOffset = topOffset + static_cast<uint64_t>(kRowWidth) * (line - top);
      if (rowBytes == kRowWidth) {
        FormatWholeRow(text, doc.window.buffer + position, rowOffset, digits);
      } else {
        FormatHexRow(text, doc.window.buffer + position, rowBytes, kRowWidth, rowOffset, digits);
      }
      TextOut(dc, x, row * view.lineHeight, text, rowLength);
      for (const auto& [from, to] : others) {
        if (from >= rowOffset + kRowWidth) break;
        if (DrawMatchBytes(dc, view, x, row * view.lineHeight, text, rowOffset, rowBytes, digits,
                           from, to, display_rows::kOtherMatchBack)) {
          colorsSet = -1;
        }
      }
      if (view.foundOffset >= 0 && view.foundLength > 0 &&
          DrawMatchBytes(dc, view, x, row * view.lineHeight, text, rowOffset, rowBytes, digits,
                         static_cast<uint64_t>(view.foundOffset),
                         static_cast<uint64_t>(view.foundOffset) + view.foundLength,
                         display_rows::kFoundMatchBack)) {
        colorsSet = -1;
      }
      ++row;
      if (view.highlightFound == 1 && line == view.foundLine) {
        display_rows::SetLineColors(dc, view, false);
        colorsSet = 0;
        view.foundLineOnScreen = true;
        view.highlightFound = 0;
      }
      position += kRowWidth;
      ++line;
      if (rowBytes < kRowWidth) break;  // the file ends in this row
    }

    if (topRowLost) {
      // The window moved past the top row: bring it back so topAddress stays a place in it.
      PositionWindow(doc, top);
      topPosition = (LineStart(doc, top) - doc.window.buffer) & ~int64_t{15};
    }
    view.topAddress = doc.window.buffer + topPosition;
    view.targetTopLine = view.paintedTopLine = top;
    view.topLine = top;
    view.vScrollPos = ThumbPosition(doc, view, top);
    SetScrollPos(window, SB_VERT, view.vScrollPos, TRUE);
  }

  ValidateRect(window, nullptr);
  EndPaint(window, &paint);
}
