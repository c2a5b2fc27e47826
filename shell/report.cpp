// The automation report of single fields: every field of the main window's record (its
// Document with the FileWindow, its View, the settings and the shell's handles) by its field
// name alone, in the report's forms (decimal
// numbers, #RRGGBB colours, buffer addresses as offsets from the buffer); texts go as their bytes,
// and the report quotes them as all its texts.
#include <cstdio>
#include <optional>
#include <string>

#include "display/viewlines.h"
#include "fileaccess/charsets.h"
#include "fileaccess/filewindow.h"
#include "shell/shell.h"
#include "shell/viewer.h"

namespace {

// Fields of narrower integer types widen to int64_t on the way in, so one overload serves flags,
// counts, pixel sizes and file sizes alike. The rows for upperBlock, blockCount, bufferFileOffset
// and documentSize call std::to_string themselves, so those values are formatted in their own
// type.
std::string Number(int64_t value) {
  return std::to_string(value);
}

// This overload lets QV_NUMBER take line fields and plain integers with the same spelling: the
// type of the field picks the function.
std::string Number(LineNumber line) {
  return std::to_string(line.get());
}

// A text field's bytes, which the report quotes; none for a null pointer.
std::optional<std::string> Text(const char* text) {
  // Null has to stay apart from an empty text: ReportStateField turns nullopt into the bare word
  // null, while an empty string is still reported as a text.
  if (text == nullptr) return std::nullopt;
  // Copies up to the first NUL, so bytes left behind it in a fixed array such as fileName are not
  // reported.
  return std::string(text);
}

// A COLORREF keeps red in its lowest byte, so printing it as one hex number would swap red and
// blue. RGB(255, 128, 0) is stored as 0x000080FF and comes out here as #FF8000.
std::string Color(COLORREF color) {
  // Exactly full: '#', three pairs of hex digits and the NUL. Each component is one byte, so %02X
  // never writes more than two digits.
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(color), GetGValue(color),
                GetBValue(color));
  return text;
}

// An offset can be compared between runs, which a raw address cannot. With the buffer at 0x1000,
// an address of 0x1200 is reported as 512, and the buffer's own row gives 0.
std::string Address(const Viewer& viewer, const uint8_t* address) {
  // Both pointers are tested because the subtraction has a meaning only inside one existing
  // buffer. No real offset into the buffer is negative, so -1 cannot be mistaken for one.
  if (address == nullptr || viewer.document.window.buffer == nullptr) return "-1";
  return Number(address - viewer.document.window.buffer);
}

// A handle's value differs from run to run, so only its presence is told; "set" does not say that
// the handle is still valid. The parameter takes handles that are pointers; fileHandle is an
// integer and goes through Number.
std::string Handle(const void* handle) {
  return handle != nullptr ? "set" : "null";
}

// The filter list: pairs of NUL-terminated strings ended by an extra NUL.
std::optional<std::string> FilterList(const char* list) {
  if (list == nullptr) return std::nullopt;
  // Ends on the first of two NULs in a row; a single NUL between strings is stepped over because a
  // character follows it. The list must really end in two NULs, as nothing else stops the loop.
  size_t length = 0;
  while (list[length] != '\0' || list[length + 1] != '\0') ++length;
  // The explicit length keeps the NULs inside the list, where Text would stop at the first. For
  // "Text", NUL, "*.txt", NUL, NUL the loop stops at length 10, and 12 bytes are returned, both
  // closing NULs included.
  return std::string(list, length + 2);
}

// One number for each block from 0 to blockCount - 1, joined by commas; no blocks give an empty
// value. The numbers are asked of LinesThroughBlock and not read from a table here, so the report
// shows what that function answers.
std::string BlockTableEntries(const Viewer& viewer) {
  std::string out;
  const FileWindow& w = viewer.document.window;
  for (uint64_t k = 0; k < w.blockCount; ++k) {
    if (k > 0) out += ',';
    out += std::to_string(LinesThroughBlock(viewer.document, k));
  }
  return out;
}

// The entries as they are stored, joined by commas, up to but not including the end mark.
std::string LineTableEntries(const Viewer& viewer) {
  std::string out;
  const FileWindow& w = viewer.document.window;
  // Without a table the value is empty, just as for a table whose first entry is the end mark; the
  // lineTableHandle row helps to tell the two apart.
  if (w.LineTable == nullptr) return out;
  // The index is tested before the entry is read: a table filled to its last entry has no end
  // mark, and the other order would read past it.
  for (uint32_t j = 0; j < kLineTableEntries && w.LineTable[j] != kLineTableEnd; ++j) {
    if (j > 0) out += ',';
    out += Number(w.LineTable[j]);
  }
  return out;
}

