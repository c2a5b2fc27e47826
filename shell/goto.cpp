// Go To: the GOTOLINE dialog and the move it asks for. In text display the number is a line
// number counted from 1; in hex display a hexadecimal file offset ("0x" allowed), whose row
// goes on top. The line on top is drawn inverted once, as a found line is.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "dialogs/dialogs.h"
#include "display/counting.h"
#include "display/farpage.h"
#include "display/viewlines.h"
#include "display/wraprows.h"
#include "fileaccess/filewindow.h"
#include "fileaccess/lineends.h"
#include "fileaccess/loading.h"
#include "fileaccess/scan.h"
#include "resources/qvdlg.h"
#include "shell/shell.h"
#include "shell/viewer.h"
#include "state/linetypes.h"

namespace {

constexpr const char* kCaption = "Quilvane";
constexpr int kGoToTextLimit = 24;  // a 64-bit offset in hex with its "0x", and some blanks
constexpr size_t kMessageSize = 200;

LineNumber chosenLine;      // what the dialog found, for GoToCommand
int64_t chosenOffset = -1;  // in hex display, the offset asked for
std::string typedAgain;     // the text the dialog opens with again after a line past the end

bool InHex(Viewer& viewer) {
  return viewer.view.hexDisplay == 1;
}

int64_t LineTotal(Viewer& viewer) {
  return viewer.document.lineCount.get();
}

// Whether the lines are all counted: while the count runs, or after Esc paused it, a line
// past those counted may still come.
bool AllCounted(Viewer& viewer) {
  const FileWindow& w = viewer.document.window;
  return w.countDone == 1 && w.countStopped == 0;
}

// The bytes of the document: offsets from 0 to one less.
int64_t ByteTotal(Viewer& viewer) {
  return static_cast<int64_t>(viewer.document.window.documentSize);
}

enum class Reading { empty, notANumber, number, tooLarge };

// The field's text without its blanks at either end.
std::string Trimmed(const char* text) {
  std::string s = text;
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const size_t last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

int DigitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < base ? value : -1;
}

// Decimal digits, or hex digits after an optional "0x"; nothing else.
Reading ReadNumber(const std::string& text, int base, uint64_t* value) {
  if (text.empty()) return Reading::empty;
  size_t at = 0;
  if (base == 16 && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    at = 2;
  }
  if (at == text.size()) return Reading::notANumber;
  uint64_t n = 0;
  bool overflow = false;
  for (; at < text.size(); ++at) {
    const int digit = DigitValue(text[at], base);
    if (digit < 0) return Reading::notANumber;
    if (n > (UINT64_MAX - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base)) {
      overflow = true;
    } else {
      n = n * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
  }
  *value = n;
  return overflow ? Reading::tooLarge : Reading::number;
}

// The text line that holds the byte at offset (offset inside the document): the line feeds
// before it, from the block table's count before its block and a count in that block.
LineNumber TextLineOfOffset(Viewer& viewer, FileOffset offset) {
  const uint64_t block = static_cast<uint64_t>(offset.get()) / kBlockSize;
  uint64_t before = block > 0 ? LinesThroughBlock(viewer.document, block - 1) : 0;
  uint8_t bytes[4096];
  FileOffset at(static_cast<int64_t>(block * kBlockSize));
  while (at < offset) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(offset - at, sizeof bytes));
    const size_t got = ReadDocumentBytes(viewer.document, at, bytes, want);
    if (got == 0) break;
    before += CountLineEnds(LineEndsOf(viewer.document.characterSet), bytes, got,
                            static_cast<uint64_t>(at.get()));
    at += static_cast<int64_t>(got);
  }
  return LineNumber(static_cast<int64_t>(before));
}

// The line to put on top in hex display for offset: a binary document's row, or the text line
// that holds it (the page then starts at the offset's row inside that line).
// kNoLine while the count runs: the row is then shown by its offset, and takes its line's
// number once the count has its page.
LineNumber LineOfOffset(Viewer& viewer, FileOffset offset) {
  if (viewer.document.window.rowScheme == RowScheme::hexRows) return LineNumber(offset.get() / 16);
  if (HexGoesByOffset(viewer.document, viewer.view)) return kNoLine;
  return TextLineOfOffset(viewer, offset);
}

