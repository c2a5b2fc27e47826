// Block marking (keyboard, mouse drag, double-click pair, right button) and the clipboard copy
// of the page or the block, as raw text or as hex rows.
#include <algorithm>
#include <cstring>

#include "display/display.h"
#include "fileaccess/filewindow.h"
#include "fileaccess/loading.h"
#include "resources/qvdlg.h"
#include "shell/shell.h"
#include "state/hexrows.h"
#include "state/viewer.h"

namespace {

// The drag: a drawing context held from press to release, the client rectangle at the press,
// and the strip from the anchor to the pointer.
HDC dragDC = nullptr;
RECT clientRect;
RECT dragRect;
int anchorY = 0;

void RepaintAll(HWND window) {
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
}

bool BlockComplete() {
  const MarkState& mark = viewer.mark;
  return mark.markFirst != kNoLine && mark.markFirst < mark.markLast;
}

int16_t PointY(LPARAM lParam) {
  return static_cast<int16_t>(HIWORD(static_cast<uint32_t>(lParam)));
}

void LeftDown(HWND window, int16_t y) {
  if (viewer.options.forcedText == 1) return;
  MarkState& mark = viewer.mark;
  mark.dragging = 1;
  viewer.view.lineScrollPending = 0;
  mark.markFirst = mark.markLast = LineAtPoint(y);
  GetClientRect(window, &clientRect);
  if (dragDC != nullptr) ReleaseDC(window, dragDC);
  dragDC = GetDC(window);
  anchorY = y;
  dragRect = RECT{clientRect.left, y, clientRect.right, clientRect.bottom};
  SetCapture(window);
}

void Move(HWND window, int16_t y) {
  MarkState& mark = viewer.mark;
  if (mark.dragging != 1) return;
  viewer.view.lineScrollPending = 0;
  const LineNumber line = LineAtPoint(y);
  if (line < mark.markFirst) return;  // the block never grows above its first line
  mark.markLast = line;
  const int pointerY = std::max<int>(y, 0);
  dragRect = RECT{clientRect.left, std::min(anchorY, pointerY), clientRect.right,
                  std::max(anchorY, pointerY)};
  if (dragDC != nullptr) {
    Rectangle(dragDC, dragRect.left, dragRect.top, dragRect.right, dragRect.bottom);
  }
  InvalidateRect(window, &dragRect, TRUE);
  UpdateWindow(window);
}

void LeftUp(HWND window, int16_t y) {
  MarkState& mark = viewer.mark;
  if (mark.dragging != 1) return;
  mark.dragging = 0;
  viewer.view.lineScrollPending = 0;
  ReleaseCapture();
  if (dragDC != nullptr) {
    ReleaseDC(window, dragDC);
    dragDC = nullptr;
  }
  const LineNumber line = LineAtPoint(y);
  mark.markLast = line;
  if (line < mark.markFirst) {  // dragged upward: release line up to the press line
    mark.markLast = mark.markFirst;
    mark.markFirst = line;
  }
  if (BlockComplete()) {
    mark.markValid = 1;
  } else {
    mark.markValid = 0;
    RepaintAll(window);
  }
}

// The left double-click's line is kept in the output ranges, which UnMark leaves alone.
void LeftDoubleClick(int16_t y) {
  if (viewer.options.forcedText == 1) return;
  MarkState& mark = viewer.mark;
  viewer.view.lineScrollPending = 0;
  mark.copyFirst = mark.rangeFirst = LineAtPoint(y);
  mark.markValid = 0;
}

void RightDoubleClick(HWND window, int16_t y) {
  if (viewer.options.forcedText == 1) return;
  MarkState& mark = viewer.mark;
  viewer.view.lineScrollPending = 0;
  const LineNumber line = LineAtPoint(y);
  mark.copyLast = mark.rangeLast = line;
  mark.markValid = mark.copyFirst != kNoLine && line > mark.copyFirst ? 1 : 0;
  PostMessage(window, QVM_APPLYDOUBLECLICKS, 0, 0);
}

size_t FillText(FileOffset start, FileOffset end, uint8_t* out) {
  const size_t got = ReadDocumentBytes(start, out, static_cast<size_t>(end - start));
  out[got] = '\0';
  return got;
}

void FillHexRows(FileOffset start, FileOffset end, uint8_t* out) {
  char* place = reinterpret_cast<char*>(out);
  // Read a stretch of rows at a time: one read per row would cost a call per 16 bytes.
  static uint8_t stretch[1024 * kHexRowBytes];
  const int digits = DocumentOffsetDigits();
  const int length = HexRowLength(digits);
  for (FileOffset at = start; at < end;) {
    // Whole rows: the last one shows its 16 bytes even where the range ends inside it.
    const int64_t rowsSpan = (end - at + kHexRowBytes - 1) / kHexRowBytes * kHexRowBytes;
    const auto want = static_cast<size_t>(std::min<int64_t>(rowsSpan, sizeof stretch));
    const size_t got = ReadDocumentBytes(at, stretch, want);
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

void HandToClipboard(HGLOBAL block) {
  if (OpenClipboard(viewer.shell.mainWindow)) {
    EmptyClipboard();
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
  } else {
    GlobalFree(block);  // the clipboard is busy: nothing is reported
  }
}

void CopyRange(LineNumber first, LineNumber last) {
  const FileOffset end = LineFileOffset(last);
  const FileOffset start = std::min(LineFileOffset(first), end);
  const bool hex = viewer.options.hexDisplay == 1;
  const auto length = static_cast<uint64_t>(end - start);
  const uint64_t rows = (length + kHexRowBytes - 1) / kHexRowBytes;
  const uint64_t size = hex ? rows * (HexRowLength(DocumentOffsetDigits()) + 1) + 1 : length + 1;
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
    FillHexRows(start, end, text);
  } else {
    FillText(start, end, text);
  }
  GlobalUnlock(block);
  HandToClipboard(block);
}

}  // namespace

LineNumber LineAtPoint(int16_t y) {
  // A pointer above the client area counts as on the top row.
  const int32_t height = viewer.view.lineHeight > 0 ? viewer.view.lineHeight : 1;
  const LineNumber line = viewer.view.topLine + std::max<int32_t>(y, 0) / height;
  return std::min(line, viewer.document.lineCount);
}

void BeginMarkCommand(HWND window) {
  (void)window;
  MarkState& mark = viewer.mark;
  mark.markFirst = mark.markLast = std::min(viewer.view.topLine, viewer.document.lineCount);
  mark.markValid = 0;
  mark.marking = 1;
}

void MarkEndCommand(HWND window) {
  (void)window;
  MarkState& mark = viewer.mark;
  mark.marking = 0;
  if (mark.markLast > viewer.document.lineCount) mark.markLast = viewer.document.lineCount;
  mark.markValid = BlockComplete() ? 1 : 0;
}

void UnMarkCommand(HWND window) {
  MarkState& mark = viewer.mark;
  mark.markFirst = mark.markLast = kNoLine;
  mark.markValid = 0;
  mark.marking = 0;
  RepaintAll(window);
}

void CopyPageCommand(HWND window) {
  (void)window;
  CopyLines(viewer.view.topLine, viewer.view.bottomLine);
}

void CopyBlockCommand(HWND window) {
  (void)window;
  if (viewer.mark.markValid == 1 && BlockComplete()) {
    CopyLines(viewer.mark.markFirst, viewer.mark.markLast);
  }
}

void ApplyDoubleClickBlock(HWND window) {
  MarkState& mark = viewer.mark;
  if (mark.copyFirst == kNoLine || mark.copyLast == kNoLine || mark.copyLast <= mark.copyFirst) {
    return;
  }
  mark.markFirst = mark.copyFirst;
  mark.markLast = std::min(mark.copyLast, viewer.document.lineCount);
  mark.markValid = BlockComplete() ? 1 : 0;
  mark.marking = 0;
  RepaintAll(window);
}

void MarkMouse(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)wParam;
  const int16_t y = PointY(lParam);
  switch (message) {
    case WM_LBUTTONDOWN:
      LeftDown(window, y);
      break;
    case WM_MOUSEMOVE:
      Move(window, y);
      break;
    case WM_LBUTTONUP:
      LeftUp(window, y);
      break;
    case WM_LBUTTONDBLCLK:
      LeftDoubleClick(y);
      break;
    case WM_RBUTTONDOWN:
      if (viewer.mark.rightClickUnmarks == 1) PostMessage(window, WM_COMMAND, IDM_UNMARK, 0);
      break;
    case WM_RBUTTONDBLCLK:
      RightDoubleClick(window, y);
      break;
    default:
      break;
  }
}

void CopyLines(LineNumber first, LineNumber last) {
  MarkState& mark = viewer.mark;
  mark.copyFirst = first;
  mark.copyLast = last;
  const LineNumber count = viewer.document.lineCount;
  if (viewer.document.fileLoaded != 1 || fileWindow.buffer == nullptr || first < LineNumber(0) ||
      last < LineNumber(0)) {
    return;  // no document: nothing to copy
  }
  // The line in progress at the end of a count still running ends where the count does.
  if (last >= count && fileWindow.countDone == 0) CountToEnd(viewer.shell.mainWindow);
  const LineNumber end = std::min(last, viewer.document.lineCount);
  const LineNumber begin = std::min(first, end);
  CopyRange(begin, end);
  PositionWindow(viewer.view.topLine);  // the window holds the page on screen again
}
