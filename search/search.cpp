// Text search: the Find dialog (FINDDLG), Find and Find Next, and the search of the raw file
// bytes region by region through the FileWindow, sliding it one block at a time.
#include "search/search.h"

#include <algorithm>
#include <cstring>

#include "dialogs/dialogs.h"
#include "fileaccess/filewindow.h"
#include "fileaccess/findbytes.h"
#include "resources/qvdlg.h"
#include "shell/viewer.h"

namespace {

constexpr int kSearchTextLimit = 24;

// The one working copy a case-folded region is searched in, so the FileWindow itself is
// never changed.
uint8_t workCopy[kWindowSize];

// Copies count bytes with a to z folded to A to Z.
void FoldInto(uint8_t* out, const uint8_t* in, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t b = in[i];
    out[i] = static_cast<uint8_t>(b - (static_cast<uint8_t>(b - 'a') < 26 ? 0x20 : 0));
  }
}

// One stretch of at most kWindowSize bytes, folded when ignoring case; the offset of the
// match FindBytes chooses, or -1.
int32_t SearchStretch(const uint8_t* stretch, const char* text, uint32_t count, int backward) {
  const uint8_t* haystack = stretch;
  if (viewer.search.ignoreCase == 1) {
    FoldInto(workCopy, stretch, count);
    haystack = workCopy;
  }
  const uint8_t* p = FindBytes(haystack, text, static_cast<uint16_t>(count), backward);
  return p == nullptr ? -1 : static_cast<int32_t>(p - haystack);
}

// Where the search for startLine begins in the window: the line's first byte, or dataEnd when
// the line has no LineTable entry (it lies past the last line start of the window). A line
// that began before the window is seen from the buffer's first byte.
uint8_t* StartPoint(uint16_t startLine) {
  FileWindow& w = fileWindow;
  if (startLine < w.firstLine) return w.buffer;
  const uint32_t index = static_cast<uint32_t>(startLine - w.firstLine);
  if (index >= kLineTableEntries) return w.dataEnd;
  for (uint32_t j = 0; j <= index; ++j) {
    if (w.LineTable[j] == kLineTableEnd) return w.dataEnd;
  }
  // A row start may lie past the data (the last hex row's rounded-up start).
  return std::min(w.buffer + w.LineTable[index], w.dataEnd);
}

// PositionWindow leaves a line that began in an earlier block as the window's firstLine, seen
// from the window's first byte. The search must start at the line's real first byte, so the
// window goes back until the block holding the LF before the line (block 0 for line 0) is its
// lower half. Rows always begin inside the window.
void BringLineStartIn(uint16_t startLine) {
  FileWindow& w = fileWindow;
  if (w.rowScheme != RowScheme::lines || startLine != w.firstLine || w.upperBlock < 2) return;
  if (startLine >= viewer.document.lineCount || w.blockCount == 0) return;
  uint32_t holder = 0;
  while (holder + 1 < w.blockCount && w.BlockTable[holder] < startLine) ++holder;
  while (w.upperBlock >= 2 && w.upperBlock - 1 > holder) SlideBackward();
}

uint64_t FileOffsetOf(const uint8_t* address) {
  return fileWindow.bufferFileOffset + static_cast<uint64_t>(address - fileWindow.buffer);
}

}  // namespace

void UpperCaseBytes(uint8_t* address, uint32_t count) {
  FoldInto(address, address, count);
}

int32_t SearchRegion(const uint8_t* region, const char* text, uint16_t length) {
  const uint32_t n = static_cast<uint32_t>(std::strlen(text));
  if (n == 0 || length < n) return -1;
  const int backward = viewer.search.searchForward == 0 ? 1 : 0;
  // A region longer than the working copy is searched in overlapping stretches, so that an
  // occurrence across two stretches is still found.
  if (!backward) {
    uint32_t begin = 0;
    for (;;) {
      const uint32_t count = std::min<uint32_t>(length - begin, kWindowSize);
      const int32_t p = SearchStretch(region + begin, text, count, 0);
      if (p != -1) return static_cast<int32_t>(begin) + p;
      if (begin + count >= length) return -1;
      begin += count - (n - 1);
    }
  }
  uint32_t end = length;
  for (;;) {
    const uint32_t begin = end > kWindowSize ? end - kWindowSize : 0;
    const int32_t p = SearchStretch(region + begin, text, end - begin, 1);
    if (p != -1) return static_cast<int32_t>(begin) + p;
    if (begin == 0) return -1;
    end = begin + (n - 1);
  }
}

