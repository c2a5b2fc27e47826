// The script's report lines: screens and colours of the main window, its title, window and
// scroll bars, the program's state fields, dialog controls, the clipboard, the printed pages,
// the profile and the cursor.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/cells/cells.h"
#include "platform/headless/display.h"

namespace platform::headless {
namespace {

// Answers #RRGGBB in capitals. A COLORREF keeps red in its lowest byte, so the channels go through
// the Get macros instead of printing the number itself: 0x000080FF comes out as #FF8000.
std::string Hex(COLORREF color) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", GetRValue(color), GetGValue(color),
                GetBValue(color));
  return buffer;
}

// Pads to at least two digits so that row numbers line up: 7 gives "07". The width is a minimum,
// so 100 still prints whole.
std::string TwoDigits(int n) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d", n);
  return buffer;
}

// The words here are part of the report's format, so changing one changes the text of every dump
// that holds such a control. The switch has no default, which lets a compiler warn when a new
// ControlKind lacks a case.
const char* KindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::Static:
      return "static";
    case ControlKind::StaticCenter:
      return "ctext";
    case ControlKind::StaticRight:
      return "rtext";
    case ControlKind::GroupBox:
      return "groupbox";
    case ControlKind::BlackFrame:
      return "frame";
    case ControlKind::Icon:
      return "icon";
    case ControlKind::PushButton:
      return "button";
    case ControlKind::DefPushButton:
      return "defbutton";
    case ControlKind::RadioButton:
      return "radio";
    case ControlKind::AutoRadioButton:
      return "autoradio";
    case ControlKind::CheckBox:
      return "checkbox";
    case ControlKind::AutoCheckBox:
      return "autocheckbox";
    case ControlKind::Edit:
      return "edit";
    case ControlKind::ComboBox:
      return "combobox";
    case ControlKind::ScrollBar:
      return "scrollbar";
  }
  // Reached only by a value that has no case above.
  return "static";
}

bool IsCheckable(ControlKind kind) {
  return kind == ControlKind::RadioButton || kind == ControlKind::AutoRadioButton ||
         kind == ControlKind::CheckBox || kind == ControlKind::AutoCheckBox;
}

// Null when the window has no surface or one that is not made of cells, because the pointer form
// of dynamic_cast answers null for both. ReportedRows turns that into a failed line.
const CellSurface* MainSurface(HWND main) {
  return dynamic_cast<const CellSurface*>(GetSurface(main));
}

}  // namespace

// Writes one line per control in the order GetControls gives them. The id, kind and quoted text
// come first, and the kind decides which fields follow, so a reader must not expect a fixed number
// of words.
bool Display::DoDump(const ScriptLine& line, Answer*) {
  HWND dialog = TargetDialog(line);
  if (dialog == nullptr) return false;
  for (const ControlInfo& c : GetControls(dialog)) {
    std::string out =
        "control " + std::to_string(c.id) + " " + KindName(c.kind) + " " + Quote(c.text);
    // The mark is written for the four button kinds that can hold a check; an unchecked one gets
    // no word at all, so its absence is the answer.
    if (IsCheckable(c.kind) && c.checked) out += " checked";
    if (c.kind == ControlKind::ScrollBar)
      out += " pos=" + std::to_string(c.position) + " range=" + std::to_string(c.rangeMin) + ".." +
             std::to_string(c.rangeMax);
    if (c.kind == ControlKind::ComboBox) {
      out += " items=";
      // The comma goes before each item but the first, giving items="a","b". An empty list leaves
      // items= with nothing after it, directly followed by sel.
      for (size_t i = 0; i < c.items.size(); ++i) out += (i ? "," : "") + Quote(c.items[i]);
      out += " sel=" + std::to_string(c.selection);
    }
    if (c.focused) out += " focus";
    if (c.kind == ControlKind::Edit && c.modified) out += " modified";
    Emit(out);
  }
  return true;
}

