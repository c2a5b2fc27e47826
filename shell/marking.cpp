// Block marking (keyboard, mouse drag, double-click pair, right button) and the clipboard copy
// of the page or the block, as raw text or as hex rows.
#include <algorithm>
#include <cstring>

#include "display/display.h"
#include "fileaccess/filewindow.h"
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
  const uint16_t line = LineAtPoint(y);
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
  const uint16_t line = LineAtPoint(y);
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
  const uint16_t line = LineAtPoint(y);
  mark.copyLast = mark.rangeLast = line;
  mark.markValid = mark.copyFirst != kNoLine && line > mark.copyFirst ? 1 : 0;
  PostMessage(window, QVM_APPLYDOUBLECLICKS, 0, 0);
}

// Offset in the file of the first byte of line, moving the window so that it holds it. One
// past the last line gives the end of the document's bytes, which is short of the file's end
// when the document was cut at its 65535th line.
uint64_t LineFileOffset(uint16_t line) {
  const uint64_t fileSize = static_cast<uint64_t>(std::max<int64_t>(viewer.document.fileSize, 0));
  const uint64_t documentEnd = std::min(fileSize, fileWindow.documentSize);
  if (line >= viewer.document.lineCount) return documentEnd;
  FileWindow& w = fileWindow;
  if (w.rowScheme == RowScheme::hexRows) {
    return std::min<uint64_t>(uint64_t{line} * kHexRowBytes, documentEnd);
  }
  if (line == 0) return 0;
  PositionWindow(line);
  if (w.upperBlock >= 2 && line <= w.firstLine) {
    // The line began before the window (a line longer than a block): load the window
    // whose lower block holds the LF before it, however far back that lies.
    LoadWindowAt(BlockOfLineStart(line) + 1);
  }
  const uint32_t index = static_cast<uint32_t>(line - w.firstLine);
  for (uint32_t j = 0; j <= index && j < kLineTableEntries; ++j) {
    if (w.LineTable[j] == kLineTableEnd) {
      return w.bufferFileOffset + static_cast<uint64_t>(w.dataEnd - w.buffer);
    }
  }
  return w.bufferFileOffset + w.LineTable[index];
}

// Copies bytes of the file from *position on through the window, moving it as needed (a
// slide forward when the bytes follow on); answers how many arrived (fewer only at the end
// of the document).
size_t ReadThroughWindow(uint64_t* position, uint8_t* out, size_t count) {
  FileWindow& w = fileWindow;
  size_t done = 0;
  bool moved = false;
  while (done < count) {
    const uint64_t start = w.bufferFileOffset;
    const uint64_t end = start + static_cast<uint64_t>(w.dataEnd - w.buffer);
    if (*position < start || *position >= end) {
      if (moved) break;  // the window cannot hold it: past the document's end
      const uint64_t upper = *position / kBlockSize + 1;
      if (*position >= end && upper == uint64_t{w.upperBlock} + 1) {
        SlideForward();
      } else {
        LoadWindowAt(static_cast<uint32_t>(upper));
      }
      moved = true;
      continue;
    }
    moved = false;
    const size_t take = static_cast<size_t>(std::min<uint64_t>(count - done, end - *position));
    std::memcpy(out + done, w.buffer + (*position - start), take);
    done += take;
    *position += take;
  }
  return done;
}

size_t FillText(uint64_t start, uint64_t end, uint8_t* out) {
  uint64_t position = start;
  const size_t got = ReadThroughWindow(&position, out, static_cast<size_t>(end - start));
  out[got] = '\0';
  return got;
}

void FillHexRows(uint64_t start, uint64_t end, uint8_t* out) {
  char* place = reinterpret_cast<char*>(out);
  uint64_t position = start;
  const int digits = DocumentOffsetDigits();
  const int length = HexRowLength(digits);
  for (uint64_t a = start; a < end; a += kHexRowBytes) {
    uint8_t bytes[kHexRowBytes] = {};
    const size_t count = ReadThroughWindow(&position, bytes, sizeof bytes);
    char row[kHexRowRoom];
    FormatHexRow(row, bytes, static_cast<int32_t>(count), kHexRowBytes, a, digits);
    std::memcpy(place, row, static_cast<size_t>(length));
    place += length;
    *place++ = '\r';
    *place++ = '\n';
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

void CopyRange(uint16_t first, uint16_t last) {
  const uint64_t end = LineFileOffset(last);
  const uint64_t start = std::min(LineFileOffset(first), end);
  const bool hex = viewer.options.hexDisplay == 1;
  const uint64_t rows = (end - start + kHexRowBytes - 1) / kHexRowBytes;
  const uint64_t size =
      hex ? rows * (HexRowLength(DocumentOffsetDigits()) + 2) + 1 : end - start + 1;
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

uint16_t LineAtPoint(int16_t y) {
  // A pointer above the client area counts as on the top row.
  const int32_t height = viewer.view.lineHeight > 0 ? viewer.view.lineHeight : 1;
  const int32_t line = std::max<int32_t>(y, 0) / height + viewer.view.topLine;
  return static_cast<uint16_t>(std::min<int32_t>(line, viewer.document.lineCount));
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
  mark.markLast = std::min<int32_t>(mark.copyLast, viewer.document.lineCount);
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

void CopyLines(int32_t first, int32_t last) {
  MarkState& mark = viewer.mark;
  mark.copyFirst = first;
  mark.copyLast = last;
  const int32_t count = viewer.document.lineCount;
  if (viewer.document.fileLoaded != 1 || fileWindow.buffer == nullptr || first < 0 || last < 0) {
    return;  // no document: nothing to copy
  }
  const uint16_t end = static_cast<uint16_t>(std::min(last, count));
  const uint16_t begin = static_cast<uint16_t>(std::min(first, static_cast<int32_t>(end)));
  CopyRange(begin, end);
  PositionWindow(viewer.view.topLine);  // the window holds the page on screen again
}
