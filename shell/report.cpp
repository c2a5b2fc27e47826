// The automation report of single fields: every field of ViewerState and of the FileWindow by
// its name, in the report's forms (decimal numbers, #RRGGBB colours, buffer addresses as offsets
// from the buffer); texts go as their bytes, and the report quotes them as all its texts.
#include <cstdio>
#include <optional>
#include <string>

#include "fileaccess/charsets.h"
#include "fileaccess/filewindow.h"
#include "shell/shell.h"
#include "state/viewer.h"

namespace {

std::string Number(int64_t value) {
  return std::to_string(value);
}

std::string Number(LineNumber line) {
  return std::to_string(line.get());
}

// A text field's bytes, which the report quotes; none for a null pointer.
std::optional<std::string> Text(const char* text) {
  if (text == nullptr) return std::nullopt;
  return std::string(text);
}

std::string Color(COLORREF color) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(color), GetGValue(color),
                GetBValue(color));
  return text;
}

std::string Address(const uint8_t* address) {
  if (address == nullptr || fileWindow.buffer == nullptr) return "-1";
  return Number(address - fileWindow.buffer);
}

std::string Handle(const void* handle) {
  return handle != nullptr ? "set" : "null";
}

// The filter list: pairs of NUL-terminated strings ended by an extra NUL.
std::optional<std::string> FilterList(const char* list) {
  if (list == nullptr) return std::nullopt;
  size_t length = 0;
  while (list[length] != '\0' || list[length + 1] != '\0') ++length;
  return std::string(list, length + 2);
}

std::string BlockTableEntries() {
  std::string out;
  const FileWindow& w = fileWindow;
  for (uint64_t k = 0; k < w.blockCount; ++k) {
    if (k > 0) out += ',';
    out += std::to_string(LinesThroughBlock(k));
  }
  return out;
}

std::string LineTableEntries() {
  std::string out;
  const FileWindow& w = fileWindow;
  if (w.LineTable == nullptr) return out;
  for (uint32_t j = 0; j < kLineTableEntries && w.LineTable[j] != kLineTableEnd; ++j) {
    if (j > 0) out += ',';
    out += Number(w.LineTable[j]);
  }
  return out;
}

// A field is printed as the report writes it, or is a text (null, or bytes the report quotes).
struct FieldRow {
  const char* name;
  std::string (*print)();
  std::optional<std::string> (*text)() = nullptr;
};

#define QV_NUMBER(name, field)         \
  {                                    \
    name, [] { return Number(field); } \
  }

