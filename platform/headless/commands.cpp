// The script's command lines: the table of commands with the words each takes, where each
// may be carried out, and the input, dialog, answer and failure lines (reports.cpp has the
// reports).
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/headless/display.h"

namespace platform::headless {
namespace {

// One row of the table ScrollArgs searches by name. position is true for the codes that must be
// followed by a number, which are the two thumb codes.
struct ScrollCode {
  const char* name;
  WPARAM code;
  bool position;
};
// The size in the type has to match the rows. A larger one would leave a row with a null name,
// which ScrollArgs cannot compare with a word.
constexpr std::array<ScrollCode, 9> kScrollCodes = {{
    {"lineup", SB_LINEUP, false},
    {"linedown", SB_LINEDOWN, false},
    {"pageup", SB_PAGEUP, false},
    {"pagedown", SB_PAGEDOWN, false},
    {"thumbtrack", SB_THUMBTRACK, true},
    {"thumbposition", SB_THUMBPOSITION, true},
    {"top", SB_TOP, false},
    {"bottom", SB_BOTTOM, false},
    {"endscroll", SB_ENDSCROLL, false},
}};

// Reads CODE [POS] from words[first...]; answers the error, or empty.
std::string ScrollArgs(const ScriptLine& line, size_t first, WPARAM* code, int* position) {
  // first is where the code stands: 1 for `vscroll CODE`, 2 for `scroll ID CODE`, whose word 1 is
  // the control number.
  if (line.words.size() <= first) return "scroll code missing";
  for (const ScrollCode& c : kScrollCodes) {
    if (line.words[first] != c.name) continue;
    *code = c.code;
    *position = 0;
    // The words must end exactly after the code or its position: with first = 1, `vscroll
    // thumbtrack 40` has the three words wanted and `vscroll lineup 40` is refused. Both outputs
    // are already written by now, so callers must look at the returned error before they use them.
    if (c.position) {
      if (line.words.size() != first + 2 || !ParseInt(line.words[first + 1], position))
        return std::string(c.name) + " needs a position";
    } else if (line.words.size() != first + 1) {
      return "too many words";
    }
    return "";
  }
  return "unknown scroll code " + line.words[first];
}

}  // namespace

// The kind tells Carry at which Place a line may run. Input and DialogInput need the program
// itself, each Answer kind needs its own native piece, and Report and Failure run anywhere.
// Failure also marks the lines IsFailureLine picks out.
enum class Kind { Input, DialogInput, Report, Failure, AnswerBox, AnswerOpen, AnswerPrint };

// The words a line takes, its name included: a line with fewer than least or more than most
// is refused with usage before it is carried out. Lines whose words depend on each other
// (mouse, the scroll codes, screen and colors rows) check them themselves.
constexpr size_t kAny = SIZE_MAX;

// One row of the command table. All handlers share one signature so that Carry can call them
// through run; the ones that give no answer leave the second parameter unnamed.
struct Display::Command {
  const char* name;
  Kind kind;
  size_t least, most;
  const char* usage;
  bool (Display::*run)(const ScriptLine&, Answer*);
};

// Compares the whole name, case included, and answers nullptr for an unknown one. The result
// points into a static table, so it stays valid and must not be freed.
const Display::Command* Display::FindCommand(const std::string& name) {
  // The least counts are what lets handlers read words without a check: DoType takes words[1] and
  // DoSetText words[2] directly. Lowering one here needs a test in its handler. Rows with least 0
  // and an empty usage cannot fail the count test, so their handlers must do all of it.
  static const Command kCommands[] = {
      {"key", Kind::Input, 2, kAny, "key name missing", &Display::DoKey},
      {"type", Kind::Input, 2, 2, "type needs one text", &Display::DoType},
      {"command", Kind::Input, 2, 2, "command needs a command number", &Display::DoCommand},
      {"menu", Kind::Input, 2, 2, "menu needs a popup index", &Display::DoMenu},
      {"mouse", Kind::Input, 0, kAny, "", &Display::DoMouse},
      {"vscroll", Kind::Input, 0, kAny, "", &Display::DoScroll},
      {"hscroll", Kind::Input, 0, kAny, "", &Display::DoScroll},
      {"wheel", Kind::Input, 2, 3, "wheel needs a number of notches", &Display::DoWheel},
      {"resize", Kind::Input, 3, 3, "resize needs W and H", &Display::DoResize},
      {"minimize", Kind::Input, 1, 1, "too many words", &Display::DoWindowState},
      {"maximize", Kind::Input, 1, 1, "too many words", &Display::DoWindowState},
      {"restore", Kind::Input, 1, 1, "too many words", &Display::DoWindowState},
      {"activate", Kind::Input, 1, 1, "too many words", &Display::DoActivate},
      {"deactivate", Kind::Input, 1, 1, "too many words", &Display::DoActivate},
      {"close", Kind::Input, 1, 1, "too many words", &Display::DoClose},
      {"tick", Kind::Input, 1, 2, "too many words", &Display::DoTick},
      {"drop", Kind::Input, 2, kAny, "drop needs a path", &Display::DoDrop},
      {"click", Kind::DialogInput, 2, 2, "click needs a control number", &Display::DoClick},
      {"settext", Kind::DialogInput, 3, 3, "settext needs a control number and a text",
       &Display::DoSetText},
      {"focus", Kind::DialogInput, 2, 2, "focus needs a control number", &Display::DoFocus},
      {"select", Kind::DialogInput, 3, 3, "select needs a control number and an index",
       &Display::DoSelect},
      {"scroll", Kind::DialogInput, 0, kAny, "", &Display::DoControlScroll},
      {"dump", Kind::Report, 1, 1, "too many words", &Display::DoDump},
      {"answer", Kind::AnswerBox, 2, 2, "answer needs a button", &Display::DoAnswer},
      {"open", Kind::AnswerOpen, 2, 2, "open needs a path or cancel", &Display::DoOpen},
      {"printdlg", Kind::AnswerPrint, 2, 2, "printdlg needs ok or cancel", &Display::DoPrintDlg},
      {"screen", Kind::Report, 0, kAny, "", &Display::DoScreen},
      {"colors", Kind::Report, 0, kAny, "", &Display::DoColors},
      {"title", Kind::Report, 1, 1, "too many words", &Display::DoTitle},
      {"state", Kind::Report, 2, kAny, "state needs field names", &Display::DoState},
      {"clipboard", Kind::Report, 1, 1, "too many words", &Display::DoClipboard},
      {"selection", Kind::Report, 1, 1, "too many words", &Display::DoSelection},
      {"printout", Kind::Report, 1, 1, "too many words", &Display::DoPrintout},
      {"profile", Kind::Report, 1, 1, "too many words", &Display::DoProfile},
      {"cursor", Kind::Report, 1, 1, "too many words", &Display::DoCursor},
      {"window", Kind::Report, 1, 1, "too many words", &Display::DoWindow},
      {"scrollbars", Kind::Report, 1, 1, "too many words", &Display::DoScrollBars},
      {"fail", Kind::Failure, 2, kAny, "fail needs what to fail", &Display::DoFail},
      {"printcancel", Kind::Failure, 2, 2, "printcancel needs a page", &Display::DoPrintCancel},
      {"hold", Kind::Failure, 2, 2, "hold needs N", &Display::DoHold},
  };
  for (const Command& c : kCommands)
    if (name == c.name) return &c;
  return nullptr;
}

// Only classifies the line and carries nothing out. A line with a parse error or without words
// answers false, which also keeps words[0] from being read when there is none.
bool Display::IsFailureLine(const ScriptLine& line) {
  if (!line.error.empty() || line.words.empty()) return false;
  const Command* command = FindCommand(line.words[0]);
  return command != nullptr && command->kind == Kind::Failure;
}

// The reason may echo words of the script: escaped as reports are, so no control byte of the
// script reaches the report.
bool Display::Fail(const ScriptLine& line, const std::string& why) {
  // The cast keeps bytes from 0x80 up from turning negative where char is signed. Fail answers
  // false for every reason, so a handler can report and leave with one `return Fail(...)`.
  std::string escaped;
  for (const char c : why) escaped += EscapeByte(static_cast<uint8_t>(c));
  ScriptError(line.number, escaped);
  return false;
}

// The checks run in a fixed order: parse error, empty line, unknown command, place, word count,
// then the handler. The first three leave before the hold count and the clock change, so such
// lines cost no time; a known command refused for its place or its words still costs one line and
// one pace.
bool Display::Carry(const ScriptLine& line, Place place, Answer* answer) {
  if (!line.error.empty()) return Fail(line, line.error);
  if (line.words.empty()) return true;
  const Command* command = FindCommand(line.words[0]);
  if (command == nullptr) return Fail(line, "unknown command " + line.words[0]);
  // Counted down before the handler runs, so that a `hold 3` line leaves 3 and not 2. The hold
  // line itself is not one of the lines it holds for.
  if (heldLines_ > 0) --heldLines_;
  // The clock moves before the handler, so whatever the line sets off already sees the new time:
  // from 0 at the usual pace, the first line runs at 1000 and the second at 2000. The unsigned sum
  // wraps round past its top.
  clock_ += linePace_;
  // Indexed by the value of Place, so the texts must keep the order of that enum. The first one is
  // for Program and is not shown, as input lines are refused only at the other places.
  static const char* const kOpen[] = {"", "a message box is open", "the Open dialog is open",
                                      "the print dialog is open"};
  switch (command->kind) {
    case Kind::Input:
    case Kind::DialogInput:
      if (place != Place::Program) return Fail(line, kOpen[static_cast<int>(place)]);
      break;
    case Kind::AnswerBox:
      if (place != Place::MessageBox) return Fail(line, "no message box is open");
      break;
    case Kind::AnswerOpen:
      if (place != Place::OpenDialog) return Fail(line, "no Open dialog is open");
      break;
    case Kind::AnswerPrint:
      if (place != Place::PrintDialog) return Fail(line, "no print dialog is open");
      break;
    // These run at any place, so a script can look at the display or arm a failure while a message
    // box or a common dialog waits for its answer.
    case Kind::Report:
    case Kind::Failure:
      break;
  }
  if (line.words.size() < command->least || line.words.size() > command->most)
    return Fail(line, command->usage);
  // A caller that expects no answer may pass nullptr, as PollInput does. The handler then writes
  // into a throwaway, so handlers need no null check.
  Answer unused;
  return (this->*(command->run))(line, answer != nullptr ? answer : &unused);
}

// On nullptr the script error has already been reported here. Callers just return false; a second
// Fail would report the same line twice.
HWND Display::Main(const ScriptLine& line) {
  HWND main = MainWindow();
  if (main == nullptr) Fail(line, "no main window");
  return main;
}

// An active modal dialog takes the line before any other. Without one it goes to the last entry of
// Dialogs(), and with no dialog at all the error is reported here.
HWND Display::TargetDialog(const ScriptLine& line) {
  if (HWND modal = ActiveModal()) return modal;
  const std::vector<HWND> dialogs = Dialogs();
  if (!dialogs.empty()) return dialogs.back();
  Fail(line, "no dialog is open");
  return nullptr;
}

// word is the position of the control number in the line. The dialog is looked for first, so with
// none open that is the error reported, even if the number is bad too. As with Main, nullptr means
// the error is already out.
HWND Display::Control(const ScriptLine& line, size_t word) {
  HWND dialog = TargetDialog(line);
  if (dialog == nullptr) return nullptr;
  int id = 0;
  if (line.words.size() <= word || !ParseInt(line.words[word], &id)) {
    Fail(line, "control number missing");
    return nullptr;
  }
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) Fail(line, "the dialog has no control " + line.words[word]);
  return control;
}

