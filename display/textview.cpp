// The text view: one display line per row in the OEM font, with the ASCII filter, the found
// line and the marked block in the inverse colours; and LineCells, the one answer to which
// bytes and cells a row shows from a first cell.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/farpage.h"
#include "display/textcells.h"
#include "display/viewlines.h"
#include "display/viewrows.h"
#include "display/wraprows.h"
#include "fileaccess/document.h"
#include "fileaccess/filewindow.h"
#include "fileaccess/lineends.h"
#include "fileaccess/linefind.h"
#include "fileaccess/scan.h"
#include "search/engine/pattern.h"
#include "state/hexrows.h"

namespace {

// Bytes a paint walks past a row's last cell to measure a line that goes on past the window.
constexpr int64_t kMeasureBytes = int64_t{4} << 20;

// Blanked by the filter: NUL, backspace, tab, vertical tab, form feed and CR.
constexpr bool Filtered(uint8_t byte) {
  return byte == 0x00 || byte == 0x08 || byte == 0x09 || byte == 0x0B || byte == 0x0C ||
         byte == 0x0D;
}

// The walk over a line's cells: cells [first, end) go to out, the rest are only counted.
struct Walk {
  int64_t first = 0;
  int64_t end = 0;
  bool filter = false;
  uint8_t* out = nullptr;
  int64_t cell = 0;  // cells of the line so far
};

int64_t NextTabStop(int64_t cell) {
  return (cell / 8 + 1) * 8;
}

// The blanks of a tab that reach into the shown cells.
void WriteTabBlanks(Walk& w, int64_t from, int64_t to) {
  const int64_t a = std::max(from, w.first);
  const int64_t b = std::min(to, w.end);
  if (a < b) std::memset(w.out + (a - w.first), ' ', static_cast<size_t>(b - a));
}

// Cells of a run of bytes that is only counted: a tab run's bytes are one cell each.
void CountCells(Walk& w, const uint8_t* p, const uint8_t* e) {
  if (!w.filter) {
    w.cell += e - p;
    return;
  }
  while (p < e) {
    const auto* tab = static_cast<const uint8_t*>(std::memchr(p, '\t', static_cast<size_t>(e - p)));
    if (tab == nullptr) {
      w.cell += e - p;
      return;
    }
    w.cell = NextTabStop(w.cell + (tab - p));
    p = tab + 1;
  }
}

// One piece of the line's bytes, in order.
void Feed(Walk& w, const uint8_t* p, const uint8_t* e) {
  while (p < e && w.cell < w.first) {
    // Before the shown cells: only where the tabs are matters.
    const size_t span = static_cast<size_t>(std::min<int64_t>(e - p, w.first - w.cell));
    const auto* tab = w.filter ? static_cast<const uint8_t*>(std::memchr(p, '\t', span)) : nullptr;
    if (tab == nullptr) {
      p += span;
      w.cell += static_cast<int64_t>(span);
      continue;
    }
    const int64_t at = w.cell + (tab - p);
    w.cell = NextTabStop(at);
    WriteTabBlanks(w, at, w.cell);
    p = tab + 1;
  }
  for (; p < e && w.cell < w.end; ++p) {
    const uint8_t byte = *p;
    if (w.filter && byte == 0x09) {
      const int64_t at = w.cell;
      w.cell = NextTabStop(at);
      WriteTabBlanks(w, at, w.cell);
    } else {
      w.out[w.cell - w.first] = w.filter && Filtered(byte) ? ' ' : byte;
      ++w.cell;
    }
  }
  if (p < e) CountCells(w, p, e);
}

MeasuredLine& MeasuredSlot(View& view, int64_t start) {
  return view.measured[static_cast<uint64_t>(start) % std::size(view.measured)];
}

void ForgetMeasuredLines(View& view) {
  for (MeasuredLine& line : view.measured) line = MeasuredLine{};
}

int64_t DocumentSize(const Document& doc) {
  return static_cast<int64_t>(doc.window.documentSize);
}

}  // namespace