const FieldRow kFields[] = {
    // DocumentState
    {"fileName", nullptr, [] { return Text(viewer.document.fileName); }},
    {"fileTitle", nullptr, [] { return Text(viewer.document.fileTitle); }},
    QV_NUMBER("fileHandle", viewer.document.fileHandle),
    QV_NUMBER("fileSize", viewer.document.fileSize),
    QV_NUMBER("fileLoaded", viewer.document.fileLoaded),
    QV_NUMBER("lineBreakText", viewer.document.lineBreakText),
    QV_NUMBER("lineCount", viewer.document.lineCount),
    QV_NUMBER("textLineCount", viewer.document.textLineCount),
    QV_NUMBER("hexRowCount", viewer.document.hexRowCount),
    QV_NUMBER("warningCancelled", viewer.document.warningCancelled),
    {"characterSet", [] { return std::string(CharacterSetName(viewer.document.characterSet)); }},
    // DisplayOptions
    QV_NUMBER("autoDetect", viewer.options.autoDetect),
    QV_NUMBER("hexFileType", viewer.options.hexFileType),
    QV_NUMBER("textFileType", viewer.options.textFileType),
    QV_NUMBER("hexDisplay", viewer.options.hexDisplay),
    QV_NUMBER("textDisplayLocked", viewer.options.textDisplayLocked),
    QV_NUMBER("asciiFilter", viewer.options.asciiFilter),
    QV_NUMBER("warningsOn", viewer.options.warningsOn),
    QV_NUMBER("forcedText", viewer.options.forcedText),
    QV_NUMBER("optionsChanged", viewer.options.optionsChanged),
    {"textExtensions", nullptr, [] { return Text(viewer.options.textExtensions); }},
    {"hexExtensions", nullptr, [] { return Text(viewer.options.hexExtensions); }},
    // ViewState
    QV_NUMBER("topLine", viewer.view.topLine),
    QV_NUMBER("bottomLine", viewer.view.bottomLine),
    QV_NUMBER("pageLines", viewer.view.pageLines),
    QV_NUMBER("targetTopLine", viewer.view.targetTopLine),
    QV_NUMBER("paintedTopLine", viewer.view.paintedTopLine),
    {"topAddress", [] { return Address(viewer.view.topAddress); }},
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
    QV_NUMBER("scrollDirection", viewer.view.scrollDirection),
    // MarkState
    QV_NUMBER("markFirst", viewer.mark.markFirst),
    QV_NUMBER("markLast", viewer.mark.markLast),
    QV_NUMBER("markValid", viewer.mark.markValid),
    QV_NUMBER("marking", viewer.mark.marking),
    QV_NUMBER("dragging", viewer.mark.dragging),
    QV_NUMBER("rightClickUnmarks", viewer.mark.rightClickUnmarks),
    QV_NUMBER("rangeFirst", viewer.mark.rangeFirst),
    QV_NUMBER("rangeLast", viewer.mark.rangeLast),
    QV_NUMBER("copyFirst", viewer.mark.copyFirst),
    QV_NUMBER("copyLast", viewer.mark.copyLast),
    // SearchState
    {"searchText", nullptr, [] { return Text(viewer.search.searchText); }},
    QV_NUMBER("ignoreCase", viewer.search.ignoreCase),
    QV_NUMBER("searchForward", viewer.search.searchForward),
    QV_NUMBER("foundLine", viewer.search.foundLine),
    QV_NUMBER("highlightFound", viewer.search.highlightFound),
    QV_NUMBER("scrollToLine", viewer.search.scrollToLine),
    // ColorSettings
    {"backgroundColor", [] { return Color(viewer.colors.backgroundColor); }},
    {"textColor", [] { return Color(viewer.colors.textColor); }},
    {"highlightBackground", [] { return Color(viewer.colors.highlightBackground); }},
    {"highlightText", [] { return Color(viewer.colors.highlightText); }},
    // WindowPlacement
    QV_NUMBER("x", viewer.placement.x),
    QV_NUMBER("y", viewer.placement.y),
    QV_NUMBER("width", viewer.placement.width),
    QV_NUMBER("height", viewer.placement.height),
    // ProgramPaths
    {"modulePath", nullptr, [] { return Text(viewer.paths.modulePath); }},
    {"helpPath", nullptr, [] { return Text(viewer.paths.helpPath); }},
    {"profilePath", nullptr, [] { return Text(viewer.paths.profilePath); }},
    // ShellState
    {"instance", [] { return Handle(viewer.shell.instance); }},
    {"mainWindow", [] { return Handle(viewer.shell.mainWindow); }},
    {"displayFont", [] { return Handle(viewer.shell.displayFont); }},
    {"waitCursor", [] { return Handle(viewer.shell.waitCursor); }},
    {"arrowCursor", [] { return Handle(viewer.shell.arrowCursor); }},
    {"openPath", nullptr, [] { return Text(viewer.shell.openPath); }},
    {"windowTitle", nullptr, [] { return Text(viewer.shell.windowTitle); }},
    {"titleText", nullptr, [] { return Text(viewer.shell.titleText); }},
    QV_NUMBER("openDialogRecord.lStructSize", viewer.shell.openDialogRecord.lStructSize),
    {"openDialogRecord.hwndOwner", [] { return Handle(viewer.shell.openDialogRecord.hwndOwner); }},
    {"openDialogRecord.lpstrFilter", nullptr,
     [] { return FilterList(viewer.shell.openDialogRecord.lpstrFilter); }},
    {"openDialogRecord.lpstrCustomFilter", nullptr,
     [] { return Text(viewer.shell.openDialogRecord.lpstrCustomFilter); }},
    QV_NUMBER("openDialogRecord.nMaxCustFilter", viewer.shell.openDialogRecord.nMaxCustFilter),
    QV_NUMBER("openDialogRecord.nFilterIndex", viewer.shell.openDialogRecord.nFilterIndex),
    {"openDialogRecord.lpstrFile", nullptr,
     [] { return Text(viewer.shell.openDialogRecord.lpstrFile); }},
    {"openDialogRecord.lpstrFileTitle", nullptr,
     [] { return Text(viewer.shell.openDialogRecord.lpstrFileTitle); }},
    {"openDialogRecord.lpstrInitialDir", nullptr,
     [] { return Text(viewer.shell.openDialogRecord.lpstrInitialDir); }},
    QV_NUMBER("openDialogRecord.nMaxFile", viewer.shell.openDialogRecord.nMaxFile),
    QV_NUMBER("openDialogRecord.nMaxFileTitle", viewer.shell.openDialogRecord.nMaxFileTitle),
    {"openDialogRecord.lpstrTitle", nullptr,
     [] { return Text(viewer.shell.openDialogRecord.lpstrTitle); }},
    QV_NUMBER("openDialogRecord.Flags", viewer.shell.openDialogRecord.Flags),
    {"openDialogRecord.lpstrDefExt", nullptr,
     [] { return Text(viewer.shell.openDialogRecord.lpstrDefExt); }},
    QV_NUMBER("printDialogRecord.lStructSize", viewer.shell.printDialogRecord.lStructSize),
    {"printDialogRecord.hwndOwner",
     [] { return Handle(viewer.shell.printDialogRecord.hwndOwner); }},
    {"printDialogRecord.hDevMode", [] { return Handle(viewer.shell.printDialogRecord.hDevMode); }},
    {"printDialogRecord.hDevNames",
     [] { return Handle(viewer.shell.printDialogRecord.hDevNames); }},
    {"printDialogRecord.hDC", [] { return Handle(viewer.shell.printDialogRecord.hDC); }},
    QV_NUMBER("printDialogRecord.Flags", viewer.shell.printDialogRecord.Flags),
    QV_NUMBER("printDialogRecord.nCopies", viewer.shell.printDialogRecord.nCopies),
    // FileWindow
    {"bufferHandle", [] { return Handle(fileWindow.bufferHandle); }},
    {"buffer", [] { return Address(fileWindow.buffer); }},
    {"upperHalf", [] { return Address(fileWindow.upperHalf); }},
    {"dataEnd", [] { return Address(fileWindow.dataEnd); }},
    {"upperBlock", [] { return std::to_string(fileWindow.upperBlock); }},
    QV_NUMBER("firstLine", fileWindow.firstLine),
    {"blockCount", [] { return std::to_string(fileWindow.blockCount); }},
    {"bufferFileOffset", [] { return std::to_string(fileWindow.bufferFileOffset); }},
    QV_NUMBER("lineBufferOffset", fileWindow.lineBufferOffset),
    {"rowScheme",
     [] { return std::string(fileWindow.rowScheme == RowScheme::hexRows ? "hexRows" : "lines"); }},
    {"lineTableHandle", [] { return Handle(fileWindow.lineTableHandle); }},
    {"documentSize", [] { return std::to_string(fileWindow.documentSize); }},
    QV_NUMBER("countDone", fileWindow.countDone),
    QV_NUMBER("countStopped", fileWindow.countStopped),
    QV_NUMBER("lineEntries", fileWindow.lineEntries),
    {"BlockTable", BlockTableEntries},
    {"LineTable", LineTableEntries},
};

#undef QV_NUMBER

}  // namespace

bool ReportStateField(const std::string& name, std::string* value, bool* text) {
  for (const FieldRow& row : kFields) {
    if (name != row.name) continue;
    *text = false;
    if (row.print != nullptr) {
      *value = row.print();
    } else if (const std::optional<std::string> bytes = row.text()) {
      *value = *bytes;
      *text = true;
    } else {
      *value = "null";
    }
    return true;
  }
  return false;
}
