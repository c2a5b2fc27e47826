// Printing: Print File, Page, to End and Block, Setup Printer, the kept printer context, the
// job loop with its page layout, and the progress dialog (PRNTACTV) whose Cancel the abort
// procedure notices while the driver spools.
#include "print/print.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "dialogs/dialogs.h"
#include "display/counting.h"
#include "display/display.h"
#include "display/textcells.h"
#include "display/viewlines.h"
#include "display/wraprows.h"
#include "fileaccess/document.h"
#include "fileaccess/filewindow.h"
#include "fileaccess/loading.h"
#include "resources/qvdlg.h"
#include "state/hexrows.h"
#include "state/pathname.h"

namespace {

constexpr const char* kDocumentName = "Quilvane text";

int userAbort = 0;
HWND progressDialog = nullptr;
int16_t printLineHeight = 0;
int16_t linesPerPage = 0;

// A line of a document shown as text in a set other than OEM is printed as its characters, as
// the view shows them unfiltered; answers false for every other line, which prints its bytes.
bool PrintCharacters(HDC dc, const Document& doc, const View& view, int y, const uint8_t* bytes,
                     int32_t length, bool firstLine) {
  const CharacterSet set = doc.characterSet;
  if (set == CharacterSet::oem || view.hexDisplay != 0 || bytes == nullptr || length <= 0) {
    return false;
  }
  static std::vector<char32_t> chars;
  chars.resize(static_cast<size_t>(length));
  if (set == CharacterSet::utf8) {
    const Utf8Row shown = BuildUtf8Row(bytes, static_cast<size_t>(length), false, firstLine,
                                       chars.data(), length, length);
    TextOutW(dc, 0, y, chars.data(), shown.elements);
    return true;
  }
  LineBytes line;
  line.held = bytes;
  line.heldLength = static_cast<size_t>(length);
  // Every character takes a byte or more, and at most two cells.
  const Utf8Cells shown = LineCharacters(line, 0, static_cast<uint32_t>(length) * 2, false,
                                         firstLine, chars.data(), length, 0, set);
  TextOutW(dc, 0, y, chars.data(), shown.elements);
  return true;
}

// A piece of a line printed as one row: its bytes from `from` on.
struct PrintedRow {
  int32_t from = 0;
  int32_t length = 0;
  bool skipBom = false;
};

// The rows a line prints as with Wrap Lines on, unfiltered as printing is: width cells each,
// a wide character never split, a mark kept on the character before it.
std::vector<PrintedRow> WrappedPrintRows(const Document& doc, const uint8_t* bytes, int32_t length,
                                         bool firstLine, int32_t width) {
  if (bytes == nullptr || length <= 0) return {{0, std::max(length, 0), firstLine}};
  const std::vector<size_t> starts =
      WrapRowStarts(bytes, static_cast<size_t>(length), doc.characterSet, width, firstLine);
  std::vector<PrintedRow> rows;
  for (size_t k = 0; k < starts.size(); ++k) {
    const size_t end = k + 1 < starts.size() ? starts[k + 1] : static_cast<size_t>(length);
    rows.push_back({static_cast<int32_t>(starts[k]), static_cast<int32_t>(end - starts[k]),
                    firstLine && k == 0});
  }
  return rows;
}

void ShowFailure(HWND window, const char* text) {
  MessageBox(window, text, nullptr, MB_ICONSTOP);
}

// The context CreateDC makes from the dialog's device names, when the dialog left none.
HDC ContextFromDeviceNames(PRINTDLG& record) {
  auto* names = static_cast<const char*>(GlobalLock(record.hDevNames));
  if (names == nullptr) return nullptr;
  const auto* header = reinterpret_cast<const DEVNAMES*>(names);
  const void* devMode = record.hDevMode != nullptr ? GlobalLock(record.hDevMode) : nullptr;
  HDC dc = CreateDC(names + header->wDriverOffset, names + header->wDeviceOffset,
                    names + header->wOutputOffset, devMode);
  if (devMode != nullptr) GlobalUnlock(record.hDevMode);
  GlobalUnlock(record.hDevNames);
  return dc;
}

}  // namespace