LineBytes TextLineBytes(Document& doc, const uint8_t* address, int32_t length) {
  LineBytes line;
  line.document = &doc;
  line.held = address;
  line.heldLength = length > 0 ? static_cast<size_t>(length) : 0;
  if (address == nullptr || doc.lineBreakText != 1) return line;
  const int64_t start =
      static_cast<int64_t>(doc.window.bufferFileOffset) + (address - doc.window.buffer);
  if (address + line.heldLength != doc.window.dataEnd ||
      start + static_cast<int64_t>(line.heldLength) >= DocumentSize(doc)) {
    return line;
  }
  // A CR at the window's end may be the one before the line's LF: the file decides.
  line.heldLength -= CrBefore(LineEndsOf(doc.characterSet), address, address + line.heldLength);
  line.goesOn = true;
  line.next = start + static_cast<int64_t>(line.heldLength);
  return line;
}

size_t LinePiece(const uint8_t* read, size_t got, bool* ended, int64_t offset, LineEnds ends) {
  const size_t past = FindLineEnd(ends, read, got, static_cast<uint64_t>(offset));
  if (past != kNoLineEnd) {
    *ended = true;
    const size_t lf = past - LineFeedBytes(ends);
    return lf - CrBefore(ends, read, read + lf);
  }
  if (got < kLineChunk) {
    *ended = true;  // the document ends in this piece
    return got;
  }
  return got - CrBefore(ends, read, read + got);  // the CR read again with what follows it
}

RowCells LineCells(const LineBytes& line, int64_t first, uint32_t cells, bool filter, uint8_t* out,
                   int64_t measureBytes) {
  Walk w;
  w.first = first < 0 ? 0 : first;
  w.end = w.first + cells;
  w.filter = filter;
  w.out = out;
  w.cell = line.cell;
  if (line.held != nullptr) Feed(w, line.held, line.held + line.heldLength);
  bool ended = !line.goesOn;
  int64_t at = line.next;
  int64_t walkedPast = 0;  // bytes walked after the last shown cell
  static uint8_t chunk[kLineChunk];
  while (!ended && (w.cell < w.end || walkedPast < measureBytes)) {
    const size_t got = line.document == nullptr
                           ? 0
                           : ReadDocumentBytes(*line.document, FileOffset(at), chunk, kLineChunk);
    if (got == 0) {
      ended = true;
      break;
    }
    const size_t piece = LinePiece(chunk, got, &ended, at, LineEndsOf(line.document->characterSet));
    const bool shown = w.cell >= w.end;
    Feed(w, chunk, chunk + piece);
    if (shown) walkedPast += static_cast<int64_t>(piece);
    at += static_cast<int64_t>(piece);
  }
  RowCells result;
  result.count = static_cast<uint32_t>(std::max<int64_t>(0, std::min(w.cell, w.end) - w.first));
  result.reached = w.cell;
  result.ended = ended;
  return result;
}

uint16_t FilterLine(const uint8_t* line, uint16_t count, uint8_t* out, uint16_t size) {
  LineBytes bytes;
  bytes.held = line;
  bytes.heldLength = std::min(count, size);
  return static_cast<uint16_t>(LineCells(bytes, 0, size, true, out, 0).count);
}

namespace {

// Fills the update rectangle with the class background brush, realigned to the window.
void FillUpdateRect(HWND window, const View& view, HDC dc, const RECT& rect) {
  HBRUSH brush = reinterpret_cast<HBRUSH>(GetClassWord(window, GCW_HBRBACKGROUND));
  SetBkMode(dc, OPAQUE);
  SetTextColor(dc, view.colors.textColor);
  SetBkColor(dc, view.colors.backgroundColor);
  if (brush == nullptr) return;
  SelectObject(dc, brush);
  UnrealizeObject(brush);
  SetBrushOrg(dc, 0, 0);
  if (Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom)) FillRect(dc, &rect, brush);
}

// The widths the last paint measured of the lines it drew lately (a scroll keeps the rows it
// moves without painting them again).
void NoteLineWidth(View& view, LineNumber line, int64_t width) {
  for (auto& [known, known_width] : view.paintedWidths) {
    if (known == line) {
      known_width = width;
      return;
    }
  }
  if (view.paintedWidths.size() >= 4 * static_cast<size_t>(std::max<int>(view.pageLines, 64))) {
    std::erase_if(view.paintedWidths, [&](const std::pair<LineNumber, int64_t>& known) {
      return known.first < view.topLine || known.first >= view.bottomLine;
    });
  }
  view.paintedWidths.emplace_back(line, width);
}