void SetLabel(HWND dialog, Viewer& viewer) {
  char label[120];
  if (InHex(viewer)) {
    if (ByteTotal(viewer) > 0) {
      std::snprintf(label, sizeof label, "&Offset in hex (0 to 0x%llX):",
                    static_cast<unsigned long long>(ByteTotal(viewer) - 1));
    } else {
      std::snprintf(label, sizeof label, "&Offset in hex:");
    }
  } else if (LineTotal(viewer) > 0) {
    std::snprintf(label, sizeof label,
                  AllCounted(viewer) ? "&Line number (1 to %lld):" : "&Line (1 to %lld so far):",
                  static_cast<long long>(LineTotal(viewer)));
  } else {
    std::snprintf(label, sizeof label, "&Line number:");
  }
  SetDlgItemText(dialog, IDC_GOTO_LABEL, label);
}

// The line the text asks for, or the message that says why there is none.
bool Understand(Viewer& viewer, const std::string& text, LineNumber* line, char* message) {
  uint64_t value = 0;
  const bool hex = InHex(viewer);
  const Reading reading = ReadNumber(text, hex ? 16 : 10, &value);
  if (reading == Reading::empty) {
    std::snprintf(message, kMessageSize,
                  hex ? "Enter a hexadecimal offset to go to." : "Enter a line number to go to.");
    return false;
  }
  if (reading == Reading::notANumber) {
    std::snprintf(message, kMessageSize,
                  hex ? "\"%s\" is not a hexadecimal offset." : "\"%s\" is not a line number.",
                  text.c_str());
    return false;
  }
  if (hex) {
    const int64_t bytes = ByteTotal(viewer);
    if (reading == Reading::number && value < static_cast<uint64_t>(bytes)) {
      chosenOffset = static_cast<int64_t>(value);
      *line = LineOfOffset(viewer, FileOffset(chosenOffset));
      return true;
    }
    if (bytes == 0) {
      std::snprintf(message, kMessageSize, "There is no offset %s; the file is empty.",
                    text.c_str());
    } else {
      std::snprintf(message, kMessageSize,
                    "There is no offset %s; the file's last offset is 0x%llX.", text.c_str(),
                    static_cast<unsigned long long>(bytes - 1));
    }
    return false;
  }
  const int64_t lines = LineTotal(viewer);
  // A line past those counted so far: GoToCommand counts on to it.
  if (reading == Reading::number && value >= 1 &&
      (value <= static_cast<uint64_t>(lines) || !AllCounted(viewer))) {
    *line = LineNumber(static_cast<int64_t>(value - 1));
    return true;
  }
  if (lines == 0) {
    std::snprintf(message, kMessageSize, "There is no line %s; the file is empty.", text.c_str());
  } else {
    std::snprintf(message, kMessageSize, "There is no line %s; the file has %lld line%s.",
                  text.c_str(), static_cast<long long>(lines), lines == 1 ? "" : "s");
  }
  return false;
}

// OK: a line the document has closes the dialog; anything else is said, and the dialog stays
// for another try.
void OnOk(HWND dialog, Viewer& viewer) {
  char text[kGoToTextLimit + 1] = {};
  GetDlgItemText(dialog, IDC_GOTO_TEXT, text, sizeof text);
  char message[kMessageSize];
  LineNumber line;
  if (Understand(viewer, Trimmed(text), &line, message)) {
    chosenLine = line;
    EndDialog(dialog, 1);
    return;
  }
  MessageBox(dialog, message, kCaption, MB_OK | MB_ICONEXCLAMATION);
  SetFocus(GetDlgItem(dialog, IDC_GOTO_TEXT));
}