// Input to the main window ---------------------------------------------------------------------

bool Display::DoKey(const ScriptLine& line, Answer*) {
  // One looked-up key of the line. A character of -1 means that the key makes none.
  struct Press {
    WPARAM key = 0;
    int character = -1;
    UINT modifiers = 0;
  };
  // Every name is looked up before the first press is sent, so a line with an unknown key presses
  // nothing: `key` with two good names and a bad third changes no state.
  std::vector<Press> keys;
  for (size_t i = 1; i < line.words.size(); ++i) {
    Press press;
    if (!LookUpKey(line.words[i], &press.key, &press.character, &press.modifiers))
      return Fail(line, "unknown key " + line.words[i]);
    keys.push_back(press);
  }
  // The presses queue up in order, as typed ahead.
  for (const Press& press : keys) InputKey(press.key, press.character, press.modifiers);
  return true;
}

bool Display::DoType(const ScriptLine& line, Answer*) {
  const std::string& text = line.words[1];
  // The focus may be nowhere, and then there is no parent to ask about. With a modal dialog active
  // the text goes to the dialog side even so.
  HWND focus = GetFocus();
  HWND parent = focus != nullptr ? GetParent(focus) : nullptr;
  const bool inDialog =
      ActiveModal() != nullptr || (parent != nullptr && GetWindowInfo(parent).isDialog);
  // In a dialog the whole text goes over in one call and no main window is needed. Otherwise it is
  // sent to InputChar one byte at a time.
  if (inDialog) {
    InputType(text);
    return true;
  }
  if (Main(line) == nullptr) return false;
  // Going through unsigned char keeps high bytes positive: 0xE9 arrives as 233, not as -23.
  for (const char c : text) InputChar(static_cast<unsigned char>(c));
  return true;
}