// A field is printed as the report writes it, or is a text (null, or bytes the report quotes).
struct FieldRow {
  // Matched whole by ReportStateField. Fields of the two dialog records carry the record's name as
  // a prefix, since both have members such as Flags and lStructSize.
  const char* name;
  // A plain function pointer: the table's lambdas must capture nothing, and functions such as
  // BlockTableEntries fit as they are. Null marks the row as a text.
  std::string (*print)(const Viewer& viewer);
  // Left out by rows that have print. A row whose print is null must supply it, because
  // ReportStateField then calls it without a test.
  std::optional<std::string> (*text)(const Viewer& viewer) = nullptr;
};

// The document's line a line of the view shows; -1 for none.
LineNumber ShownDocumentLine(const Viewer& viewer, LineNumber line) {
  // Refuses kNoLine, which foundLine holds when nothing is found, and lines past the view's end,
  // as in an empty view, so that DocumentLine is asked only about lines the view has.
  if (line < LineNumber(0) || line >= ViewLineCount(viewer.document, viewer.view)) return kNoLine;
  return DocumentLine(viewer.document, viewer.view, line);
}

// The field is pasted into the lambda's body, so it is evaluated at each request, and the name
// viewer inside it is the lambda's parameter. It may be any expression, such as a test for a null
// filter, as long as its commas stand inside parentheses.
#define QV_NUMBER(name, field)                               \
  {                                                          \
    name, [](const Viewer& viewer) { return Number(field); } \
  }