BOOL GOTODLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  auto* record = static_cast<Viewer*>(GetWindowData(dialog));
  if (record == nullptr) return FALSE;
  Viewer& viewer = *record;
  switch (message) {
    case WM_INITDIALOG:
      CenterDialog(dialog);
      SetLabel(dialog, viewer);
      SendDlgItemMessage(dialog, IDC_GOTO_TEXT, EM_LIMITTEXT, kGoToTextLimit, 0);
      if (!typedAgain.empty()) SetDlgItemText(dialog, IDC_GOTO_TEXT, typedAgain.c_str());
      typedAgain.clear();
      SetFocus(GetDlgItem(dialog, IDC_GOTO_TEXT));
      return FALSE;  // the focus is set
    case WM_COMMAND:
      if (wParam == IDOK) {
        OnOk(dialog, viewer);
        return TRUE;
      }
      if (wParam == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// The line goes on top, as near as the end allows, and is drawn inverted once. An offset in
// a text document's hex display puts its own row on top, with its line.
void ShowLineOnTop(HWND window, Viewer& viewer, LineNumber line) {
  View& view = viewer.view;
  if (line == kNoLine) {
    ShowHexRowByOffset(window, viewer.document, view, chosenOffset);
    return;
  }
  view.farTop = -1;  // the line's number is known
  // A filtered view goes to the first of its lines at or after the line, else its last.
  if (IsFiltered(view)) {
    const LineNumber count = ViewLineCount(viewer.document, view);
    if (count <= LineNumber(0)) return;
    line = std::min(ViewLineOf(viewer.document, view, line), count - 1);
  }
  int64_t top = line.get();
  const int64_t lowest = ViewLineCount(viewer.document, view).get() - view.pageLines;
  view.hexSkipLine = kNoLine;
  if (InHex(viewer) && viewer.document.window.rowScheme == RowScheme::lines && chosenOffset >= 0) {
    view.hexSkipLine = line;
    view.hexTopOffset = chosenOffset & ~int64_t{15};
  } else if (top > lowest) {
    top = lowest;
  }
  if (top < 0) top = 0;
  // Wrapped rows: the line's first row on top, wherever the line is.
  if (WrapsRows(viewer.document, view)) top = line.get();
  // Esc while a compressed file is read forward to the line: the view stays.
  if (!ReachLine(window, viewer.document, LineNumber(top))) return;
  view.targetTopRow = 0;
  view.foundOffset = -1;
  view.foundLine = line;
  view.searchFromFound = 1;
  view.foundOffset = view.foundColumn = -1;  // a line, no match
  view.highlightFound = 1;
  view.scrollToLine = kNoLine;
  view.targetTopLine = LineNumber(top);
  view.lineScrollPending = 0;
  InvalidateRect(window, nullptr, TRUE);
  SendMessage(window, WM_PAINT, 0, 0);
}

}  // namespace

void GoToCommand(HWND window, Viewer& viewer) {
  if (viewer.document.fileLoaded != 1 || viewer.document.window.buffer == nullptr) return;
  // The dialog opens at once, naming the lines counted so far; a line past them is counted
  // on to (Esc stops the count there, the view staying), and a line past the end is said
  // and asked again. The hex display's offsets are known without the count.
  Document& doc = viewer.document;
  for (;;) {
    chosenOffset = -1;
    if (DialogBoxParam(viewer.shell.instance, "GOTOLINE", window, GOTODLG, &viewer) != 1) return;
    if (chosenLine == kNoLine || chosenLine < doc.lineCount) break;
    // The page below the line too, so that the line can go on top.
    if (CountToLine(window, doc, chosenLine + viewer.view.pageLines) == 0) return;
    if (chosenLine < doc.lineCount) break;
    char message[kMessageSize];
    std::snprintf(message, kMessageSize, "There is no line %lld; the file has %lld line%s.",
                  static_cast<long long>(chosenLine.get() + 1),
                  static_cast<long long>(LineTotal(viewer)), LineTotal(viewer) == 1 ? "" : "s");
    MessageBox(window, message, kCaption, MB_OK | MB_ICONEXCLAMATION);
    typedAgain = std::to_string(chosenLine.get() + 1);
  }
  ShowLineOnTop(window, viewer, chosenLine);
}