bool Display::DoCommand(const ScriptLine& line, Answer*) {
  int id = 0;
  // The upper limit is what fits in the 16 bits a WM_COMMAND message has for the command number.
  if (!ParseInt(line.words[1], &id) || id < 0 || id > 0xFFFF)
    return Fail(line, "command needs a command number");
  HWND main = Main(line);
  if (main == nullptr) return false;
  // A command that InputMenuCommand turns down is reported as grayed and the line still succeeds,
  // so a script can test for it without a script error.
  if (!InputMenuCommand(main, static_cast<UINT>(id))) Emit("grayed " + std::to_string(id));
  return true;
}

// A popup's items, one a line; a submenu as `popup "TEXT" [grayed]` with its items after it,
// each indented two blanks more.
void Display::EmitMenuItems(const std::vector<MenuItemInfo>& items, const std::string& indent) {
  for (const MenuItemInfo& item : items) {
    if (item.separator) {
      Emit(indent + "separator");
    } else if (item.popup) {
      Emit(indent + "popup " + Quote(item.text) + (item.grayed ? " grayed" : ""));
      EmitMenuItems(item.items, indent + "  ");
    } else {
      // An item always says grayed or enabled, while a popup says only grayed. Scripts compare
      // these lines as text, so the order of the words is part of the report's format.
      Emit(indent + "item " + std::to_string(item.id) + " " + Quote(item.text) +
           (item.grayed ? " grayed" : " enabled") + (item.checked ? " checked" : ""));
    }
  }
}