// Reads the optional FROM and TO words shared by DoScreen and DoColors, and answers the surface
// with both bounds set, inclusive and counted from 0. On null the bounds must not be used, and the
// caller just answers false, since the failure has been dealt with by then.
const CellSurface* Display::ReportedRows(const ScriptLine& line, int* from, int* to) {
  HWND main = Main(line);
  if (main == nullptr) return nullptr;
  const CellSurface* surface = MainSurface(main);
  if (surface == nullptr) {
    Fail(line, "the main window has no surface");
    return nullptr;
  }
  const int rows = surface->Rows();
  *from = 0;
  *to = rows - 1;
  // The command itself is words[0], so three words are the command, FROM and TO.
  if (line.words.size() > 3) {
    Fail(line, "too many words");
    return nullptr;
  }
  // ParseInt runs first, so the sign test sees the parsed number. With FROM alone, TO keeps the
  // last row set above.
  if (line.words.size() >= 2 && (!ParseInt(line.words[1], from) || *from < 0)) {
    Fail(line, "bad row " + line.words[1]);
    return nullptr;
  }
  // Without TO the rows run to the last one.
  if (line.words.size() == 3 && (!ParseInt(line.words[2], to) || *to < *from)) {
    Fail(line, "bad row " + line.words[2]);
    return nullptr;
  }
  // A TO past the end is cut, not refused, and this comes after the order check. With 25 rows, 20
  // to 99 reports rows 20 to 24, while a FROM of 30 leaves TO at 24, so the callers' loops write
  // nothing and the line still succeeds.
  if (*to > rows - 1) *to = rows - 1;
  return surface;
}

// Writes each row as its number and its cells between two bars; the closing bar makes trailing
// spaces visible. A cell may become several characters through EscapeCell, so a position in the
// report line is not a column number.
bool Display::DoScreen(const ScriptLine& line, Answer*) {
  int from = 0, to = 0;
  const CellSurface* surface = ReportedRows(line, &from, &to);
  if (surface == nullptr) return false;
  for (int r = from; r <= to; ++r) {
    std::string out = TwoDigits(r) + "|";
    for (int c = 0; c < surface->Columns(); ++c) {
      const Cell cell = surface->At(c, r);
      // From kFirstCluster up, the cell's character is a key to a cluster kept by the surface, so
      // the cluster is looked up for those values alone and null is passed for the rest.
      out += EscapeCell(
          cell, cell.character >= kFirstCluster ? &surface->Cluster(cell.character) : nullptr);
    }
    Emit(out + "|");
  }
  return true;
}

// Shortens each row to runs of equal text and background colour, written as first-last column and
// text/background. If the colours of an 80-column row change at column 10, the runs are 0-9 and
// 10-79.
bool Display::DoColors(const ScriptLine& line, Answer*) {
  int from = 0, to = 0;
  const CellSurface* surface = ReportedRows(line, &from, &to);
  if (surface == nullptr) return false;
  for (int r = from; r <= to; ++r) {
    std::string out = TwoDigits(r);
    int start = 0;
    // The loop goes one step past the last column: at c == Columns() the comparison is skipped and
    // the run still open is written. Stopping earlier would lose the last run of each row.
    for (int c = 1; c <= surface->Columns(); ++c) {
      const Cell& first = surface->At(start, r);
      if (c < surface->Columns() && surface->At(c, r).text == first.text &&
          surface->At(c, r).back == first.back)
        continue;
      out += " " + std::to_string(start) + "-" + std::to_string(c - 1) + " " + Hex(first.text) +
             "/" + Hex(first.back);
      start = c;
    }
    Emit(out);
  }
  return true;
}

bool Display::DoTitle(const ScriptLine& line, Answer*) {
  HWND main = Main(line);
  if (main == nullptr) return false;
  Emit("title " + Quote(GetWindowInfo(main).text));
  return true;
}

// Reports the named fields in the order asked. A name that fails ends the line there, but the
// fields before it have already been emitted. With no names, nothing is written and the line
// succeeds.
bool Display::DoState(const ScriptLine& line, Answer*) {
  for (size_t i = 1; i < line.words.size(); ++i) {
    std::string value;
    bool text = false;
    // A missing reporter is treated like an unknown field, and the null test must come first,
    // since the next operand calls through the pointer.
    if (reporter_ == nullptr || !reporter_(line.words[i], &value, &text))
      return Fail(line, "no state field " + line.words[i]);
    Emit(line.words[i] + "=" + (text ? Quote(value) : value));
  }
  return true;
}

