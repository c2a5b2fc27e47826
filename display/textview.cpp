// The text view: one display line per row in the OEM font, with the ASCII filter, the found
// line and the marked block in the inverse colours; and LineCells, the one answer to which
// bytes and cells a row shows from a first cell.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "display/display.h"
#include "display/farpage.h"
#include "display/textcells.h"
#include "display/viewrows.h"
#include "display/wraprows.h"
#include "fileaccess/document.h"
#include "fileaccess/filewindow.h"
#include "fileaccess/lineends.h"
#include "fileaccess/linefind.h"
#include "fileaccess/scan.h"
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

// A page whose line numbers are not known yet: each row's line starts after the LF that ends
// the one before, found by reading on from it; no row is marked or found, as both go by number.
void PaintFarRows(HWND window, Document& doc, View& view, const DisplayOptions& options, HDC dc,
                  const PAINTSTRUCT& paint) {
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
      top = display_rows::ClampTop(doc, view.targetTopLine);
    } else {
      view.scrollToLine = kNoLine;
      top = wrapped ? WrappedTopForFoundLine(doc, view, targetLine)
                    : display_rows::TopForFoundLine(doc, view, targetLine);
    }
    view.targetTopLine = top;
    view.topLine = top;

    // The row's cells from the first one the window shows: a row costs what it shows and the
    // bytes before that, however long its line is.
    const uint32_t cells = ShownCells(view);
    const int64_t first = std::max<int64_t>(view.firstColumn - 1, 0);
    // Outside OEM a document's rows are characters, TextOutW's four bytes each: a cell's
    // character and room for the marks drawn onto it.
    const CharacterSet set =
        doc.window.rowScheme != RowScheme::hexRows ? doc.characterSet : CharacterSet::oem;
    const int characters = static_cast<int>(cells) * 4;
    HLOCAL block = LocalAlloc(
        LMEM_MOVEABLE | LMEM_ZEROINIT,
        set != CharacterSet::oem ? static_cast<size_t>(characters) * sizeof(char32_t) : cells);
    uint8_t* lineBuffer = block ? static_cast<uint8_t*>(LocalLock(block)) : nullptr;
    if (lineBuffer != nullptr && wrapped) {
      if (doc.lineCount > LineNumber(0)) PositionWindow(doc, top);
      display_rows::NoteUpdateRect(window, view, paint);
      PaintWrappedRows(dc, doc, view, options, paint, top, lineBuffer, set, characters);
      LocalUnlock(block);
      view.paintFailed = false;
    } else if (lineBuffer != nullptr) {
      view.topRow = 0;
      view.targetTopRow = 0;
      const LineNumber lineCount = doc.lineCount;
      if (lineCount > LineNumber(0)) PositionWindow(doc, top);
      const LineNumber bottom = std::min(top + view.pageLines, lineCount);
      view.bottomLine = bottom;

      display_rows::NoteUpdateRect(window, view, paint);
      const int firstRow = display_rows::FirstRowToPaint(view, paint);
      const int x = view.charWidth * static_cast<int>(1 - view.firstColumn + first);
      // A binary document's rows are 16 bytes, though the window hands out more.
      const bool rows = doc.window.rowScheme == RowScheme::hexRows;
      const bool textLines = doc.lineBreakText == 1;
      int64_t widest = view.maxLineWidth;
      const bool lastShown = textLines && bottom == lineCount && bottom > top + firstRow;
      const bool lastUnended = lastShown && DocumentEndsUnended(doc);
      int row = firstRow;
      for (LineNumber line = top + firstRow; line < bottom; ++line, ++row) {
        const bool highlighted = display_rows::Highlighted(view, line);
        display_rows::SetLineColors(dc, view, highlighted);
        int32_t length = 0;
        const uint8_t* address =
            FetchLine(doc, line, &length, doc.window.scrollDirection, view.pageLines);
        if (rows && length > kHexRowBytes) length = kHexRowBytes;
        const int64_t width =
            DrawRow(dc, view, options, x, row * view.lineHeight,
                    TextLineBytes(doc, address, length), first, lineBuffer, cells, set,
                    line == LineNumber(0), characters, lastUnended && line + 1 == lineCount);
        if (textLines) widest = std::max(widest, width);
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
    view.vScrollPos = ThumbPosition(doc, view.targetTopLine);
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