// Searched from the top and the first match wins, so a name used twice would hide its second row.
// To report a new field, add a row here; ReportStateField needs no change.
const FieldRow kFields[] = {
    // Document
    {"fileName", nullptr, [](const Viewer& viewer) { return Text(viewer.document.fileName); }},
    {"fileTitle", nullptr, [](const Viewer& viewer) { return Text(viewer.document.fileTitle); }},
    QV_NUMBER("fileHandle", viewer.document.fileHandle),
    QV_NUMBER("fileSize", viewer.document.fileSize),
    QV_NUMBER("fileLoaded", viewer.document.fileLoaded),
    QV_NUMBER("lineBreakText", viewer.document.lineBreakText),
    QV_NUMBER("lineCount", viewer.document.lineCount),
    QV_NUMBER("textLineCount", viewer.document.textLineCount),
    QV_NUMBER("hexRowCount", viewer.document.hexRowCount),
    QV_NUMBER("warningCancelled", viewer.document.warningCancelled),
    {"characterSet",
     [](const Viewer& viewer) {
       // Given through print, so the name goes out as a bare word and not as a quoted text.
       return std::string(CharacterSetName(viewer.document.characterSet));
     }},
    // DisplayOptions
    QV_NUMBER("autoDetect", viewer.options.autoDetect),
    QV_NUMBER("hexFileType", viewer.options.hexFileType),
    QV_NUMBER("textFileType", viewer.options.textFileType),
    QV_NUMBER("hexDisplay", viewer.view.hexDisplay),
    QV_NUMBER("textDisplayLocked", viewer.options.textDisplayLocked),
    QV_NUMBER("asciiFilter", viewer.options.asciiFilter),
    QV_NUMBER("warningsOn", viewer.options.warningsOn),
    QV_NUMBER("forcedText", viewer.options.forcedText),
    QV_NUMBER("optionsChanged", viewer.options.optionsChanged),
    {"textExtensions", nullptr, [](const Viewer& viewer) { return Text(viewer.options.textExtensions); }},
    {"hexExtensions", nullptr, [](const Viewer& viewer) { return Text(viewer.options.hexExtensions); }},
    // View
    // While the page is shown by its offset, before the count has reached it, its lines'
    // numbers are not known.
    {"topLine",
     [](const Viewer& viewer) {
       // An offset of 0 counts as known, so the test is >= 0 and not > 0: with farTop at -1 and
       // topLine at 40 the value is 40, with farTop at 0 it is "unknown".
       return viewer.view.farTop >= 0 ? std::string("unknown") : Number(viewer.view.topLine);
     }},
    {"bottomLine",
     [](const Viewer& viewer) {
       return viewer.view.farTop >= 0 ? std::string("unknown") : Number(viewer.view.bottomLine);
     }},
    QV_NUMBER("farTop", viewer.view.farTop),
    QV_NUMBER("pageLines", viewer.view.pageLines),
    QV_NUMBER("targetTopLine", viewer.view.targetTopLine),
    QV_NUMBER("paintedTopLine", viewer.view.paintedTopLine),
    QV_NUMBER("topRow", viewer.view.topRow),
    QV_NUMBER("wrapLines", viewer.view.wrapLines),
    // Search, Filter: what it shows, how far it is, and the document's lines of the view's.
    QV_NUMBER("filterShown", viewer.filter != nullptr ? 1 : 0),
    {"filterText", nullptr,
     [](const Viewer& viewer) {
       // No filter is a null pointer, so it is tested before settings is read; the other filter
       // rows do the same.
       return Text(viewer.filter != nullptr ? viewer.filter->settings.filterText : "");
     }},
    QV_NUMBER("filterKind", viewer.filter != nullptr ? viewer.filter->settings.filterKind : 0),
    QV_NUMBER("filterInvert", viewer.filter != nullptr ? viewer.filter->settings.invert : 0),
    QV_NUMBER("filterIgnoreCase",
              viewer.filter != nullptr ? viewer.filter->settings.ignoreCase : 0),
    QV_NUMBER("filterLines",
              viewer.filter != nullptr ? static_cast<int64_t>(viewer.filter->lines.size()) : 0),
    QV_NUMBER("filterScanned", viewer.filter != nullptr ? viewer.filter->scanned : 0),
    {"filterState",
     [](const Viewer& viewer) {
       // The order of the tests matters: the filter must exist before its job is looked at, and
       // end is consulted only once no job is left.
       if (viewer.filter == nullptr) return std::string("none");
       if (viewer.filter->job != nullptr) return std::string("running");
       switch (viewer.filter->end) {
         case ScanEnd::stopped:
           return std::string("stopped");
         case ScanEnd::tooCostly:
           return std::string("tooCostly");
         case ScanEnd::readError:
           return std::string("readError");
         default:
           // Takes in every end not named above, so a new ScanEnd value would be reported as done
           // until it gets its own case.
           return std::string("done");
       }
     }},
    QV_NUMBER("shownLineCount", ViewLineCount(viewer.document, viewer.view)),
    QV_NUMBER("documentTopLine", ShownDocumentLine(viewer, viewer.view.topLine)),
    QV_NUMBER("documentFoundLine", ShownDocumentLine(viewer, viewer.view.foundLine)),
    {"topAddress", [](const Viewer& viewer) { return Address(viewer, viewer.view.topAddress); }},
    QV_NUMBER("vScrollPos", viewer.view.vScrollPos),
    QV_NUMBER("maxVScrollPos", viewer.view.maxVScrollPos),
    QV_NUMBER("firstColumn", viewer.view.firstColumn),
    QV_NUMBER("maxFirstColumn", viewer.view.maxFirstColumn),
    QV_NUMBER("maxLineWidth", viewer.view.maxLineWidth),
    QV_NUMBER("lineLimit", viewer.view.lineLimit),
    QV_NUMBER("lineHeight", viewer.view.lineHeight),
    QV_NUMBER("fontHeight", viewer.view.fontHeight),
    QV_NUMBER("charWidth", viewer.view.charWidth),
    QV_NUMBER("maxScrollLines", viewer.view.maxScrollLines),
    QV_NUMBER("clientWidth", viewer.view.clientWidth),
    QV_NUMBER("clientHeight", viewer.view.clientHeight),
    QV_NUMBER("firstPaintDone", viewer.view.firstPaintDone),
    QV_NUMBER("lineScrollPending", viewer.view.lineScrollPending),
    QV_NUMBER("lineScrollUp", viewer.view.lineScrollUp),
    QV_NUMBER("scrollDirection", viewer.document.window.scrollDirection),
    // View: the mark
    QV_NUMBER("markFirst", viewer.view.mark.markFirst),
    QV_NUMBER("markLast", viewer.view.mark.markLast),
    QV_NUMBER("markValid", viewer.view.mark.markValid),
    QV_NUMBER("marking", viewer.view.mark.marking),
    QV_NUMBER("dragging", viewer.view.mark.dragging),
    QV_NUMBER("rightClickUnmarks", viewer.view.mark.rightClickUnmarks),
    QV_NUMBER("rangeFirst", viewer.view.mark.rangeFirst),
    QV_NUMBER("rangeLast", viewer.view.mark.rangeLast),
    QV_NUMBER("copyFirst", viewer.view.mark.copyFirst),
    QV_NUMBER("copyLast", viewer.view.mark.copyLast),
    // SearchState, and the View's found line
    {"searchText", nullptr, [](const Viewer& viewer) { return Text(viewer.search.searchText); }},
    QV_NUMBER("ignoreCase", viewer.search.ignoreCase),
    QV_NUMBER("searchForward", viewer.search.searchForward),
    QV_NUMBER("searchKind", viewer.search.searchKind),
    QV_NUMBER("foundLine", viewer.view.foundLine),
    QV_NUMBER("foundOffset", viewer.view.foundOffset),
    QV_NUMBER("foundColumn", viewer.view.foundColumn),
    QV_NUMBER("foundLength", viewer.view.foundLength),
    QV_NUMBER("highlightFound", viewer.view.highlightFound),
    QV_NUMBER("scrollToLine", viewer.view.scrollToLine),
    // View: its colours
    {"backgroundColor", [](const Viewer& viewer) { return Color(viewer.view.colors.backgroundColor); }},
    {"textColor", [](const Viewer& viewer) { return Color(viewer.view.colors.textColor); }},
    {"highlightBackground", [](const Viewer& viewer) { return Color(viewer.view.colors.highlightBackground); }},
    {"highlightText", [](const Viewer& viewer) { return Color(viewer.view.colors.highlightText); }},
    // WindowPlacement
    QV_NUMBER("x", viewer.placement.x),
    QV_NUMBER("y", viewer.placement.y),
    QV_NUMBER("width", viewer.placement.width),
    QV_NUMBER("height", viewer.placement.height),
    // ProgramPaths
    {"modulePath", nullptr, [](const Viewer& viewer) { return Text(viewer.paths.modulePath); }},
    {"helpPath", nullptr, [](const Viewer& viewer) { return Text(viewer.paths.helpPath); }},
    {"profilePath", nullptr, [](const Viewer& viewer) { return Text(viewer.paths.profilePath); }},
    // ShellState
    {"instance", [](const Viewer& viewer) { return Handle(viewer.shell.instance); }},
    {"mainWindow", [](const Viewer& viewer) { return Handle(viewer.shell.mainWindow); }},
    {"displayFont", [](const Viewer& viewer) { return Handle(viewer.view.displayFont); }},
    {"waitCursor", [](const Viewer& viewer) { return Handle(viewer.shell.waitCursor); }},
    {"arrowCursor", [](const Viewer& viewer) { return Handle(viewer.shell.arrowCursor); }},
    {"openPath", nullptr, [](const Viewer& viewer) { return Text(viewer.shell.openPath); }},
    {"windowTitle", nullptr, [](const Viewer& viewer) { return Text(viewer.shell.windowTitle); }},
    {"titleText", nullptr, [](const Viewer& viewer) { return Text(viewer.shell.titleText); }},
    QV_NUMBER("openDialogRecord.lStructSize", viewer.shell.openDialogRecord.lStructSize),
    {"openDialogRecord.hwndOwner", [](const Viewer& viewer) { return Handle(viewer.shell.openDialogRecord.hwndOwner); }},
    {"openDialogRecord.lpstrFilter", nullptr,
     [](const Viewer& viewer) { return FilterList(viewer.shell.openDialogRecord.lpstrFilter); }},
    {"openDialogRecord.lpstrCustomFilter", nullptr,
     [](const Viewer& viewer) { return Text(viewer.shell.openDialogRecord.lpstrCustomFilter); }},
    QV_NUMBER("openDialogRecord.nMaxCustFilter", viewer.shell.openDialogRecord.nMaxCustFilter),
    QV_NUMBER("openDialogRecord.nFilterIndex", viewer.shell.openDialogRecord.nFilterIndex),
    {"openDialogRecord.lpstrFile", nullptr,
     [](const Viewer& viewer) { return Text(viewer.shell.openDialogRecord.lpstrFile); }},
    {"openDialogRecord.lpstrFileTitle", nullptr,
     [](const Viewer& viewer) { return Text(viewer.shell.openDialogRecord.lpstrFileTitle); }},
    {"openDialogRecord.lpstrInitialDir", nullptr,
     [](const Viewer& viewer) { return Text(viewer.shell.openDialogRecord.lpstrInitialDir); }},
    QV_NUMBER("openDialogRecord.nMaxFile", viewer.shell.openDialogRecord.nMaxFile),
    QV_NUMBER("openDialogRecord.nMaxFileTitle", viewer.shell.openDialogRecord.nMaxFileTitle),
    {"openDialogRecord.lpstrTitle", nullptr,
     [](const Viewer& viewer) { return Text(viewer.shell.openDialogRecord.lpstrTitle); }},
    QV_NUMBER("openDialogRecord.Flags", viewer.shell.openDialogRecord.Flags),
    {"openDialogRecord.lpstrDefExt", nullptr,
     [](const Viewer& viewer) { return Text(viewer.shell.openDialogRecord.lpstrDefExt); }},
    QV_NUMBER("printDialogRecord.lStructSize", viewer.shell.printDialogRecord.lStructSize),
    {"printDialogRecord.hwndOwner",
     [](const Viewer& viewer) { return Handle(viewer.shell.printDialogRecord.hwndOwner); }},
    {"printDialogRecord.hDevMode", [](const Viewer& viewer) { return Handle(viewer.shell.printDialogRecord.hDevMode); }},
    {"printDialogRecord.hDevNames",
     [](const Viewer& viewer) { return Handle(viewer.shell.printDialogRecord.hDevNames); }},
    {"printDialogRecord.hDC", [](const Viewer& viewer) { return Handle(viewer.shell.printDialogRecord.hDC); }},
    QV_NUMBER("printDialogRecord.Flags", viewer.shell.printDialogRecord.Flags),
    QV_NUMBER("printDialogRecord.nCopies", viewer.shell.printDialogRecord.nCopies),
    // FileWindow
    {"bufferHandle", [](const Viewer& viewer) { return Handle(viewer.document.window.bufferHandle); }},
    {"buffer", [](const Viewer& viewer) { return Address(viewer, viewer.document.window.buffer); }},
    {"upperHalf", [](const Viewer& viewer) { return Address(viewer, viewer.document.window.upperHalf); }},
    {"dataEnd", [](const Viewer& viewer) { return Address(viewer, viewer.document.window.dataEnd); }},
    {"upperBlock", [](const Viewer& viewer) { return std::to_string(viewer.document.window.upperBlock); }},
    QV_NUMBER("firstLine", viewer.document.window.firstLine),
    {"blockCount", [](const Viewer& viewer) { return std::to_string(viewer.document.window.blockCount); }},
    {"bufferFileOffset", [](const Viewer& viewer) { return std::to_string(viewer.document.window.bufferFileOffset); }},
    QV_NUMBER("lineBufferOffset", viewer.document.window.lineBufferOffset),
    {"rowScheme",
     [](const Viewer& viewer) { return std::string(viewer.document.window.rowScheme == RowScheme::hexRows ? "hexRows" : "lines"); }},
    {"lineTableHandle", [](const Viewer& viewer) { return Handle(viewer.document.window.lineTableHandle); }},
    {"documentSize", [](const Viewer& viewer) { return std::to_string(viewer.document.window.documentSize); }},
    QV_NUMBER("countDone", viewer.document.window.countDone),
    QV_NUMBER("countStopped", viewer.document.window.countStopped),
    QV_NUMBER("lineEntries", viewer.document.window.lineEntries),
    {"BlockTable", BlockTableEntries},
    {"LineTable", LineTableEntries},
};