bool Display::DoClipboard(const ScriptLine&, Answer*) {
  if (!clipboard_) {
    Emit("clipboard none");
    return true;
  }
  const std::string& bytes = *clipboard_;
  // The count covers all the bytes held, while the quoted text stops before the first NUL: the
  // three bytes a, b, NUL give 3 "ab". Without a NUL, find answers npos and substr takes
  // everything.
  Emit("clipboard " + std::to_string(bytes.size()) + " " +
       Quote(bytes.substr(0, bytes.find('\0'))));
  return true;
}

// Uses the clipboard's format, full byte count and text up to the first NUL, but reads the
// separate selection_ store.
bool Display::DoSelection(const ScriptLine&, Answer*) {
  if (!selection_) {
    Emit("selection none");
    return true;
  }
  const std::string& bytes = *selection_;
  Emit("selection " + std::to_string(bytes.size()) + " " +
       Quote(bytes.substr(0, bytes.find('\0'))));
  return true;
}

bool Display::DoPrintout(const ScriptLine&, Answer*) {
  for (const std::string& out : printer_->Report()) Emit(out);
  return true;
}

// Distinguishes three cases: no profile path, a path that cannot be opened, and a readable file,
// whose content follows with "| " before each line. All three count as success.
bool Display::DoProfile(const ScriptLine&, Answer*) {
  const std::string path = platform::ProgramProfile();
  if (path.empty()) {
    Emit("profile none");
    return true;
  }
  // Binary mode keeps carriage returns, so a CRLF line ending shows as \x0d at the end of its row.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Emit("profile " + path + " missing");
    return true;
  }
  Emit("profile " + path);
  std::ostringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  size_t start = 0;
  while (start < text.size()) {
    // A final newline adds no empty row, because start then equals the size and the loop ends; a
    // blank line inside the file still gives a bare "| ". A last line without a newline ends at
    // the size.
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string out = "| ";
    for (size_t i = start; i < end; ++i) out += EscapeByte(static_cast<uint8_t>(text[i]));
    Emit(out);
    start = end + 1;
  }
  return true;
}

// Any cursor other than the wait cursor is reported as the arrow.
bool Display::DoCursor(const ScriptLine&, Answer*) {
  Emit(IsWaitCursor(CurrentCursor()) ? "cursor wait" : "cursor arrow");
  return true;
}

bool Display::DoWindow(const ScriptLine& line, Answer*) {
  HWND main = Main(line);
  if (main == nullptr) return false;
  const WindowInfo w = GetWindowInfo(main);
  // Width and height are differences of the outer rectangle's edges, so left 10 and right 110 give
  // w=100. The client size is reported separately.
  Emit("window x=" + std::to_string(w.outer.left) + " y=" + std::to_string(w.outer.top) +
       " w=" + std::to_string(w.outer.right - w.outer.left) + " h=" +
       std::to_string(w.outer.bottom - w.outer.top) + " client=" + std::to_string(w.clientWidth) +
       "x" + std::to_string(w.clientHeight) + (w.shown ? " shown" : " hidden") +
       (w.state == WindowState::Minimized   ? " minimized"
        : w.state == WindowState::Maximized ? " maximized"
                                            : " normal") +
       (w.enabled ? " enabled" : " disabled"));
  return true;
}

bool Display::DoScrollBars(const ScriptLine& line, Answer*) {
  HWND main = Main(line);
  if (main == nullptr) return false;
  const std::pair<const char*, int> bars[] = {{"vscroll", SB_VERT}, {"hscroll", SB_HORZ}};
  for (const auto& [name, bar] : bars) {
    const ScrollInfo s = GetScrollInfo(main, bar);
    const DWORD shown = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    // The hidden mark follows the window's style bits, not the range, so a hidden bar still
    // reports its range and position.
    Emit(std::string(name) + " range=" + std::to_string(s.minimum) + ".." +
         std::to_string(s.maximum) + " pos=" + std::to_string(s.position) +
         ((GetWindowInfo(main).style & shown) != 0 ? "" : " hidden"));
  }
  return true;
}

}  // namespace platform::headless