HDC GetPrinterDC(PRINTDLG& record) {
  if (record.hDC != nullptr) return record.hDC;
  if (!PrintDlg(&record)) return nullptr;
  HDC result = record.hDC;
  if (result == nullptr && record.hDevNames != nullptr) {
    result = ContextFromDeviceNames(record);
    // Kept like the dialog's own context, so the printer is chosen once and the context is
    // deleted with the main window.
    record.hDC = result;
  }
  if (record.hDevNames != nullptr) GlobalFree(record.hDevNames);
  if (record.hDevMode != nullptr) GlobalFree(record.hDevMode);
  record.hDevNames = nullptr;
  record.hDevMode = nullptr;
  return result;
}

BOOL PRTABORTPROC(HDC printer, int code) {
  (void)printer;
  (void)code;
  MSG msg;
  // A cancel stays a cancel: the driver may ask again after being told to stop.
  if (userAbort == 1) return FALSE;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (progressDialog == nullptr || !IsDialogMessage(progressDialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    if (userAbort == 1) return FALSE;
  }
  return TRUE;
}

BOOL PRTABORTDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)wParam;
  (void)lParam;
  switch (message) {
    case WM_INITDIALOG:
      CenterDialog(dialog);
      SetFocus(GetDlgItem(dialog, IDCANCEL));
      // The dialog's data is the name of the file printed.
      if (const void* name = GetWindowData(dialog)) {
        SetDlgItemText(dialog, IDC_PRINT_FILENAME, static_cast<const char*>(name));
      }
      ShowWindow(dialog, SW_SHOWNORMAL);
      UpdateWindow(dialog);
      return TRUE;
    case WM_COMMAND:  // Cancel, Enter or Esc; the job destroys the dialog
      userAbort = 1;
      return TRUE;
    default:
      return FALSE;
  }
}