// The cells a row shows: every whole and partial column of the client area.
uint32_t ShownCells(const View& view) {
  const int columns = view.charWidth > 0 ? view.clientWidth / view.charWidth : 0;
  return static_cast<uint32_t>(std::max(columns, 0) + 2);
}

// True when the document's last byte is no LF: its last line has no column after its cells.
bool DocumentEndsUnended(Document& doc) {
  const int64_t size = DocumentSize(doc);
  const LineEnds ends = LineEndsOf(doc.characterSet);
  const size_t feed = LineFeedBytes(ends);
  uint8_t last[2] = {'\n', 0};
  return size >= static_cast<int64_t>(feed) &&
         ReadDocumentBytes(doc, FileOffset(size - static_cast<int64_t>(feed)), last, feed) ==
             feed &&
         !EndsWithLineFeed(ends, last, feed);
}

// Draws one row of a text document from `first` on and answers the width its line needs of
// the horizontal range (its cells and the column after them, the LF's, which the document's
// unended last line has not). Outside OEM a row's characters go to buffer as char32_t, `size`
// of them.
int64_t DrawRow(HDC dc, View& view, const DisplayOptions& options, int x, int y,
                const LineBytes& line, int64_t first, uint8_t* buffer, uint32_t cells,
                CharacterSet set, bool skipBom, int size, bool unended) {
  // A UTF-8 line of ASCII alone shows as its bytes do in the OEM set: drawn as bytes.
  const bool ascii = set == CharacterSet::utf8 && !line.goesOn && line.held != nullptr &&
                     AsciiPrefix(line.held, line.heldLength) == line.heldLength;
  const bool characters = set != CharacterSet::oem && !ascii;
  const bool filter = options.asciiFilter == 1;
  int64_t measure = kMeasureBytes;
  MeasuredLine* slot = nullptr;
  if (line.goesOn) {
    const int64_t start = line.next - static_cast<int64_t>(line.heldLength);
    slot = &MeasuredSlot(view, start);
    if (slot->start != start || slot->filter != filter || slot->set != set) {
      *slot = MeasuredLine{start, 0, false, filter, set};
    } else if (slot->ended || slot->width > first + 2 * int64_t{cells}) {
      measure = 0;  // the range already reaches past what this row shows
    }
  }
  RowCells shown;
  if (characters) {
    auto* out = reinterpret_cast<char32_t*>(buffer);
    const Utf8Cells row =
        LineCharacters(line, first, cells, filter, skipBom, out, size, measure, set);
    TextOutW(dc, x, y, out, row.elements);
    shown.reached = row.reached;
    shown.ended = row.ended;
  } else {
    shown = LineCells(line, first, cells, filter, buffer, measure);
    TextOut(dc, x, y, reinterpret_cast<const char*>(buffer), static_cast<int>(shown.count));
  }
  int64_t width = shown.reached;
  if (slot != nullptr) {
    if (shown.reached >= slot->width) {
      slot->width = shown.reached;
      slot->ended = shown.ended;
    }
    width = slot->width;
  }
  return unended ? width : width + 1;
}

// The colours of the found match and of the other matches on the page.
using display_rows::kFoundMatchBack;
using display_rows::kMatchText;
using display_rows::kOtherMatchBack;

// Bytes of a line beyond the window read to place a match in it.
constexpr uint64_t kPlaceBytes = uint64_t{4} << 20;

// The cells the first `bytes` bytes of the row's line take; -1 past what is read to place.
int64_t PrefixCells(const LineBytes& line, uint64_t bytes, bool filter, CharacterSet set,
                    bool skipBom) {
  LineBytes prefix;
  std::vector<uint8_t> joined;
  if (bytes <= line.heldLength) {
    prefix.held = line.held;
    prefix.heldLength = static_cast<size_t>(bytes);
  } else {
    if (!line.goesOn || line.document == nullptr || bytes > kPlaceBytes) return -1;
    joined.assign(line.held, line.held + line.heldLength);
    joined.resize(static_cast<size_t>(bytes));
    const size_t more = static_cast<size_t>(bytes) - line.heldLength;
    const size_t got = ReadDocumentBytes(*line.document, FileOffset(line.next),
                                         joined.data() + line.heldLength, more);
    if (got < more) return -1;
    prefix.held = joined.data();
    prefix.heldLength = joined.size();
  }
  if (set != CharacterSet::oem) {
    char32_t none[1];
    return LineCharacters(prefix, 0, 0, filter, skipBom, none, 0, 0, set).reached;
  }
  uint8_t none[1];
  return LineCells(prefix, 0, 0, filter, none, 0).reached;
}