#undef QV_NUMBER

}  // namespace

// Finds one field by name and writes its value. A lineCount of 120 gives "120" with *text false; a
// fileTitle gives its bytes with *text true. A null text gives "null" with *text false, which sets
// it apart from a text that reads null. Both pointers are written without a test, so the caller
// must pass real ones.
bool ReportStateField(const std::string& name, std::string* value, bool* text) {
  // Before the main window is made, and after it is gone, the fields are a new record's.
  static const Viewer kNoWindow;
  // Looked up at every call and not kept, because the window and its record can come and go
  // between two requests.
  const Viewer* shown = ViewerOf(FindWindow(kMainClassName));
  const Viewer& viewer = shown != nullptr ? *shown : kNoWindow;
  for (const FieldRow& row : kFields) {
    // The comparison is exact and minds case: "openDialogRecord" alone, or "linecount", matches no
    // row.
    if (name != row.name) continue;
    *text = false;
    if (row.print != nullptr) {
      *value = row.print(viewer);
    } else if (const std::optional<std::string> bytes = row.text(viewer)) {
      *value = *bytes;
      *text = true;
    } else {
      *value = "null";
    }
    // A null text also counts as found: the result tells whether the field exists, not whether it
    // holds anything.
    return true;
  }
  // For an unknown name *value and *text are left as the caller had them.
  return false;
}