bool Display::DoMenu(const ScriptLine& line, Answer*) {
  int index = 0;
  if (!ParseInt(line.words[1], &index)) return Fail(line, "menu needs a popup index");
  HWND main = Main(line);
  if (main == nullptr) return false;
  // The sign is tested before the cast, since a negative index would turn into a huge unsigned
  // one. The index counts from 0, so a menu with three popups takes 0 to 2.
  if (index < 0 || static_cast<size_t>(index) >= GetMenuInfo(main).size())
    return Fail(line, "no popup " + line.words[1]);
  InputMenuOpen(main, index);
  // The menu is read again after the opening, because a program may change its items while the
  // popup opens. If the popup is gone by then, nothing is listed and the line still succeeds.
  const std::vector<PopupInfo> popups = GetMenuInfo(main);
  if (static_cast<size_t>(index) >= popups.size()) return true;
  EmitMenuItems(popups[static_cast<size_t>(index)].items, "");
  return true;
}

bool Display::DoMouse(const ScriptLine& line, Answer*) {
  const auto& w = line.words;
  if (w.size() < 2) return Fail(line, "mouse action missing");
  MouseAction action;
  // Index of the X word: 2 for `mouse move X Y`, and 3 once a button word stands before it.
  size_t next = 2;
  if (w[1] == "down") {
    action = MouseAction::Down;
  } else if (w[1] == "up") {
    action = MouseAction::Up;
  } else if (w[1] == "dblclk") {
    action = MouseAction::DoubleClick;
  } else if (w[1] == "move") {
    action = MouseAction::Move;
  } else {
    return Fail(line, "unknown mouse action " + w[1]);
  }
  MouseButton button = MouseButton::None;
  if (action != MouseAction::Move) {
    if (w.size() < 3) return Fail(line, "mouse button missing");
    if (w[2] == "left") {
      button = MouseButton::Left;
    } else if (w[2] == "right") {
      button = MouseButton::Right;
    } else {
      return Fail(line, "unknown mouse button " + w[2]);
    }
    next = 3;
  }
  int x = 0, y = 0;
  // A last word "shift": Shift is held.
  const bool shift = w.size() == next + 3 && w.back() == "shift";
  // The count must be exact: `mouse down left 10 20 shift` has next = 3 and 3 + 2 + 1 = 6 words.
  // Any other word in the last place leaves shift false, and the count then fails. ParseInt runs
  // only after the count has held.
  if (w.size() != next + 2 + (shift ? 1 : 0) || !ParseInt(w[next], &x) ||
      !ParseInt(w[next + 1], &y))
    return Fail(line, "mouse needs X and Y");
  // The range of a signed 16-bit number, which is what mouse messages carry for each coordinate.
  if (x < -32768 || x > 32767 || y < -32768 || y > 32767) {
    return Fail(line, "mouse X and Y beyond -32768 .. 32767");
  }
  HWND main = Main(line);
  if (main == nullptr) return false;
  InputMouse(main, action, button, x, y, shift);
  return true;
}

