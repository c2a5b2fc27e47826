// Block marking (keyboard, mouse drag, double-click pair, right button) and the clipboard copy
// of the page or the block, as raw text or as hex rows.
#include <algorithm>
#include <cstring>

#include "display/counting.h"
#include "display/display.h"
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

void LeftDown(HWND window, Viewer& viewer, int16_t y) {
  if (viewer.options.forcedText == 1) return;
  MarkState& mark = viewer.view.mark;
  mark.dragging = 1;
  viewer.view.lineScrollPending = 0;
  mark.markFirst = mark.markLast = LineAtPoint(viewer, y);
  GetClientRect(window, &viewer.view.mark.dragClient);
  if (viewer.view.mark.dragDC != nullptr) ReleaseDC(window, viewer.view.mark.dragDC);
  viewer.view.mark.dragDC = GetDC(window);
  viewer.view.mark.anchorY = y;
  viewer.view.mark.dragRect =
      RECT{viewer.view.mark.dragClient.left, y, viewer.view.mark.dragClient.right,
           viewer.view.mark.dragClient.bottom};
  SetCapture(window);
}

void Move(HWND window, Viewer& viewer, int16_t y) {
  MarkState& mark = viewer.view.mark;
  if (mark.dragging != 1) return;
  viewer.view.lineScrollPending = 0;
  const LineNumber line = LineAtPoint(viewer, y);
  if (line < mark.markFirst) return;  // the block never grows above its first line
  mark.markLast = line;
  const int pointerY = std::max<int>(y, 0);
  viewer.view.mark.dragRect =
      RECT{viewer.view.mark.dragClient.left, std::min(viewer.view.mark.anchorY, pointerY),
           viewer.view.mark.dragClient.right, std::max(viewer.view.mark.anchorY, pointerY)};
  if (viewer.view.mark.dragDC != nullptr) {
    Rectangle(viewer.view.mark.dragDC, viewer.view.mark.dragRect.left,
              viewer.view.mark.dragRect.top, viewer.view.mark.dragRect.right,
              viewer.view.mark.dragRect.bottom);
  }
  InvalidateRect(window, &viewer.view.mark.dragRect, TRUE);
  UpdateWindow(window);
}

void LeftUp(HWND window, Viewer& viewer, int16_t y) {
  MarkState& mark = viewer.view.mark;
  if (mark.dragging != 1) return;
  mark.dragging = 0;
  viewer.view.lineScrollPending = 0;
  ReleaseCapture();
  if (viewer.view.mark.dragDC != nullptr) {
    ReleaseDC(window, viewer.view.mark.dragDC);
    viewer.view.mark.dragDC = nullptr;
  }
  const LineNumber line = LineAtPoint(viewer, y);
  mark.markLast = line;
  if (line < mark.markFirst) {  // dragged upward: release line up to the press line
    mark.markLast = mark.markFirst;
    mark.markFirst = line;
  }
  if (BlockComplete(viewer)) {
    mark.markValid = 1;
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

void CopyRange(Viewer& viewer, LineNumber first, LineNumber last) {
  const FileOffset end = LineFileOffset(viewer.document, last);
  const FileOffset start = std::min(LineFileOffset(viewer.document, first), end);
  const bool hex = viewer.view.hexDisplay == 1;
  const auto length = static_cast<uint64_t>(end - start);
  const uint64_t rows = (length + kHexRowBytes - 1) / kHexRowBytes;
  const uint64_t size =
      hex ? rows * (HexRowLength(DocumentOffsetDigits(viewer.document)) + 1) + 1 : length + 1;
  if (size - 1 > kMaxClipboardText) {  // the text itself, without its NUL
    MessageBox(viewer.shell.mainWindow, "The block is too large to copy to the clipboard.",
               "Quilvane", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<size_t>(size));
  if (block == nullptr) return;
  auto* text = static_cast<uint8_t*>(GlobalLock(block));
  if (text == nullptr) {
    GlobalFree(block);
    return;
  }
  if (hex) {
    FillHexRows(viewer, start, end, text);
  } else {
    FillText(viewer, start, end, text);
  }
  GlobalUnlock(block);
  HandToClipboard(viewer, block);
}

}  // namespace

LineNumber LineAtPoint(Viewer& viewer, int16_t y) {
  // A pointer above the client area counts as on the top row.
  const int32_t height = viewer.view.lineHeight > 0 ? viewer.view.lineHeight : 1;
  const LineNumber line = viewer.view.topLine + std::max<int32_t>(y, 0) / height;
  return std::min(line, viewer.document.lineCount);
}

void BeginMarkCommand(HWND window, Viewer& viewer) {
  (void)window;
  MarkState& mark = viewer.view.mark;
  mark.markFirst = mark.markLast = std::min(viewer.view.topLine, viewer.document.lineCount);
  mark.markValid = 0;
  mark.marking = 1;
}

void MarkEndCommand(HWND window, Viewer& viewer) {
  (void)window;
  MarkState& mark = viewer.view.mark;
  mark.marking = 0;
  if (mark.markLast > viewer.document.lineCount) mark.markLast = viewer.document.lineCount;
  mark.markValid = BlockComplete(viewer) ? 1 : 0;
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
  mark.markLast = std::min(mark.copyLast, viewer.document.lineCount);
  mark.markValid = BlockComplete(viewer) ? 1 : 0;
  mark.marking = 0;
  RepaintAll(window);
}

void MarkMouse(HWND window, Viewer& viewer, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)wParam;
  const int16_t y = PointY(lParam);
  switch (message) {
    case WM_LBUTTONDOWN:
      LeftDown(window, viewer, y);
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
  const LineNumber count = viewer.document.lineCount;
  if (viewer.document.fileLoaded != 1 || viewer.document.window.buffer == nullptr ||
      first < LineNumber(0) || last < LineNumber(0)) {
    return;  // no document: nothing to copy
  }
  // The line in progress at the end of a count still running ends where the count does.
  if (last >= count && viewer.document.window.countDone == 0)
    CountToEnd(viewer.shell.mainWindow, viewer.document);
  const LineNumber end = std::min(last, viewer.document.lineCount);
  const LineNumber begin = std::min(first, end);
  CopyRange(viewer, begin, end);
  PositionWindow(viewer.document,
                 viewer.view.topLine);  // the window holds the page on screen again
}
