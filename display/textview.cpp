// The text view: one display line per row in the OEM font, with the ASCII filter, the found
// line and the marked block in the inverse colours.
#include <algorithm>
#include <cstring>

#include "display/display.h"
#include "display/textcells.h"
#include "display/viewrows.h"
#include "fileaccess/filewindow.h"
#include "state/hexrows.h"
#include "state/viewer.h"

namespace {

// Blanked by the filter: NUL, backspace, tab, vertical tab, form feed and CR.
constexpr bool Filtered(uint8_t byte) {
  return byte == 0x00 || byte == 0x08 || byte == 0x09 || byte == 0x0B || byte == 0x0C ||
         byte == 0x0D;
}

// The line buffer follows the widest line measured at the first paint, within 128 … 1024.
uint16_t LineBufferSize() {
  int size = viewer.view.maxLineWidth + 10;
  if (size < 128) size = 128;
  if (size > 1024) size = 1024;
  return static_cast<uint16_t>(size);
}

// Fills the update rectangle with the class background brush, realigned to the window.
void FillUpdateRect(HWND window, HDC dc, const RECT& rect) {
  HBRUSH brush = reinterpret_cast<HBRUSH>(GetClassWord(window, GCW_HBRBACKGROUND));
  SetBkMode(dc, OPAQUE);
  SetTextColor(dc, viewer.colors.textColor);
  SetBkColor(dc, viewer.colors.backgroundColor);
  if (brush == nullptr) return;
  SelectObject(dc, brush);
  UnrealizeObject(brush);
  SetBrushOrg(dc, 0, 0);
  if (Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom)) FillRect(dc, &rect, brush);
}

// The line with as much of it as the row can show. A line that runs into the end of the
// window's data while the file goes on moves the window one block on, whatever the scroll
// direction, so that the row does not depend on where the window happened to stand.
const uint8_t* FetchShownLine(LineNumber line, int32_t* length, uint16_t bufferSize) {
  const LineNumber number = line;
  const uint8_t* address = FetchLine(number, length, viewer.view.scrollDirection);
  if (address == nullptr || viewer.document.lineBreakText != 1) return address;
  const bool cut = address + *length == fileWindow.dataEnd && *length < bufferSize &&
                   address >= fileWindow.upperHalf && !display_rows::WindowHoldsFileEnd();
  if (!cut) return address;
  const uint64_t before = fileWindow.bufferFileOffset;
  SlideForward();
  if (fileWindow.bufferFileOffset == before) return address;
  return FetchLine(number, length, viewer.view.scrollDirection);
}

}  // namespace

uint16_t FilterLine(const uint8_t* line, uint16_t count, uint8_t* out, uint16_t size) {
  if (count > size) count = size;
  if (std::memchr(line, 0x09, count) == nullptr) {
    for (uint16_t i = 0; i < count; ++i) out[i] = Filtered(line[i]) ? ' ' : line[i];
    return count;
  }
  // Tabs go to the next multiple of 8 columns; what passes the buffer's end is dropped.
  uint32_t column = 0;
  for (uint16_t i = 0; i < count && column < size; ++i) {
    const uint8_t byte = line[i];
    if (byte == 0x09) {
      uint32_t stop = (column / 8 + 1) * 8;
      if (stop > size) stop = size;
      while (column < stop) out[column++] = ' ';
    } else {
      out[column++] = Filtered(byte) ? ' ' : byte;
    }
  }
  return static_cast<uint16_t>(column);
}

void PaintTextView(HWND window, LineNumber targetLine) {
  ViewState& view = viewer.view;
  display_rows::RepaintAllAfterFailure(window);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);

  if (viewer.document.fileLoaded == 1 && fileWindow.buffer != nullptr) {
    SelectObject(dc, viewer.shell.displayFont);
    if (viewer.options.forcedText == 1) viewer.options.asciiFilter = 0;
    if (view.firstPaintDone == 0) display_rows::SetUpFirstPaint(window, dc, LongestLineWidth());
    view.firstPaintDone = 1;
    FillUpdateRect(window, dc, paint.rcPaint);

    LineNumber top;
    if (targetLine == kNoLine) {
      top = display_rows::ClampTop(view.targetTopLine);
    } else {
      viewer.search.scrollToLine = kNoLine;
      top = display_rows::TopForFoundLine(targetLine);
    }
    view.targetTopLine = top;
    view.topLine = top;

    const uint16_t bufferSize = LineBufferSize();
    // A UTF-8 document's rows are characters, TextOutW's four bytes each.
    const bool utf8 = viewer.document.characterSet == CharacterSet::utf8 &&
                      fileWindow.rowScheme != RowScheme::hexRows;
    HLOCAL block = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT,
                              utf8 ? bufferSize * sizeof(char32_t) : bufferSize);
    uint8_t* lineBuffer = block ? static_cast<uint8_t*>(LocalLock(block)) : nullptr;
    if (lineBuffer != nullptr) {
      const LineNumber lineCount = viewer.document.lineCount;
      if (lineCount > LineNumber(0)) PositionWindow(top);
      const LineNumber bottom = std::min(top + view.pageLines, lineCount);
      view.bottomLine = bottom;

      display_rows::NoteUpdateRect(window, paint);
      const int firstRow = display_rows::FirstRowToPaint(paint);
      const int x = view.charWidth * (1 - view.firstColumn);
      // A binary document's rows are 16 bytes, though the window hands out more.
      const bool rows = fileWindow.rowScheme == RowScheme::hexRows;
      int row = firstRow;
      for (LineNumber line = top + firstRow; line < bottom; ++line, ++row) {
        const bool highlighted = display_rows::Highlighted(line);
        display_rows::SetLineColors(dc, highlighted);
        int32_t length = 0;
        const uint8_t* address = FetchShownLine(line, &length, bufferSize);
        if (rows && length > kHexRowBytes) length = kHexRowBytes;
        if (utf8) {
          DrawUtf8Row(dc, x, row * view.lineHeight, address,
                      static_cast<size_t>(length > 0 ? length : 0), line == LineNumber(0),
                      reinterpret_cast<char32_t*>(lineBuffer), bufferSize);
          length = 0;
        }
        uint16_t count = 0;
        if (address != nullptr && length > 0) {
          count = length < bufferSize ? static_cast<uint16_t>(length) : bufferSize;
          if (viewer.options.asciiFilter == 1) {
            count = FilterLine(address, count, lineBuffer, bufferSize);
          } else {
            std::memcpy(lineBuffer, address, count);
          }
        }
        if (!utf8) {
          TextOut(dc, x, row * view.lineHeight, reinterpret_cast<const char*>(lineBuffer), count);
        }
        if (viewer.search.highlightFound == 1 && line == viewer.search.foundLine) {
          display_rows::SetLineColors(dc, false);
          display_rows::NoteFoundLineDrawn();
          viewer.search.highlightFound = 0;
        }
      }
      LocalUnlock(block);
      display_rows::SetPaintFailed(false);
    } else {
      // The top line is taken all the same, so that the next move starts from it.
      display_rows::SetPaintFailed(true);
    }
    view.paintedTopLine = view.targetTopLine;
    view.vScrollPos = ThumbPosition(view.targetTopLine);
    SetScrollPos(window, SB_VERT, view.vScrollPos, TRUE);
    if (block != nullptr) LocalFree(block);
  }

  ValidateRect(window, nullptr);
  EndPaint(window, &paint);
}