// Serves both vscroll and hscroll; the command word itself picks the bar.
bool Display::DoScroll(const ScriptLine& line, Answer*) {
  WPARAM code = 0;
  int position = 0;
  const std::string error = ScrollArgs(line, 1, &code, &position);
  if (!error.empty()) return Fail(line, error);
  HWND main = Main(line);
  if (main == nullptr) return false;
  InputScroll(main, line.words[0] == "vscroll" ? SB_VERT : SB_HORZ, code, position);
  return true;
}

bool Display::DoWheel(const ScriptLine& line, Answer*) {
  int notches = 0;
  if (!ParseInt(line.words[1], &notches)) return Fail(line, "wheel needs a number of notches");
  if (notches < -kMaxWheelNotches || notches > kMaxWheelNotches) {
    return Fail(line, "wheel notches beyond " + std::to_string(-kMaxWheelNotches) + " .. " +
                          std::to_string(kMaxWheelNotches));
  }
  // The table lets through two or three words, so a third is the only extra one possible, and it
  // must be `sideways`.
  const bool sideways = line.words.size() == 3;
  if (sideways && line.words[2] != "sideways") return Fail(line, "wheel N [sideways]");
  HWND main = Main(line);
  if (main == nullptr) return false;
  InputWheel(main, notches, sideways);
  return true;
}

bool Display::DoResize(const ScriptLine& line, Answer*) {
  int width = 0, height = 0;
  if (!ParseInt(line.words[1], &width) || !ParseInt(line.words[2], &height) || width < 0 ||
      height < 0)
    return Fail(line, "resize needs W and H");
  // Both limits are inclusive: a size of 0 and one of exactly kMaxClientSize are accepted.
  if (width > kMaxClientSize || height > kMaxClientSize) {
    return Fail(line, "resize beyond " + std::to_string(kMaxClientSize) + " pixels");
  }
  HWND main = Main(line);
  if (main == nullptr) return false;
  InputResize(main, width, height);
  return true;
}