struct Placed {
  int64_t from = 0, to = 0;  // cells
  bool found = false;
};

// The matches a row marks: the found one, and with Highlight Matches the others its line holds
// in the bytes the window has of it.
std::vector<Placed> RowMatches(const View& view, Matcher* matcher, LineNumber line,
                               const LineBytes& bytes, bool filter, CharacterSet set,
                               bool skipBom) {
  std::vector<Placed> out;
  const bool found = view.foundOffset >= 0 && line == view.foundLine && view.foundLength > 0;
  auto place = [&](uint64_t column, uint64_t length, bool isFound) {
    const int64_t a = PrefixCells(bytes, column, filter, set, skipBom);
    const int64_t b = a < 0 ? -1 : PrefixCells(bytes, column + length, filter, set, skipBom);
    if (a >= 0 && b > a) out.push_back({a, b, isFound});
  };
  if (matcher != nullptr && bytes.held != nullptr) {
    const uint8_t* h = bytes.held;
    const size_t n = bytes.heldLength;
    const bool regex = matcher->pattern().kind() == PatternKind::regex;
    for (size_t at = 0; at <= n;) {
      size_t s = 0, e = 0;
      if (regex) {
        if (matcher->FindInLines(h, n, at, true, !bytes.goesOn, &s, &e) != MatchStatus::found)
          break;
      } else {
        size_t k = 0;
        if (matcher->FindFixed(h + at, n - at, false, &k) != MatchStatus::found) break;
        s = at + k;
        e = s + matcher->pattern().fixedLength();
      }
      const bool isFound = found && static_cast<int64_t>(s) == view.foundColumn;
      if (e > s && !isFound) place(s, e - s, false);
      at = e > s ? e : s + 1;
    }
  }
  if (found) place(static_cast<uint64_t>(view.foundColumn), view.foundLength, true);
  return out;
}

// A page whose line numbers are not known yet: each row's line starts after the LF that ends
// the one before, found by reading on from it; no row is marked or found, as both go by number.
void PaintFarRows(HWND window, Document& doc, View& view, const DisplayOptions& options, HDC dc,
                  const PAINTSTRUCT& paint) {
  SetNumberColumns(window, view, 0);  // no number is known here
  const uint32_t cells = ShownCells(view);
  const int64_t first = std::max<int64_t>(view.firstColumn - 1, 0);
  const CharacterSet set = doc.characterSet;
  const int characters = static_cast<int>(cells) * 4;
  std::vector<uint8_t> buffer(
      set != CharacterSet::oem ? static_cast<size_t>(characters) * sizeof(char32_t) : cells);
  display_rows::NoteUpdateRect(window, view, paint);
  const int x = view.charWidth * static_cast<int>(1 - view.firstColumn + first);
  display_rows::SetLineColors(dc, view, false);
  int64_t widest = view.maxLineWidth;
  int64_t at = view.farTop;
  for (int row = 0; row < view.pageLines && at >= 0; ++row) {
    LineBytes line;
    line.document = &doc;
    line.goesOn = true;
    line.next = at;
    const int64_t width = DrawRow(dc, view, options, x, row * view.lineHeight, line, first,
                                  buffer.data(), cells, set, at == 0, characters, false);
    if (doc.lineBreakText == 1) widest = std::max(widest, width);
    at = NextLineStart(doc, at);
  }
  if (widest > view.maxLineWidth) WidenColumns(window, view, widest);
  view.paintFailed = false;
  view.foundLineOnScreen = false;
  view.vScrollPos = ThumbOfOffset(doc, view, view.farTop);
  SetScrollPos(window, SB_VERT, view.vScrollPos, TRUE);
}

}  // namespace

