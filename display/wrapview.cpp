// The text view with Wrap Lines on: the page's rows from row topRow of topLine on, each line
// going on in as many rows as it needs.
#include <algorithm>
#include <vector>

#include "display/display.h"
#include "display/textcells.h"
#include "display/viewrows.h"
#include "display/wraprows.h"
#include "fileaccess/charsets.h"
#include "fileaccess/document.h"
#include "fileaccess/filewindow.h"
#include "fileaccess/scan.h"

namespace {

// A row's bytes read from the file once they are past the window: at most this many, more
// being a row of marks drawn onto its characters, read by the row's own walk instead.
constexpr int64_t kRowBytesRead = int64_t{64} << 10;

// The bytes of the row that starts at `at` and ends where `next` starts (the tab there
// included when its blanks begin in this row), held whole: the row's walk reads no more.
LineBytes HeldRowBytes(Document& doc, const WrapLine& line, const WrapRow& at, const WrapRow* next,
                       std::vector<uint8_t>* room) {
  LineBytes b = WrapRowBytes(line, at);
  if (next == nullptr) return b;
  // A tab's bytes: one, or a unit of UTF-16.
  const int64_t tab = IsUtf16(line.set) ? 2 : 1;
  const int64_t length = next->offset - at.offset + (next->cell < next->first ? tab : 0);
  if (b.held != nullptr && static_cast<int64_t>(b.heldLength) >= length) {
    b.heldLength = static_cast<size_t>(length);
    b.goesOn = false;
    return b;
  }
  if (length > kRowBytesRead) return b;
  room->resize(static_cast<size_t>(length));
  const size_t got = ReadDocumentBytes(doc, FileOffset(at.offset), room->data(), room->size());
  b.held = room->data();
  b.heldLength = got;
  b.goesOn = false;
  return b;
}

}  // namespace

LineNumber WrappedTopForFoundLine(Document& doc, View& view, LineNumber targetLine) {
  view.highlightFound = 1;
  if (view.topLine < view.foundLine && view.foundLine < view.bottomLine) {
    view.targetTopRow = view.topRow;
    return view.topLine;
  }
  LineNumber top = display_rows::ClampTop(doc, view, targetLine);
  view.targetTopRow = 0;
  if (view.foundOffset >= 0 && top == targetLine) {
    const WrapLine line = WrapLineAt(doc, view, top);
    view.targetTopRow = WrapRowOfOffset(doc, view, line, view.foundOffset);
  }
  return top;
}

void PaintWrappedRows(HDC dc, Document& doc, View& view, const DisplayOptions& options,
                      const PAINTSTRUCT& paint, LineNumber top, uint8_t* buffer, CharacterSet set,
                      int characters) {
  view.wrap.filter = options.asciiFilter == 1;
  const bool filter = view.wrap.filter;
  const int64_t cells = WrapCells(view);
  WrapState& wrap = view.wrap;
  // Rows cut anew (a new width, character set or filter) keep the byte that was on top.
  const bool recut =
      wrap.topOffset >= 0 && top == view.paintedTopLine &&
      view.targetTopRow == view.paintedTopRow &&
      (wrap.paintedCells != cells || wrap.paintedSet != set || wrap.paintedFilter != filter);
  wrap.paintedCells = cells;
  wrap.paintedSet = set;
  wrap.paintedFilter = filter;
  const int64_t oldTopOffset = wrap.topOffset;
  wrap.topOffset = -1;
  const int rows = view.lineHeight > 0 ? view.clientHeight / view.lineHeight : 0;
  const LineNumber lineCount = doc.lineCount;
  view.wrap.screenLines.clear();
  view.bottomLine = top;
  if (lineCount <= LineNumber(0) || rows <= 0) return;

  const int firstRow = display_rows::FirstRowToPaint(view, paint);
  const int x = view.charWidth;
  std::vector<uint8_t> room;
  bool foundDrawn = false;
  LineNumber line = top;
  WrapLine wrapLine = WrapLineAt(doc, view, line);
  if (recut) view.targetTopRow = WrapRowOfOffset(doc, view, wrapLine, oldTopOffset);
  WrapRow start;
  if (!WrapRowStart(doc, view, wrapLine, view.targetTopRow, &start) &&
      !WrapRowStart(doc, view, wrapLine, WrapRowCount(doc, view, wrapLine) - 1, &start)) {
    start = FirstWrapRow(wrapLine);
  }
  view.topRow = start.row;
  view.targetTopRow = start.row;
  wrap.topOffset = start.offset;
  int r = 0;
  while (r < rows && line < lineCount) {
    WrapRowCursor cursor(doc, view, wrapLine, start);
    const bool highlighted = display_rows::Highlighted(view, line);
    if (view.highlightFound == 1 && line == view.foundLine) foundDrawn = true;
    for (;;) {
      const WrapRow at = cursor.row();
      const bool more = cursor.Next();
      view.wrap.screenLines.push_back(line);
      if (r >= firstRow) {
        display_rows::SetLineColors(dc, view, highlighted);
        const LineBytes bytes =
            HeldRowBytes(doc, wrapLine, at, more ? &cursor.row() : nullptr, &room);
        // A UTF-8 row of ASCII alone shows as its bytes do in the OEM set: drawn as bytes.
        const bool ascii = set == CharacterSet::utf8 && !bytes.goesOn && bytes.held != nullptr &&
                           AsciiPrefix(bytes.held, bytes.heldLength) == bytes.heldLength;
        if (set != CharacterSet::oem && !ascii) {
          auto* out = reinterpret_cast<char32_t*>(buffer);
          const Utf8Cells row = LineCharacters(bytes, at.first, static_cast<uint32_t>(cells),
                                               filter, false, out, characters, 0, set);
          TextOutW(dc, x, r * view.lineHeight, out, row.elements);
        } else {
          const RowCells row =
              LineCells(bytes, at.first, static_cast<uint32_t>(cells), filter, buffer, 0);
          TextOut(dc, x, r * view.lineHeight, reinterpret_cast<const char*>(buffer),
                  static_cast<int>(row.count));
        }
      }
      ++r;
      if (!more || r >= rows) break;
    }
    view.bottomLine = line + 1;
    ++line;
    if (r >= rows || line >= lineCount) break;
    wrapLine = WrapLineAt(doc, view, line);
    start = FirstWrapRow(wrapLine);
  }
  display_rows::SetLineColors(dc, view, false);
  if (foundDrawn) {
    view.foundLineOnScreen = true;
    view.highlightFound = 0;
  }
}