// Serves three commands, and any name other than minimize and maximize means Normal. A further
// command pointed at this handler would restore the window unless it gets its own case.
bool Display::DoWindowState(const ScriptLine& line, Answer*) {
  HWND main = Main(line);
  if (main == nullptr) return false;
  const std::string& w = line.words[0];
  InputWindowState(main, w == "minimize"   ? WindowState::Minimized
                         : w == "maximize" ? WindowState::Maximized
                                           : WindowState::Normal);
  return true;
}

// Serves activate and deactivate: every name but the first counts as deactivate.
bool Display::DoActivate(const ScriptLine& line, Answer*) {
  HWND main = Main(line);
  if (main == nullptr) return false;
  InputActivate(main, line.words[0] == "activate");
  return true;
}

bool Display::DoClose(const ScriptLine& line, Answer*) {
  HWND main = Main(line);
  if (main == nullptr) return false;
  InputClose(main);
  return true;
}

// Dialog controls -------------------------------------------------------------------------------

bool Display::DoClick(const ScriptLine& line, Answer*) {
  HWND control = Control(line, 1);
  if (control == nullptr) return false;
  InputClick(control);
  return true;
}

bool Display::DoSetText(const ScriptLine& line, Answer*) {
  HWND control = Control(line, 1);
  if (control == nullptr) return false;
  // Only an edit field can be typed into.
  if (GetControl(control).kind != ControlKind::Edit) return Fail(line, "not an edit field");
  InputSetText(control, line.words[2]);
  return true;
}

bool Display::DoFocus(const ScriptLine& line, Answer*) {
  HWND control = Control(line, 1);
  if (control == nullptr) return false;
  InputFocus(control);
  return true;
}

bool Display::DoSelect(const ScriptLine& line, Answer*) {
  int index = 0;
  // The index is parsed before the control is looked up, so a bad number is reported even when no
  // dialog is open.
  if (!ParseInt(line.words[2], &index))
    return Fail(line, "select needs a control number and an index");
  HWND control = Control(line, 1);
  if (control == nullptr) return false;
  const ControlInfo info = GetControl(control);
  if (info.kind != ControlKind::ComboBox) return Fail(line, "not a drop-down list");
  // Indexes count from 0, and an empty list refuses every one of them.
  if (index < 0 || static_cast<size_t>(index) >= info.items.size())
    return Fail(line, "no item " + line.words[2]);
  InputSelect(control, index);
  return true;
}

// Takes `scroll ID CODE [POS]`, as in `scroll 7 thumbtrack 40`. The code and position are checked
// from word 2 before the control in word 1 is looked up.
bool Display::DoControlScroll(const ScriptLine& line, Answer*) {
  WPARAM code = 0;
  int position = 0;
  const std::string error = ScrollArgs(line, 2, &code, &position);
  if (!error.empty()) return Fail(line, error);
  HWND control = Control(line, 1);
  if (control == nullptr) return false;
  if (GetControl(control).kind != ControlKind::ScrollBar) return Fail(line, "not a scroll bar");
  InputControlScroll(control, code, position);
  return true;
}

// Answers -----------------------------------------------------------------------------------------

bool Display::DoAnswer(const ScriptLine& line, Answer* answer) {
  // The answer is filled only when a name matches. After an unknown button given is still false,
  // so the line has not answered the box.
  for (const MessageButton& b : kMessageButtons) {
    if (line.words[1] == b.name) {
      answer->given = true;
      answer->button = b.id;
      return true;
    }
  }
  return Fail(line, "unknown button " + line.words[1]);
}

bool Display::DoOpen(const ScriptLine& line, Answer* answer) {
  answer->given = true;
  // Only the bare word cancel cancels. In quotes it is a path like any other, so a file of that
  // name can still be opened.
  answer->ok = line.quoted[1] || line.words[1] != "cancel";
  // The path is filled on cancel too and then holds the word cancel, so ok must be looked at
  // first.
  answer->path = line.words[1];
  return true;
}