void PaintTextView(HWND window, Document& doc, View& view, DisplayOptions& options,
                   LineNumber targetLine) {
  display_rows::RepaintAllAfterFailure(window, view);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);

  if (doc.fileLoaded == 1 && doc.window.buffer != nullptr) {
    SelectObject(dc, view.displayFont);
    if (options.forcedText == 1) options.asciiFilter = 0;
    if (view.firstPaintDone == 0) {
      ForgetMeasuredLines(view);
      ForgetWrappedLines(view);
      view.paintedWidths.clear();
      display_rows::SetUpFirstPaint(window, doc, view, dc,
                                    LongestLineWidth(doc, view.hexDisplay == 1));
    }
    view.firstPaintDone = 1;
    FillUpdateRect(window, view, dc, paint.rcPaint);

    if (view.farTop >= 0) {
      // The count has not reached the top line: the rows follow one another from its offset.
      PaintFarRows(window, doc, view, options, dc, paint);
      ValidateRect(window, nullptr);
      EndPaint(window, &paint);
      return;
    }
    const bool wrapped = WrapsRows(doc, view);
    LineNumber top;
    if (targetLine == kNoLine) {
      top = display_rows::ClampTop(doc, view, view.targetTopLine);
    } else {
      view.scrollToLine = kNoLine;
      top = wrapped ? WrappedTopForFoundLine(doc, view, targetLine)
                    : display_rows::TopForFoundLine(doc, view, targetLine);
    }
    view.targetTopLine = top;
    view.topLine = top;

    // Outside OEM a document's rows are characters, TextOutW's four bytes each: a cell's
    // character and room for the marks drawn onto it.
    const CharacterSet set =
        doc.window.rowScheme != RowScheme::hexRows ? doc.characterSet : CharacterSet::oem;
    const bool filter = options.asciiFilter == 1;
    // A match a search has just found is scrolled to sideways.
    const LineNumber lineCount = ViewLineCount(doc, view);
    if (targetLine != kNoLine && view.foundOffset >= 0 && lineCount > LineNumber(0) &&
        view.foundLine >= top && view.foundLine < top + view.pageLines) {
      const LineNumber foundLine = DocumentLine(doc, view, view.foundLine);
      PositionWindow(doc, DocumentLine(doc, view, top));
      int32_t length = 0;
      const uint8_t* address =
          FetchLine(doc, foundLine, &length, doc.window.scrollDirection, view.pageLines);
      const LineBytes line = TextLineBytes(doc, address, length);
      const bool skipBom = foundLine == LineNumber(0);
      const auto column = static_cast<uint64_t>(view.foundColumn);
      const int64_t a = PrefixCells(line, column, filter, set, skipBom);
      const int64_t b =
          a < 0 ? -1 : PrefixCells(line, column + view.foundLength, filter, set, skipBom);
      if (a >= 0) ShowColumns(window, view, a, std::max(b, a + 1));
    }
    // The line number column: the last line's digits and a blank. A filtered view always
    // shows the numbers of its lines in the document.
    int16_t gutter = 0;
    if ((view.lineNumbers || IsFiltered(view)) && doc.lineBreakText == 1 &&
        doc.lineCount > LineNumber(0)) {
      gutter = static_cast<int16_t>(std::to_string(doc.lineCount.get()).size() + 1);
    }
    SetNumberColumns(window, view, gutter);
    // The row's cells from the first one the window shows: a row costs what it shows and the
    // bytes before that, however long its line is.
    const uint32_t cells = ShownCells(view);
    const int64_t first = std::max<int64_t>(view.firstColumn - 1, 0);
    std::unique_ptr<Matcher> matcher;
    if (view.highlightMatches && view.lastPattern != nullptr) {
      matcher = std::make_unique<Matcher>(*view.lastPattern);
    }
    const int characters = static_cast<int>(cells) * 4;
    HLOCAL block = LocalAlloc(
        LMEM_MOVEABLE | LMEM_ZEROINIT,
        set != CharacterSet::oem ? static_cast<size_t>(characters) * sizeof(char32_t) : cells);
    uint8_t* lineBuffer = block ? static_cast<uint8_t*>(LocalLock(block)) : nullptr;
    if (lineBuffer != nullptr && wrapped) {
      if (lineCount > LineNumber(0)) PositionWindow(doc, top);
      display_rows::NoteUpdateRect(window, view, paint);
      PaintWrappedRows(dc, doc, view, options, paint, top, lineBuffer, set, characters);
      LocalUnlock(block);
      view.paintFailed = false;
    } else if (lineBuffer != nullptr) {
      view.topRow = 0;
      view.targetTopRow = 0;
      if (lineCount > LineNumber(0)) PositionWindow(doc, DocumentLine(doc, view, top));
      const LineNumber bottom = std::min(top + view.pageLines, lineCount);
      view.bottomLine = bottom;

      display_rows::NoteUpdateRect(window, view, paint);
      const int firstRow = display_rows::FirstRowToPaint(view, paint);
      const int x = view.charWidth * static_cast<int>(gutter + 1 - view.firstColumn + first);
      // A binary document's rows are 16 bytes, though the window hands out more.
      const bool rows = doc.window.rowScheme == RowScheme::hexRows;
      const bool textLines = doc.lineBreakText == 1;
      int64_t widest = view.maxLineWidth;
      // The document's last line, when it is on the page and has no line end.
      const LineNumber lastLine =
          textLines && bottom == lineCount && bottom > top + firstRow &&
                  DocumentLine(doc, view, bottom - 1) + 1 == doc.lineCount &&
                  DocumentEndsUnended(doc)
              ? bottom - 1
              : kNoLine;
      int row = firstRow;
      for (LineNumber line = top + firstRow; line < bottom; ++line, ++row) {
        const bool highlighted = display_rows::Highlighted(view, line);
        display_rows::SetLineColors(dc, view, highlighted);
        const LineNumber shown = DocumentLine(doc, view, line);
        int32_t length = 0;
        const uint8_t* address =
            FetchLine(doc, shown, &length, doc.window.scrollDirection, view.pageLines);
        if (rows && length > kHexRowBytes) length = kHexRowBytes;
        const bool skipBom = shown == LineNumber(0);
        const int64_t width = DrawRow(dc, view, options, x, row * view.lineHeight,
                                      TextLineBytes(doc, address, length), first, lineBuffer, cells,
                                      set, skipBom, characters, line == lastLine);
        if (textLines) widest = std::max(widest, width);
        if (matcher != nullptr || (view.foundOffset >= 0 && line == view.foundLine)) {
          const LineBytes bytes = TextLineBytes(doc, address, length);
          for (const Placed& m :
               RowMatches(view, matcher.get(), line, bytes, filter, set, skipBom)) {
            const int64_t a = std::max(m.from, first);
            const int64_t b = std::min(m.to, first + int64_t{cells});
            if (a >= b) continue;
            SetTextColor(dc, kMatchText);
            SetBkColor(dc, m.found ? kFoundMatchBack : kOtherMatchBack);
            DrawRow(dc, view, options, x + static_cast<int>(a - first) * view.charWidth,
                    row * view.lineHeight, bytes, a, lineBuffer, static_cast<uint32_t>(b - a), set,
                    skipBom, characters, line == lastLine);
          }
          display_rows::SetLineColors(dc, view, highlighted);
        }
        if (gutter > 0) {
          // Drawn after the row, so that nothing of it shows under the column.
          std::string number = std::to_string(shown.get() + 1);
          const size_t digits = static_cast<size_t>(gutter - 1);
          if (number.size() < digits) number.insert(0, digits - number.size(), ' ');
          number += ' ';
          display_rows::SetLineColors(dc, view, false);
          TextOut(dc, 0, row * view.lineHeight, number.c_str(), gutter);
          display_rows::SetLineColors(dc, view, highlighted);
        }
        NoteLineWidth(view, line, textLines ? width : 0);
        if (view.highlightFound == 1 && line == view.foundLine) {
          display_rows::SetLineColors(dc, view, false);
          view.foundLineOnScreen = true;
          view.highlightFound = 0;
        }
      }
      LocalUnlock(block);
      // A line wider than the range measured so far widens it, so every line shown can be
      // scrolled to its end.
      if (widest > view.maxLineWidth) WidenColumns(window, view, widest);
      view.paintFailed = false;
    } else {
      // The top line is taken all the same, so that the next move starts from it.
      view.paintFailed = true;
    }
    view.paintedTopLine = view.targetTopLine;
    view.paintedTopRow = view.targetTopRow;
    view.vScrollPos = ThumbPosition(doc, view, view.targetTopLine);
    SetScrollPos(window, SB_VERT, view.vScrollPos, TRUE);
    if (block != nullptr) LocalFree(block);
  }

  ValidateRect(window, nullptr);
  EndPaint(window, &paint);
}

int64_t PageWidestLine(const View& view) {
  if (view.hexDisplay == 1) return view.maxLineWidth;
  int64_t widest = 0;
  for (const auto& [line, width] : view.paintedWidths) {
    if (line >= view.topLine && line < view.bottomLine) widest = std::max(widest, width);
  }
  return widest;
}
