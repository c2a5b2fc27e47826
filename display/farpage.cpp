// The far page's offset, and its number once the count has it.
#include "display/farpage.h"

#include <algorithm>

#include "display/counting.h"
#include "display/display.h"
#include "display/wraprows.h"
#include "fileaccess/compressed.h"
#include "fileaccess/document.h"
#include "fileaccess/filewindow.h"
#include "fileaccess/linefind.h"
#include "state/hexrows.h"
#include "state/viewer.h"

namespace {

// Products of an offset and a thumb position need more than 64 bits.
__extension__ typedef __int128 Wide;

// A decompressed document has no cheap way to a far offset (the bytes before it are decoded
// first), and no size until it ends: its rows and thumb wait for the count as before.
bool ReadsAnywhere(const Document& doc) {
  return doc.decompressed == nullptr || doc.source != doc.decompressed.get();
}

}  // namespace

bool EndGoesByOffset(const Document& doc, const View& view) {
  // Wrapped rows are found from a line's start: their End waits for the count. So do the
  // lines of a filter, which it shows once counted.
  return doc.fileLoaded == 1 && doc.window.countDone == 0 && !WrapsRows(doc, view) &&
         view.shownLines == nullptr && doc.window.rowScheme == RowScheme::lines &&
         view.hexDisplay == 0 && doc.window.buffer != nullptr;
}

bool ShowEndByOffset(HWND window, Document& doc, View& view) {
  const int64_t last = LastLineStart(doc);
  if (last < 0) return false;
  view.farTop = last;
  view.hexSkipLine = kNoLine;
  view.bottomLine = kNoLine;
  view.lineScrollPending = 0;
  // Counted that far already: the line's number is known.
  SettleFarTop(doc, view);
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
  return true;
}

int32_t ThumbOfOffset(const Document& doc, const View& view, int64_t offset) {
  const auto size = static_cast<int64_t>(doc.window.documentSize);
  if (size <= 0 || view.maxVScrollPos <= 0) return 0;
  const Wide share = (static_cast<Wide>(view.maxVScrollPos) * offset + size / 2) / size;
  return static_cast<int32_t>(std::min<Wide>(share, view.maxVScrollPos));
}

bool ShowThumbByOffset(HWND window, Document& doc, View& view, int64_t position) {
  if (!ReadsAnywhere(doc)) return false;
  if (position >= view.maxVScrollPos) return ShowEndByOffset(window, doc, view);
  const auto size = static_cast<int64_t>(doc.window.documentSize);
  const int64_t offset =
      position <= 0 ? 0
                    : static_cast<int64_t>(static_cast<Wide>(position) * size / view.maxVScrollPos);
  const int64_t start = LineStartAt(doc, offset);
  if (start < 0) return false;
  view.farTop = start;
  view.hexSkipLine = kNoLine;
  view.bottomLine = kNoLine;
  view.lineScrollPending = 0;
  SettleFarTop(doc, view);
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
  // The thumb stays where it was dropped.
  view.vScrollPos = static_cast<int32_t>(position);
  SetScrollPos(window, SB_VERT, view.vScrollPos, TRUE);
  return true;
}

void FollowThumb(HWND window, Document& doc, View& view) {
  if (view.farTop < 0 || doc.window.countDone == 1) return;
  view.vScrollPos = ThumbOfOffset(doc, view, view.farTop);
  SetScrollPos(window, SB_VERT, view.vScrollPos, TRUE);
}

bool HexGoesByOffset(const Document& doc, const View& view) {
  return doc.fileLoaded == 1 && doc.window.countDone == 0 &&
         doc.window.rowScheme == RowScheme::lines && view.hexDisplay == 1 &&
         doc.window.buffer != nullptr && ReadsAnywhere(doc);
}

namespace {

// The far top row moved by rows of 16 bytes, never past the row that holds the last byte.
int64_t HexRowsOn(const Document& doc, int64_t top, int rows) {
  const auto size = static_cast<int64_t>(doc.window.documentSize);
  const int64_t last = size > 0 ? (size - 1) & ~int64_t{kHexRowBytes - 1} : 0;
  return std::clamp<int64_t>(top + int64_t{kHexRowBytes} * rows, 0, last);
}

// Whether the rows of a page from top have been counted with room to spare, so that its
// numbered rows are all there: the numbered hex page ends with the lines counted.
bool HexPageCounted(Document& doc, const View& view, int64_t top, LineNumber* line) {
  LineNumber end;
  return LineOfStart(doc, top, line) &&
         LineOfStart(doc, top + int64_t{kHexRowBytes} * view.pageLines, &end) &&
         end < doc.lineCount - 1 && *line + view.pageLines <= doc.lineCount;
}

void ShowFarHexRow(HWND window, Document& doc, View& view, int64_t offset) {
  view.farTop = offset & ~int64_t{kHexRowBytes - 1};
  view.hexSkipLine = kNoLine;
  view.bottomLine = kNoLine;
  view.lineScrollPending = 0;
  view.scrollToLine = kNoLine;
  SettleFarTop(doc, view);
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
}

}  // namespace

void ShowHexRowByOffset(HWND window, Document& doc, View& view, int64_t offset) {
  // Go To's row: the next search starts on its line, once that has a number.
  view.foundLine = kNoLine;
  view.foundOffset = -1;
  view.searchFromFound = 1;
  view.highlightFound = 1;
  ShowFarHexRow(window, doc, view, offset);
}