uint16_t PrintRange(HWND window, Document& doc, View& view, ShellState& shell) {
  HCURSOR previous = SetCursor(shell.waitCursor);
  HDC dc = GetPrinterDC(shell.printDialogRecord);
  if (dc == nullptr) {
    SetCursor(previous);
    char text[kPathSize + 32];
    std::snprintf(text, sizeof text, "Cannot print %s", ShownPath(doc.fileName));
    ShowFailure(window, text);
    return 0;
  }

  Escape(dc, SETABORTPROC, 0, reinterpret_cast<const void*>(&PRTABORTPROC), nullptr);
  const int started =
      Escape(dc, STARTDOC, static_cast<int>(std::strlen(kDocumentName)), kDocumentName, nullptr);
  if (started == SP_USERABORT) {
    // The user chose no file to print to: nothing failed, and the printer stays chosen.
    SetCursor(previous);
    return 0;
  }
  if (started < 0) {
    SetCursor(previous);
    ShowFailure(window, "Unable to start print job");
    // The next print asks for a printer again.
    if (shell.printDialogRecord.hDC == dc) shell.printDialogRecord.hDC = nullptr;
    DeleteDC(dc);
    return 0;
  }

  userAbort = 0;
  ++shell.printsRun;
  progressDialog = CreateDialogParam(shell.instance, "PRNTACTV", window, PRTABORTDLG,
                                     const_cast<char*>(ShownPath(doc.fileName)));
  if (progressDialog == nullptr) {
    SetCursor(previous);
    ShowFailure(window, "NULL Abort window handle");
    // Nothing of the started job stays spooled.
    Escape(dc, ABORTDOC, 0, nullptr, nullptr);
    return 0;
  }
  EnableWindow(window, FALSE);
  SetCursor(previous);

  TEXTMETRIC metrics;
  GetTextMetrics(dc, &metrics);
  printLineHeight = static_cast<int16_t>(std::max(1, metrics.tmHeight + metrics.tmExternalLeading));
  linesPerPage =
      static_cast<int16_t>(std::max(1, GetDeviceCaps(dc, VERTRES) / printLineHeight - 1));
  // Cells a wrapped row holds on the page; 0 when lines are not wrapped.
  const int32_t wrapWidth =
      view.wrapLines == 1
          ? std::max(1, GetDeviceCaps(dc, HORZRES) / std::max(1, metrics.tmAveCharWidth))
          : 0;

  const MarkState& mark = view.mark;
  LineNumber line = std::max(mark.rangeFirst, LineNumber(0));
  const int64_t count = mark.rangeLast - mark.rangeFirst;
  int64_t printed = 0;
  int row = 1;
  int status = 0;
  int pagesSent = 0;
  // A filtered view prints the lines it shows, each as the document holds it.
  const LineNumber lineCount = ViewLineCount(doc, view);
  PositionWindow(doc, DocumentLine(doc, view, line));
  while (printed < count && line < lineCount) {
    // A repaint during spooling may have moved the window: position it again on every line.
    const LineNumber shown = DocumentLine(doc, view, line);
    PositionWindow(doc, shown);
    int32_t length = 0;
    const uint8_t* bytes = FetchLine(doc, shown, &length, 1, view.pageLines);
    const bool firstLine = shown == LineNumber(0);
    ++line;
    char hexRow[kHexRowRoom];
    const char* text = reinterpret_cast<const char*>(bytes);
    if (view.hexDisplay != 0) {
      const uint64_t offset =
          doc.window.bufferFileOffset + static_cast<uint64_t>(bytes - doc.window.buffer);
      text = FormatHexRow(hexRow, bytes, std::min<int32_t>(length, kHexRowBytes), kHexRowBytes,
                          offset, DocumentOffsetDigits(doc));
      length = static_cast<int32_t>(std::strlen(hexRow));
    }
    // With Wrap Lines, a text line goes on in as many rows as the page's width needs.
    const std::vector<PrintedRow> rows =
        wrapWidth > 0 && view.hexDisplay == 0 && doc.lineBreakText == 1
            ? WrappedPrintRows(doc, bytes, length, firstLine, wrapWidth)
            : std::vector<PrintedRow>{{0, length, firstLine}};
    bool stopped = false;
    for (const PrintedRow& part : rows) {
      if (!PrintCharacters(dc, doc, view, row * printLineHeight, bytes + part.from, part.length,
                           part.skipBom)) {
        TextOut(dc, 0, row * printLineHeight, text + part.from, part.length);
      }
      ++row;
      if (row > linesPerPage) {
        row = 1;
        status = Escape(dc, NEWFRAME, 0, nullptr, nullptr);
        ++pagesSent;
        if (status < 0 || userAbort == 1) {
          stopped = true;
          break;
        }
      }
    }
    if (stopped) break;
    ++printed;
  }
  // A last page without rows is not sent when a page has already gone out: no empty sheet.
  if (status >= 0 && userAbort == 0) {
    if (row > 1 || pagesSent == 0) status = Escape(dc, NEWFRAME, 0, nullptr, nullptr);
    if (status >= 0 && userAbort == 0) Escape(dc, ENDDOC, 0, nullptr, nullptr);
  }

  EnableWindow(window, TRUE);
  DestroyWindow(progressDialog);
  progressDialog = nullptr;
  return 1;
}

void PrintCommand(HWND window, Document& doc, View& view, ShellState& shell, int command) {
  MarkState& mark = view.mark;
  // Printing to the end needs the document's end.
  if (command == IDM_PRINTFILE || command == IDM_PRINTTOEND) CountToEnd(window, doc);
  switch (command) {
    case IDM_PRINTFILE:
      mark.rangeFirst = LineNumber(0);
      mark.rangeLast = ViewLineCount(doc, view);
      break;
    case IDM_PRINTPAGE:
      mark.rangeFirst = view.topLine;
      mark.rangeLast = view.bottomLine;
      break;
    case IDM_PRINTTOEND:
      mark.rangeFirst = view.topLine;
      mark.rangeLast = ViewLineCount(doc, view);
      break;
    case IDM_PRINTBLOCK:
      if (mark.markValid != 1 || mark.markFirst == kNoLine || mark.markFirst >= mark.markLast) {
        return;
      }
      mark.rangeFirst = mark.markFirst;
      mark.rangeLast = mark.markLast;
      break;
    default:
      return;
  }
  PrintRange(window, doc, view, shell);
  PositionWindow(doc, DocumentLine(doc, view, view.topLine));
}

void SetupPrinterCommand(HWND window, PRINTDLG& record) {
  (void)window;
  HDC previous = record.hDC;
  const DWORD flags = record.Flags;
  record.Flags |= PD_PRINTSETUP;
  const BOOL chosen = PrintDlg(&record);
  record.Flags = flags;
  // The context of the printer given up is released.
  if (chosen && previous != nullptr && record.hDC != previous) DeleteDC(previous);
}
