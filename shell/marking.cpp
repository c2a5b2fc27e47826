// Block marking (keyboard, mouse drag, double-click pair, right button) and the clipboard copy
// of the page or the block, as raw text or as hex rows.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "display/counting.h"
#include "display/display.h"
#include "display/viewlines.h"
#include "display/wraprows.h"
#include "fileaccess/charsets.h"
#include "fileaccess/filewindow.h"
#include "fileaccess/loading.h"
#include "resources/qvdlg.h"
#include "shell/shell.h"
#include "shell/viewer.h"
#include "state/hexrows.h"

namespace {

// The drag: a drawing context held from press to release, the client rectangle at the press,
// and the strip from the anchor to the pointer.

void RepaintAll(HWND window) {
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
}

bool BlockComplete(Viewer& viewer) {
  const MarkState& mark = viewer.view.mark;
  return mark.markFirst != kNoLine && mark.markFirst < mark.markLast;
}

int16_t PointY(LPARAM lParam) {
  return static_cast<int16_t>(HIWORD(static_cast<uint32_t>(lParam)));
}

// While a drag is held past the top or bottom edge, the view scrolls a line a period.
constexpr UINT kDragScrollPeriod = 50;

// The block a drag from its anchor to line makes, as the release would leave it: downward the
// anchor up to, not including, line; upward line up to, not including, the anchor.
void DragBlock(MarkState& mark, LineNumber line) {
  if (line < mark.dragAnchor) {
    mark.markFirst = line;
    mark.markLast = mark.dragAnchor;
  } else {
    mark.markFirst = mark.dragAnchor;
    mark.markLast = line;
  }
}

// The line the pointer stands on, within the lines shown: past an edge, the edge's line.
LineNumber DragLine(Viewer& viewer, int y) {
  const View& view = viewer.view;
  if (y < 0) return view.topLine;
  if (y >= view.mark.dragClient.bottom)
    return std::min(view.bottomLine, ViewLineCount(viewer.document, viewer.view));
  return LineAtPoint(viewer, static_cast<int16_t>(y));
}

void LeftDown(HWND window, Viewer& viewer, int16_t y, bool shift) {
  if (viewer.options.forcedText == 1) return;
  MarkState& mark = viewer.view.mark;
  if (shift && BlockComplete(viewer)) {
    // Shift+click extends the block from its first line to the line clicked, that line
    // included (or from the line clicked, above the block, to its end).
    const LineNumber line = LineAtPoint(viewer, y);
    if (line < mark.markFirst) {
      mark.markFirst = line;
    } else {
      mark.markLast = std::min(line + 1, ViewLineCount(viewer.document, viewer.view));
    }
    mark.markValid = BlockComplete(viewer) ? 1 : 0;
    mark.marking = 0;
    viewer.view.lineScrollPending = 0;
    RepaintAll(window);
    ShowBlockAsSelection(viewer);
    return;
  }
  mark.dragging = 1;
  viewer.view.lineScrollPending = 0;
  mark.markFirst = mark.markLast = LineAtPoint(viewer, y);
  mark.dragAnchor = mark.markFirst;
  GetClientRect(window, &viewer.view.mark.dragClient);
  if (viewer.view.mark.dragDC != nullptr) ReleaseDC(window, viewer.view.mark.dragDC);
  viewer.view.mark.dragDC = GetDC(window);
  viewer.view.mark.anchorY = y;
  viewer.view.mark.dragRect =
      RECT{viewer.view.mark.dragClient.left, y, viewer.view.mark.dragClient.right,
           viewer.view.mark.dragClient.bottom};
  SetCapture(window);
}

// The rows of the lines first to last - 1 that are on the page, or nothing.
void InvalidateLines(HWND window, const Viewer& viewer, LineNumber first, LineNumber last) {
  const View& view = viewer.view;
  if (first == kNoLine || last == kNoLine) return;
  const LineNumber top = std::max(first, view.topLine);
  const LineNumber end = std::min(last, view.bottomLine);
  if (top >= end) return;
  const int height = std::max<int>(view.lineHeight, 1);
  RECT rows{0, static_cast<int>((top - view.topLine)) * height, 32767,
            static_cast<int>((end - view.topLine)) * height};
  InvalidateRect(window, &rows, TRUE);
}

// The block follows the pointer: what is shown inverted is what the release will leave, so
// the lines it gained or lost are drawn again.
void FollowPointer(HWND window, Viewer& viewer, LineNumber line) {
  MarkState& mark = viewer.view.mark;
  const LineNumber oldFirst = mark.markFirst, oldLast = mark.markLast;
  DragBlock(mark, line);
  if (mark.markFirst == oldFirst && mark.markLast == oldLast) return;
  // The lines that changed side: between the old and the new ends.
  InvalidateLines(window, viewer, std::min(oldFirst, mark.markFirst),
                  std::max(oldFirst, mark.markFirst));
  InvalidateLines(window, viewer, std::min(oldLast, mark.markLast),
                  std::max(oldLast, mark.markLast));
  UpdateWindow(window);
}

void Move(HWND window, Viewer& viewer, int16_t y) {
  MarkState& mark = viewer.view.mark;
  if (mark.dragging != 1) return;
  viewer.view.lineScrollPending = 0;
  mark.dragY = y;
  // Past the top or the bottom edge the view scrolls while the button is held.
  const bool past = y < 0 || y >= mark.dragClient.bottom;
  if (past != mark.dragScrolling) {
    mark.dragScrolling = past;
    if (past) {
      SetTimer(window, IDT_DRAGSCROLL, kDragScrollPeriod);
    } else {
      KillTimer(window, IDT_DRAGSCROLL);
    }
  }
  FollowPointer(window, viewer, DragLine(viewer, y));
}

void LeftUp(HWND window, Viewer& viewer, int16_t y) {
  MarkState& mark = viewer.view.mark;
  if (mark.dragging != 1) return;
  mark.dragging = 0;
  viewer.view.lineScrollPending = 0;
  ReleaseCapture();
  if (mark.dragScrolling) KillTimer(window, IDT_DRAGSCROLL);
  mark.dragScrolling = false;
  if (viewer.view.mark.dragDC != nullptr) {
    ReleaseDC(window, viewer.view.mark.dragDC);
    viewer.view.mark.dragDC = nullptr;
  }
  // Dragged upward: the release line up to the press line. Released above the window: from
  // the top line shown, as the drag showed it.
  DragBlock(mark, DragLine(viewer, y));
  if (BlockComplete(viewer)) {
    mark.markValid = 1;
    ShowBlockAsSelection(viewer);
  } else {
    mark.markValid = 0;
    RepaintAll(window);
  }
}

// The left double-click's line is kept in the output ranges, which UnMark leaves alone.
void LeftDoubleClick(Viewer& viewer, int16_t y) {
  if (viewer.options.forcedText == 1) return;
  MarkState& mark = viewer.view.mark;
  viewer.view.lineScrollPending = 0;
  mark.copyFirst = mark.rangeFirst = LineAtPoint(viewer, y);
  mark.markValid = 0;
}

void RightDoubleClick(HWND window, Viewer& viewer, int16_t y) {
  if (viewer.options.forcedText == 1) return;
  MarkState& mark = viewer.view.mark;
  viewer.view.lineScrollPending = 0;
  const LineNumber line = LineAtPoint(viewer, y);
  mark.copyLast = mark.rangeLast = line;
  mark.markValid = mark.copyFirst != kNoLine && line > mark.copyFirst ? 1 : 0;
  PostMessage(window, QVM_APPLYDOUBLECLICKS, 0, 0);
}

size_t FillText(Viewer& viewer, FileOffset start, FileOffset end, uint8_t* out) {
  const size_t got =
      ReadDocumentBytes(viewer.document, start, out, static_cast<size_t>(end - start));
  out[got] = '\0';
  return got;
}

void FillHexRows(Viewer& viewer, FileOffset start, FileOffset end, uint8_t* out) {
  char* place = reinterpret_cast<char*>(out);
  // Read a stretch of rows at a time: one read per row would cost a call per 16 bytes.
  static uint8_t stretch[1024 * kHexRowBytes];
  const int digits = DocumentOffsetDigits(viewer.document);
  const int length = HexRowLength(digits);
  for (FileOffset at = start; at < end;) {
    // Whole rows: the last one shows its 16 bytes even where the range ends inside it.
    const int64_t rowsSpan = (end - at + kHexRowBytes - 1) / kHexRowBytes * kHexRowBytes;
    const auto want = static_cast<size_t>(std::min<int64_t>(rowsSpan, sizeof stretch));
    const size_t got = ReadDocumentBytes(viewer.document, at, stretch, want);
    for (size_t i = 0; i < want; i += kHexRowBytes) {
      const size_t count = got > i ? std::min<size_t>(got - i, kHexRowBytes) : 0;
      char row[kHexRowRoom];
      FormatHexRow(row, stretch + i, static_cast<int32_t>(count), kHexRowBytes,
                   static_cast<uint64_t>((at + static_cast<int64_t>(i)).get()), digits);
      std::memcpy(place, row, static_cast<size_t>(length));
      place += length;
      // The platform's line end: a CR would paste as a stray character elsewhere.
      *place++ = '\n';
    }
    at += static_cast<int64_t>(want);
  }
  *place = '\0';
}

void HandToClipboard(Viewer& viewer, HGLOBAL block) {
  if (OpenClipboard(viewer.shell.mainWindow)) {
    EmptyClipboard();
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
  } else {
    GlobalFree(block);  // the clipboard is busy: nothing is reported
  }
}

// The document's bytes from start to end: one stretch of every line, or in a filtered view one
// for each run of lines that follow one another in the document.
struct Stretch {
  FileOffset start, end;
};

// The text of a document in a set other than OEM and UTF-8, as UTF-8 (without the byte order
// mark); false when it is more than the clipboard takes.
bool ConvertedText(Document& doc, const std::vector<Stretch>& stretches, uint64_t length,
                   std::string* out) {
  // A byte gives at most three bytes of UTF-8 (a byte of no character: its OEM glyph).
  if (length > kMaxClipboardText) return false;
  out->clear();
  for (const Stretch& s : stretches) {
    std::string bytes(static_cast<size_t>(s.end - s.start), '\0');
    bytes.resize(
        ReadDocumentBytes(doc, s.start, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()));
    const CharacterSet set = doc.characterSet;
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t bom = s.start.get() == 0 ? ByteOrderMarkBytes(set, b, bytes.size()) : 0;
    *out += DocumentBytesToUtf8(set, b + bom, bytes.size() - bom);
    if (out->size() > kMaxClipboardText) return false;
  }
  return true;
}

// What a copy of the lines first to last - 1 puts out: hex rows, the file's bytes, or UTF-8
// for the other character sets; size (with the NUL) 0 when it is more than the clipboard takes.
struct CopyText {
  FileOffset start, end;
  std::vector<Stretch> stretches;  // the text's bytes, start to end for every line
  bool hex = false, convert = false;
  std::string converted;
  uint64_t size = 0;
};

// The stretches of the view's lines first to last - 1 and their length in bytes; false when
// they are more than the clipboard takes.
bool LineStretches(Viewer& viewer, LineNumber first, LineNumber last, CopyText* copy,
                   uint64_t* length) {
  Document& doc = viewer.document;
  const View& view = viewer.view;
  *length = 0;
  if (!IsFiltered(view)) {
    copy->stretches.push_back({copy->start, copy->end});
    *length = static_cast<uint64_t>(copy->end - copy->start);
    return true;
  }
  LineNumber previous = kNoLine;  // the document's line the last stretch ends with
  for (LineNumber line = first; line < last; ++line) {
    const LineNumber shown = DocumentLine(doc, view, line);
    // A line that follows the one before in the document lengthens its stretch.
    const bool follows = previous != kNoLine && shown == previous + 1;
    const FileOffset start = follows ? copy->stretches.back().end : LineFileOffset(doc, shown);
    const FileOffset end = LineFileOffset(doc, shown + 1);
    previous = shown;
    if (follows) {
      copy->stretches.back().end = end;
    } else {
      copy->stretches.push_back({start, end});
    }
    *length += static_cast<uint64_t>(end - start);
    if (*length > kMaxClipboardText) return false;
  }
  return true;
}

CopyText PrepareCopy(Viewer& viewer, LineNumber first, LineNumber last) {
  CopyText copy;
  const View& view = viewer.view;
  copy.end = LineFileOffset(viewer.document, DocumentLine(viewer.document, view, last));
  copy.start = std::min(LineFileOffset(viewer.document, DocumentLine(viewer.document, view, first)),
                        copy.end);
  copy.hex = viewer.view.hexDisplay == 1;
  uint64_t length = 0;
  if (!LineStretches(viewer, first, last, &copy, &length)) return copy;  // too large
  const uint64_t rows = (length + kHexRowBytes - 1) / kHexRowBytes;
  // Text in a set other than OEM and UTF-8 is handed over as UTF-8, which every front end
  // takes as such.
  const CharacterSet set = viewer.document.characterSet;
  copy.convert = !copy.hex && set != CharacterSet::oem && set != CharacterSet::utf8;
  const bool fits =
      !copy.convert || ConvertedText(viewer.document, copy.stretches, length, &copy.converted);
  // Each hex row ends in the platform's line end, LF.
  const uint64_t size = copy.hex
                            ? rows * (HexRowLength(DocumentOffsetDigits(viewer.document)) + 1) + 1
                        : copy.convert ? copy.converted.size() + 1
                                       : length + 1;
  copy.size = fits && size - 1 <= kMaxClipboardText ? size : 0;  // the text, without its NUL
  return copy;
}

void FillCopy(Viewer& viewer, const CopyText& copy, uint8_t* text) {
  if (copy.hex) {
    FillHexRows(viewer, copy.start, copy.end, text);
  } else if (copy.convert) {
    std::memcpy(text, copy.converted.c_str(), copy.converted.size() + 1);
  } else {
    size_t at = 0;
    for (const Stretch& s : copy.stretches) at += FillText(viewer, s.start, s.end, text + at);
    text[at] = '\0';
  }
}

void CopyRange(Viewer& viewer, LineNumber first, LineNumber last) {
  const CopyText copy = PrepareCopy(viewer, first, last);
  if (copy.size == 0) {
    MessageBox(viewer.shell.mainWindow, "The block is too large to copy to the clipboard.",
               "Quilvane", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<size_t>(copy.size));
  if (block == nullptr) return;
  auto* text = static_cast<uint8_t*>(GlobalLock(block));
  if (text == nullptr) {
    GlobalFree(block);
    return;
  }
  FillCopy(viewer, copy, text);
  GlobalUnlock(block);
  HandToClipboard(viewer, block);
}

}  // namespace

void ShowBlockAsSelection(Viewer& viewer) {
  const MarkState& mark = viewer.view.mark;
  Document& doc = viewer.document;
  if (mark.markValid != 1 || !BlockComplete(viewer) || doc.fileLoaded != 1 ||
      doc.window.buffer == nullptr) {
    return;
  }
  // As far as the lines are counted: the selection never waits for the count.
  const LineNumber end = std::min(mark.markLast, ViewLineCount(doc, viewer.view));
  const LineNumber begin = std::min(mark.markFirst, end);
  const CopyText copy = PrepareCopy(viewer, begin, end);
  if (copy.size == 0) return;  // too large to offer: the earlier one stays
  std::string text(static_cast<size_t>(copy.size), '\0');
  FillCopy(viewer, copy, reinterpret_cast<uint8_t*>(text.data()));
  SetSelectionText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  // The window holds the page on screen again.
  PositionWindow(doc, DocumentLine(doc, viewer.view, viewer.view.topLine));
}

void ExtendBlock(HWND window, Viewer& viewer, WPARAM code) {
  MarkState& mark = viewer.view.mark;
  View& view = viewer.view;
  const LineNumber count = ViewLineCount(viewer.document, viewer.view);
  if (viewer.options.forcedText == 1 || viewer.document.fileLoaded != 1) return;
  if (mark.markFirst == kNoLine || mark.markLast == kNoLine) {
    // No block yet: it starts on the top line, as Begin Mark's does.
    mark.markFirst = mark.markLast = std::min(view.topLine, count);
  }
  const int64_t page = std::max<int64_t>(view.pageLines - 1, 1);
  int64_t by = 0;
  switch (code) {
    case SB_LINEDOWN:
      by = 1;
      break;
    case SB_LINEUP:
      by = -1;
      break;
    case SB_PAGEDOWN:
      by = page;
      break;
    case SB_PAGEUP:
      by = -page;
      break;
    default:
      return;
  }
  // Its first line stays; its end moves, keeping at least that first line.
  LineNumber last = mark.markLast + by;
  last = std::min(std::max(last, mark.markFirst + 1), count);
  mark.markLast = last;
  mark.marking = 0;
  mark.markValid = BlockComplete(viewer) ? 1 : 0;
  // The block's end stays in view.
  if (mark.markLast > view.bottomLine) {
    SendMessage(window, WM_VSCROLL, by > 1 ? SB_PAGEDOWN : SB_LINEDOWN, 0);
  } else if (mark.markLast - 1 < view.topLine) {
    SendMessage(window, WM_VSCROLL, by < -1 ? SB_PAGEUP : SB_LINEUP, 0);
  }
  view.lineScrollPending = 0;
  RepaintAll(window);
  ShowBlockAsSelection(viewer);
}

void DragScrollTick(HWND window, Viewer& viewer) {
  MarkState& mark = viewer.view.mark;
  if (mark.dragging != 1 || !mark.dragScrolling) {
    KillTimer(window, IDT_DRAGSCROLL);
    mark.dragScrolling = false;
    return;
  }
  SendMessage(window, WM_VSCROLL, mark.dragY < 0 ? SB_LINEUP : SB_LINEDOWN, 0);
  viewer.view.lineScrollPending = 0;
  FollowPointer(window, viewer, DragLine(viewer, mark.dragY));
}

LineNumber LineAtPoint(Viewer& viewer, int16_t y) {
  // A pointer above the client area counts as on the top row.
  const int32_t height = viewer.view.lineHeight > 0 ? viewer.view.lineHeight : 1;
  const int32_t row = std::max<int32_t>(y, 0) / height;
  // Wrapped rows: the line the row shows; below the last row, the line after the page's last.
  const std::vector<LineNumber>& rows = viewer.view.wrap.screenLines;
  if (WrapsRows(viewer.document, viewer.view) && !rows.empty()) {
    if (static_cast<size_t>(row) < rows.size()) return rows[static_cast<size_t>(row)];
    return std::min(rows.back() + 1 + (row - static_cast<int32_t>(rows.size())),
                    ViewLineCount(viewer.document, viewer.view));
  }
  const LineNumber line = viewer.view.topLine + row;
  return std::min(line, ViewLineCount(viewer.document, viewer.view));
}

void BeginMarkCommand(HWND window, Viewer& viewer) {
  (void)window;
  MarkState& mark = viewer.view.mark;
  mark.markFirst = mark.markLast =
      std::min(viewer.view.topLine, ViewLineCount(viewer.document, viewer.view));
  mark.markValid = 0;
  mark.marking = 1;
}

void MarkEndCommand(HWND window, Viewer& viewer) {
  (void)window;
  MarkState& mark = viewer.view.mark;
  mark.marking = 0;
  if (mark.markLast > ViewLineCount(viewer.document, viewer.view))
    mark.markLast = ViewLineCount(viewer.document, viewer.view);
  mark.markValid = BlockComplete(viewer) ? 1 : 0;
  ShowBlockAsSelection(viewer);
}

void UnMarkCommand(HWND window, Viewer& viewer) {
  MarkState& mark = viewer.view.mark;
  mark.markFirst = mark.markLast = kNoLine;
  mark.markValid = 0;
  mark.marking = 0;
  RepaintAll(window);
}

void CopyPageCommand(HWND window, Viewer& viewer) {
  (void)window;
  CopyLines(viewer, viewer.view.topLine, viewer.view.bottomLine);
}

void CopyBlockCommand(HWND window, Viewer& viewer) {
  (void)window;
  if (viewer.view.mark.markValid == 1 && BlockComplete(viewer)) {
    CopyLines(viewer, viewer.view.mark.markFirst, viewer.view.mark.markLast);
  }
}

void ApplyDoubleClickBlock(HWND window, Viewer& viewer) {
  MarkState& mark = viewer.view.mark;
  if (mark.copyFirst == kNoLine || mark.copyLast == kNoLine || mark.copyLast <= mark.copyFirst) {
    return;
  }
  mark.markFirst = mark.copyFirst;
  mark.markLast = std::min(mark.copyLast, ViewLineCount(viewer.document, viewer.view));
  mark.markValid = BlockComplete(viewer) ? 1 : 0;
  mark.marking = 0;
  RepaintAll(window);
  ShowBlockAsSelection(viewer);
}

void MarkMouse(HWND window, Viewer& viewer, UINT message, WPARAM wParam, LPARAM lParam) {
  const int16_t y = PointY(lParam);
  switch (message) {
    case WM_LBUTTONDOWN:
      LeftDown(window, viewer, y, (wParam & MK_SHIFT) != 0);
      break;
    case WM_MOUSEMOVE:
      Move(window, viewer, y);
      break;
    case WM_LBUTTONUP:
      LeftUp(window, viewer, y);
      break;
    case WM_LBUTTONDBLCLK:
      LeftDoubleClick(viewer, y);
      break;
    case WM_RBUTTONDOWN:
      if (viewer.view.mark.rightClickUnmarks == 1) PostMessage(window, WM_COMMAND, IDM_UNMARK, 0);
      break;
    case WM_RBUTTONDBLCLK:
      RightDoubleClick(window, viewer, y);
      break;
    default:
      break;
  }
}

void CopyLines(Viewer& viewer, LineNumber first, LineNumber last) {
  MarkState& mark = viewer.view.mark;
  mark.copyFirst = first;
  mark.copyLast = last;
  const LineNumber count = ViewLineCount(viewer.document, viewer.view);
  if (viewer.document.fileLoaded != 1 || viewer.document.window.buffer == nullptr ||
      first < LineNumber(0) || last < LineNumber(0)) {
    return;  // no document: nothing to copy
  }
  // The line in progress at the end of a count still running ends where the count does.
  if (last >= count && viewer.document.window.countDone == 0)
    CountToEnd(viewer.shell.mainWindow, viewer.document);
  const LineNumber end = std::min(last, ViewLineCount(viewer.document, viewer.view));
  const LineNumber begin = std::min(first, end);
  CopyRange(viewer, begin, end);
  // The window holds the page on screen again.
  PositionWindow(viewer.document, DocumentLine(viewer.document, viewer.view, viewer.view.topLine));
}