bool HexScrollByOffset(HWND window, Document& doc, View& view, WPARAM code, int64_t position) {
  if (view.mark.marking == 1 || !HexGoesByOffset(doc, view)) return false;
  int64_t offset = 0;
  switch (code) {
    case SB_BOTTOM:
      offset = LastLineStart(doc);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      if (view.maxVScrollPos <= 0) return false;
      offset = position >= view.maxVScrollPos
                   ? LastLineStart(doc)
                   : static_cast<int64_t>(static_cast<Wide>(std::max<int64_t>(position, 0)) *
                                          static_cast<int64_t>(doc.window.documentSize) /
                                          view.maxVScrollPos);
      break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN: {
      if (view.farTop >= 0 || view.topAddress == nullptr) return false;
      const int rows = code == SB_LINEDOWN ? 1 : view.pageLines;
      const int64_t top =
          static_cast<int64_t>(doc.window.bufferFileOffset) + (view.topAddress - doc.window.buffer);
      offset = HexRowsOn(doc, top & ~int64_t{kHexRowBytes - 1}, rows);
      // The numbered rows go on while the page after the move has been counted.
      LineNumber line;
      if (HexPageCounted(doc, view, offset, &line)) return false;
      break;
    }
    default:
      return false;
  }
  if (offset < 0) return false;
  ShowFarHexRow(window, doc, view, offset);
  if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) {
    // The thumb stays where it was dropped.
    view.vScrollPos = static_cast<int32_t>(position);
    SetScrollPos(window, SB_VERT, view.vScrollPos, TRUE);
  }
  return true;
}

bool ScrollByOffset(HWND window, Document& doc, View& view, WPARAM code) {
  if (view.farTop < 0 || view.mark.marking == 1) return false;
  const int pages = std::max(view.pageLines - 1, 1);
  int down = 0;
  switch (code) {
    case SB_LINEUP:
      down = -1;
      break;
    case SB_LINEDOWN:
      down = 1;
      break;
    case SB_PAGEUP:
      down = -pages;
      break;
    case SB_PAGEDOWN:
      down = pages;
      break;
    default:
      return false;
  }
  int64_t top = view.farTop;
  if (view.hexDisplay == 1) {
    // As in the numbered rows: a page down is a page of rows, a page up one row less.
    top = HexRowsOn(doc, top, code == SB_PAGEDOWN ? view.pageLines : down);
    down = 0;
  }
  for (; down > 0; --down) {
    const int64_t next = NextLineStart(doc, top);
    if (next < 0) break;
    top = next;
  }
  for (; down < 0 && top > 0; ++down) {
    const int64_t before = LineStartAt(doc, top - 1);
    if (before < 0) break;
    top = before;
  }
  if (top == view.farTop) return true;
  view.farTop = top;
  doc.window.scrollDirection = code == SB_LINEDOWN || code == SB_PAGEDOWN ? 1 : 0;
  SettleFarTop(doc, view);
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
  return true;
}

bool ScrollPastCount(HWND window, Document& doc, View& view, WPARAM code) {
  if (view.farTop >= 0 || view.mark.marking == 1 || !EndGoesByOffset(doc, view)) return false;
  if (code != SB_LINEDOWN && code != SB_PAGEDOWN) return false;
  const int64_t step = code == SB_LINEDOWN ? 1 : std::max(view.pageLines - 1, 1);
  // The last line counted may still grow: a page that reaches it goes by offsets.
  if (view.paintedTopLine + step < doc.lineCount - 1) return false;
  view.farTop = LineFileOffset(doc, view.paintedTopLine).get();
  view.hexSkipLine = kNoLine;
  view.bottomLine = kNoLine;
  view.lineScrollPending = 0;
  if (ScrollByOffset(window, doc, view, code)) return true;
  view.farTop = -1;
  return false;
}

bool SettleFarTop(Document& doc, View& view) {
  if (view.farTop < 0) return false;
  LineNumber line;
  const bool counted = view.hexDisplay == 1 && doc.window.countDone == 0
                           ? HexPageCounted(doc, view, view.farTop, &line)
                           : LineOfStart(doc, view.farTop, &line);
  if (!counted) {
    if (doc.window.countDone == 0) return false;
    // The count ended short of it (Esc): the document ends before the page.
    line = doc.lineCount > LineNumber(0) ? doc.lineCount - 1 : LineNumber(0);
  }
  if (line >= doc.lineCount) line = doc.lineCount > LineNumber(0) ? doc.lineCount - 1 : line;
  if (view.hexDisplay == 1) {
    // The far row lies in that line: the page starts at the row, not at the line's start.
    view.hexSkipLine = line;
    view.hexTopOffset = view.farTop;
    PositionWindow(doc, line);
    view.topAddress = LineStart(doc, line);
    if (view.searchFromFound == 1 && view.foundLine == kNoLine) view.foundLine = line;
  }
  view.farTop = -1;
  view.topLine = view.targetTopLine = view.paintedTopLine = line;
  view.bottomLine = std::min(line + view.pageLines, doc.lineCount);
  return true;
}

void ResolveFarTop(HWND window, Document& doc, View& view) {
  if (view.farTop < 0) return;
  CountToEnd(window, doc);
  if (SettleFarTop(doc, view)) InvalidateRect(window, nullptr, TRUE);
}