bool Display::DoPrintDlg(const ScriptLine& line, Answer* answer) {
  if (line.words[1] != "ok" && line.words[1] != "cancel")
    return Fail(line, "printdlg needs ok or cancel");
  answer->given = true;
  answer->ok = line.words[1] == "ok";
  return true;
}

// Failure injection -------------------------------------------------------------------------------

bool Display::DoFail(const ScriptLine& line, Answer*) {
  const auto& w = line.words;
  int n = 1;
  const std::string& what = w[1];
  if (what == "globalalloc" || what == "localalloc") {
    // The count is optional and stays 1 when left out; `fail globalalloc 3` passes 3 to
    // ArmFailure. The size test comes before w[2] is read.
    if (w.size() > 3 || (w.size() == 3 && (!ParseInt(w[2], &n) || n < 1)))
      return Fail(line, "bad count");
    ArmFailure(what == "globalalloc" ? Failure::GlobalAlloc : Failure::LocalAlloc, n);
  } else if (what == "openclipboard" || what == "createdialog") {
    if (w.size() != 2) return Fail(line, "too many words");
    ArmFailure(what == "openclipboard" ? Failure::OpenClipboard : Failure::CreateDialog, 1);
  } else if (what == "startdoc") {
    if (w.size() != 2) return Fail(line, "too many words");
    // The printer's failures are kept as fields of the PrintRecorder and do not go through
    // ArmFailure.
    printer_->failStartDoc = true;
  } else if (what == "newframe") {
    if (w.size() != 3 || !ParseInt(w[2], &n) || n < 1) return Fail(line, "newframe needs K");
    printer_->failNewFrame = n;
  } else if (what == "read") {
    // Unlike the others it lasts: every read from the offset on fails, as a bad disk would.
    // `wait`: the file gives no more without waiting, as a pseudo-file that waits for data.
    int64_t offset = 0;
    // An offset of 0 makes every read fail. The size is tested first, so that w[2] and w[3] are
    // read only when they exist.
    if (w.size() < 3 || w.size() > 4 || !ParseInt64(w[2], &offset) || offset < 0 ||
        (w.size() == 4 && w[3] != "wait"))
      return Fail(line, "read needs OFFSET [wait]");
    // EAGAIN is the system's error for a read that would have to wait for data, EIO the one for a
    // failed device.
    FailReadsFrom(offset, w.size() == 4 ? EAGAIN : EIO);
  } else {
    return Fail(line, "cannot fail " + what);
  }
  return true;
}

bool Display::DoPrintCancel(const ScriptLine& line, Answer*) {
  int page = 0;
  // Pages count from 1, so 0 is refused.
  if (!ParseInt(line.words[1], &page) || page < 1) return Fail(line, "printcancel needs a page");
  printer_->cancelPage = page;
  return true;
}

bool Display::DoHold(const ScriptLine& line, Answer*) {
  int n = 0;
  if (!ParseInt(line.words[1], &n) || n < 0) return Fail(line, "hold needs N");
  // Replaces what is left of an earlier hold and does not add to it; `hold 0` ends one at once.
  heldLines_ = n;
  return true;
}

bool Display::PollInput() {
  // Outside a hold no line is taken here. After `hold 2` two polls each carry out one command,
  // taking the count from 2 to 1 to 0, and the third answers false.
  if (heldLines_ <= 0) return false;
  std::optional<ScriptLine> line = NextLine();
  if (!line) {
    // The script has ended, so the hold ends with it. Otherwise each later poll would ask for a
    // line again.
    heldLines_ = 0;
    return false;
  }
  // Carry does the counting down, so an empty line or an unknown command takes a poll without
  // using up the hold. Its result is dropped because Fail has already reported any error, and true
  // here means only that a line was taken.
  Carry(*line, Place::Program, nullptr);
  return true;
}

}  // namespace platform::headless