int32_t FindLine(const char* text, uint16_t startLine) {
  FileWindow& w = fileWindow;
  if (w.buffer == nullptr || viewer.document.fileLoaded == 0) return -1;
  const bool forward = viewer.search.searchForward != 0;
  const uint32_t n = static_cast<uint32_t>(std::strlen(text));

  PositionWindow(startLine);
  BringLineStartIn(startLine);
  uint8_t* start = StartPoint(startLine);
  const uint8_t* region = forward ? start : w.buffer;
  uint32_t length = static_cast<uint32_t>(forward ? w.dataEnd - start : start - w.buffer);
  // Backward, nothing at or after the start line's first byte may be reported.
  const uint64_t backwardLimit = FileOffsetOf(start);

  for (;;) {
    const int32_t offset = SearchRegion(region, text, static_cast<uint16_t>(length));
    if (offset != -1) return LineAtAddress(region + offset);
    if (forward) {
      if (SlideForward() == -1) return -1;
      // The block that arrived is searched with the half before it, never before the start
      // line.
      region = startLine >= w.firstLine ? StartPoint(startLine) : w.buffer;
      length = static_cast<uint32_t>(w.dataEnd - region);
    } else {
      if (w.upperBlock < 2) return -1;
      SlideBackward();
      // The block that arrived, with the n - 1 bytes after it: an occurrence across the
      // boundary to the half already searched is found, and no occurrence searched before
      // can fit in so few bytes.
      const uint64_t end =
          std::min<uint64_t>({w.bufferFileOffset + kBlockSize + (n > 0 ? n - 1 : 0), backwardLimit,
                              FileOffsetOf(w.dataEnd)});
      region = w.buffer;
      length = static_cast<uint32_t>(end - w.bufferFileOffset);
    }
  }
}

BOOL FINDDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  SearchState& search = viewer.search;
  switch (message) {
    case WM_INITDIALOG:
      CenterDialog(dialog);
      CheckDlgButton(dialog, IDC_FIND_IGNORECASE, search.ignoreCase);
      CheckRadioButton(dialog, IDC_FIND_FORWARD, IDC_FIND_BACKWARD,
                       search.searchForward == 1 ? IDC_FIND_FORWARD : IDC_FIND_BACKWARD);
      if (search.searchText[0] != '\0') SetDlgItemText(dialog, IDC_FIND_TEXT, search.searchText);
      SetFocus(GetDlgItem(dialog, IDC_FIND_TEXT));
      return FALSE;  // keeps the focus on the edit field
    case WM_COMMAND:
      if (wParam == IDOK) {
        search.searchForward = IsDlgButtonChecked(dialog, IDC_FIND_FORWARD) ? 1 : 0;
        search.ignoreCase = IsDlgButtonChecked(dialog, IDC_FIND_IGNORECASE) ? 1 : 0;
        std::memset(search.searchText, 0, sizeof search.searchText);
        GetDlgItemText(dialog, IDC_FIND_TEXT, search.searchText, kSearchTextLimit + 1);
        EndDialog(dialog, 1);
        return TRUE;
      }
      if (wParam == IDCANCEL) {
        search.searchText[0] = '\0';
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

void FindCommand(HWND window) {
  DialogBox(viewer.shell.instance, "GETTEXT", window, FINDDLG);
  if (viewer.search.ignoreCase == 1) {
    UpperCaseBytes(reinterpret_cast<uint8_t*>(viewer.search.searchText),
                   static_cast<uint32_t>(std::strlen(viewer.search.searchText)));
  }
  FindNextCommand(window);
}

void FindNextCommand(HWND window) {
  SearchState& search = viewer.search;
  const ViewState& view = viewer.view;
  if (search.searchText[0] == '\0') {
    search.foundLine = kNoLine;
    return;
  }
  // A last hit below the page now shown starts over at the top line. Otherwise forward goes
  // on after the hit's line, and backward above it, so neither reports the same line again.
  uint16_t start = view.topLine;
  if (search.foundLine != kNoLine &&
      !(search.foundLine > view.topLine && search.foundLine >= view.bottomLine)) {
    start =
        static_cast<uint16_t>(search.searchForward == 1 ? search.foundLine + 1 : search.foundLine);
  }
  const int32_t found = FindLine(search.searchText, start);
  search.scrollToLine = found;
  if (found != kNoLine) {
    search.foundLine = found;
    search.highlightFound = 1;
    InvalidateRect(window, nullptr, TRUE);
    SendMessage(window, WM_PAINT, 0, 0);
    return;
  }
  MessageBox(window, "Text not Found", "Quilvane", MB_ICONEXCLAMATION);
  search.highlightFound = 0;
  // The search may have slid the window anywhere: bring back the page the user sees.
  if (fileWindow.buffer != nullptr && viewer.document.fileLoaded != 0) {
    LoadFirstWindow();
    PositionWindow(view.topLine);
  }
}
