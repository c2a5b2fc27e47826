// The in-memory display: the backend's native pieces, and the script lines carried out on it.
#include "platform/headless/display.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/headless/cells.h"

namespace platform::headless {
namespace {

// Plays the screen, printer, clipboard and user for the program: drawing goes to a grid of cells,
// events are reported as text lines through Emit, and input and answers come from a script. Carry
// finds a line's command, checks that it fits the place it was read in, and calls a Do method,
// which checks its own words. A box or dialog reads lines itself in a loop until one answers it,
// so reports can run while it is open. The print recorder, the clipboard text and the held-line
// count are shared between the backend's pieces and the script commands.
bool ParseInt(const std::string& word, int* value) {
  if (word.empty()) return false;
  // strtol tells of overflow only through errno, so an older value must be cleared first.
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(word.c_str(), &end, 10);
  // The whole word must be used up, so '12x' fails. The INT bounds catch what fits a 64-bit long
  // but not an int, such as 3000000000. On failure value is not written, and the caller's default
  // stands.
  if (errno != 0 || *end != '\0' || v < INT_MIN || v > INT_MAX) return false;
  *value = static_cast<int>(v);
  return true;
}

// A COLORREF keeps red in its low byte, so 0x000000FF comes out as #FF0000.
std::string Hex(COLORREF color) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", GetRValue(color), GetGValue(color),
                GetBValue(color));
  return buffer;
}

// Pads to at least two digits: 7 gives 07, and 100 stays 100.
std::string TwoDigits(int n) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d", n);
  return buffer;
}

struct ScrollCode {
  const char* name;
  WPARAM code;
  // Whether a number must follow the name in the script.
  bool position;
};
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
  // A lone 'vscroll' stops here, before words[first] is read.
  if (line.words.size() <= first) return "scroll code missing";
  for (const ScrollCode& c : kScrollCodes) {
    if (line.words[first] != c.name) continue;
    *code = c.code;
    *position = 0;
    // In 'vscroll thumbposition 12' first is 1, so exactly 3 words are wanted. The codes without a
    // position refuse a further word rather than ignore it.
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

struct NamedKey {
  const char* name;
  WPARAM key;
  // The character the press also types, or -1 for a key that types none, such as an arrow.
  int character;
};
constexpr std::array<NamedKey, 19> kNamedKeys = {{
    {"PageUp", VK_PRIOR, -1},  {"PageDown", VK_NEXT, -1}, {"Home", VK_HOME, -1},
    {"End", VK_END, -1},       {"Up", VK_UP, -1},         {"Down", VK_DOWN, -1},
    {"Left", VK_LEFT, -1},     {"Right", VK_RIGHT, -1},   {"Insert", VK_INSERT, -1},
    {"Delete", VK_DELETE, -1}, {"Esc", VK_ESCAPE, 27},    {"Enter", VK_RETURN, 13},
    {"Tab", VK_TAB, 9},        {"Backspace", VK_BACK, 8}, {"Space", VK_SPACE, ' '},
    {"F10", VK_F1 + 9, -1},    {"F11", VK_F1 + 10, -1},   {"F12", VK_F12, -1},
    {"F1", VK_F1, -1},
}};

// Keys of the US layout for punctuation; a shifted character uses its key's code.
WPARAM PunctuationKey(char c) {
  // A row pairs with the code at the same index in kCodes: '?' is in row 5 and gives 0xBF. Both
  // arrays must grow together.
  static const char* const kRows[] = {";:", "=+", ",<",  "-_", ".>", "/?",
                                      "`~", "[{", "\\|", "]}", "'\""};
  static const WPARAM kCodes[] = {0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0, 0xDB, 0xDC, 0xDD, 0xDE};
  // A character's index is the digit on its key: '%' stands at 5 and gives the key '5'.
  static const char kDigitShift[] = ")!@#$%^&*(";
  // strchr also finds the terminating zero, so c must not be 0. LookUpKey passes only characters
  // from 0x21 to 0x7E.
  for (size_t i = 0; i < std::size(kRows); ++i)
    if (std::strchr(kRows[i], c) != nullptr) return kCodes[i];
  if (const char* p = std::strchr(kDigitShift, c))
    return static_cast<WPARAM>('0' + (p - kDigitShift));
  return 0;
}

// Without a default case a compiler can warn when an enumerator is added and not named here.
const char* IconName(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Stop:
      return "stop";
    case MessageIcon::Question:
      return "question";
    case MessageIcon::Exclamation:
      return "exclamation";
    case MessageIcon::Information:
      return "information";
    case MessageIcon::None:
      break;
  }
  return "none";
}

// Gives the kind word of DoDump's lines, so a changed word changes the reports.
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
  return "static";
}

// Keeps the checked mark in a dump to the kinds of button that can carry one.
bool IsCheckable(ControlKind kind) {
  return kind == ControlKind::RadioButton || kind == ControlKind::AutoRadioButton ||
         kind == ControlKind::CheckBox || kind == ControlKind::AutoCheckBox;
}

std::string OwnExecutable() {
  std::string path(4096, '\0');
  // readlink writes no terminating zero and returns the length, so the string is cut to n below.
  // At most 4095 bytes are read.
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  // A fixed name stands in on failure, which keeps the result from being empty; ModulePath takes
  // an empty string to mean not yet looked up.
  if (n <= 0) return "quilvane";
  path.resize(static_cast<size_t>(n));
  return path;
}

}  // namespace

// Tries three forms in turn: a listed name, F with a number, and a single printable character. On
// false neither output has been written.
bool LookUpKey(const std::string& name, WPARAM* virtualKey, int* character) {
  for (const NamedKey& k : kNamedKeys) {
    if (name == k.name) {
      *virtualKey = k.key;
      *character = k.character;
      return true;
    }
  }
  // The size test lets a lone F through to be treated as a letter.
  if (name.size() >= 2 && name[0] == 'F') {
    int n = 0;
    // ParseInt alone would take 'F05' and 'F+5' as 5, so a leading zero or sign is refused here.
    // 'F5' gives VK_F1 + 4, and 'F13' fails.
    if (ParseInt(name.substr(1), &n) && n >= 1 && n <= 12 && name[1] != '0' && name[1] != '+' &&
        name[1] != '-') {
      *virtualKey = static_cast<WPARAM>(VK_F1 + n - 1);
      *character = -1;
      return true;
    }
    return false;
  }
  if (name.size() != 1) return false;
  const char c = name[0];
  // The space is refused here and goes by the name Space. Where char is signed, a byte above 0x7F
  // is negative and fails the lower bound.
  if (c < 0x21 || c > 0x7E) return false;
  // The virtual key of a letter is the code of its capital. 'a' and 'A' both give key 0x41, and
  // only the character, 97 or 65, tells them apart.
  if (c >= 'a' && c <= 'z') {
    *virtualKey = static_cast<WPARAM>(c - 'a' + 'A');
  } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
    *virtualKey = static_cast<WPARAM>(c);
  } else {
    *virtualKey = PunctuationKey(c);
  }
  *character = static_cast<unsigned char>(c);
  return true;
}

// ---------------------------------------------------------------------------------------------
// The backend's pieces.

Display::Display() : printer_(std::make_shared<PrintRecorder>()) {}
Display::~Display() = default;

// Puts a new recorder in place of the old one, so pages and failures recorded on the old one are
// left behind. The clipboard goes back to holding nothing, which DoClipboard tells apart from an
// empty text. Held lines are not touched.
void Display::ResetRecords() {
  printer_ = std::make_shared<PrintRecorder>();
  clipboard_.reset();
  defaultedBoxes_ = 0;
}

// Callers pass the text without a line end. With no sink set, the line is dropped.
void Display::Emit(const std::string& line) {
  if (sink_) sink_(line + "\n");
}

Surface* Display::CreateSurface(HWND window) {
  (void)window;
  // Starts without cells until Resize gives it a size. MainSurface counts on this type when it
  // casts a window's surface back.
  return new CellSurface();
}

TEXTMETRIC Display::FontMetrics(FontKind font) {
  TEXTMETRIC tm;
  switch (font) {
    case FontKind::OemFixed:
      // The same 8 by 12 as a cell in cells.h, so one character fills one cell; change them
      // together. Ascent and descent add up to the height, 10 + 2.
      tm.tmHeight = 12;
      tm.tmAscent = 10;
      tm.tmDescent = 2;
      tm.tmAveCharWidth = 8;
      tm.tmMaxCharWidth = 8;
      break;
    case FontKind::Default:
      tm.tmHeight = 16;
      tm.tmAscent = 13;
      tm.tmDescent = 3;
      tm.tmAveCharWidth = 7;
      tm.tmMaxCharWidth = 14;
      break;
    case FontKind::Printer:
      // Returns here, so the leadings set after the switch do not overwrite the printer's own.
      return PrinterFontMetrics();
  }
  tm.tmInternalLeading = 0;
  tm.tmExternalLeading = 0;
  return tm;
}

void Display::Notify(HWND window, Change change) {
  // Reports read the core's state when asked; nothing to mirror.
  (void)window;
  (void)change;
}

// Reports the box, then carries out script lines until one names a button of this box. Reports and
// failure lines run on the way without setting answer.given, so the wait goes on; input lines are
// refused because a box is open.
int Display::MessageBox(HWND owner, const MessageBoxRequest& box) {
  (void)owner;
  std::string buttons;  // the set by its buttons' names: "okcancel", "yesnocancel" ...
  for (const MessageButton& button : box.buttons) buttons += button.name;
  Emit(std::string("messagebox caption=") + Quote(box.caption) + " icon=" + IconName(box.icon) +
       " buttons=" + buttons + " text=" + Quote(box.text));
  for (;;) {
    std::optional<ScriptLine> line = NextLine();
    if (!line) break;
    // New for each line, so nothing of an earlier answer is left in it.
    Answer answer;
    if (!Carry(*line, Place::MessageBox, &answer) || !answer.given) continue;
    // DoAnswer accepts any known button name, so the box's own set is checked here. A button that
    // is not in the set gives a script error and the next line is read.
    for (const MessageButton& button : box.buttons)
      if (button.id == answer.button) {
        // A scripted answer ends the run of default ones.
        defaultedBoxes_ = 0;
        return button.id;
      }
    ScriptError(line->number, "the message box has no such button");
  }
  NoLineFor("message box");
  // No line will come: the first button, unless the same question keeps coming back (a Retry
  // that fails again), which then takes the box's last button.
  if (++defaultedBoxes_ > 20) {
    // Twenty boxes answered by default take their first button. The 21st gets here, takes the last
    // one, and the count starts again from 0.
    Emit("script error 0: message box answered " + std::to_string(defaultedBoxes_) +
         " times by default");
    defaultedBoxes_ = 0;
    return box.buttons.back().id;
  }
  return box.buttons.front().id;
}

// Returns true with the path set, or false on cancel or at the end of the script. On false the
// caller's answer is not written.
bool Display::OpenFileDialog(HWND owner, const OpenFileRequest& request, OpenFileAnswer* answer) {
  (void)owner;
  Emit("opendialog " + Quote(request.file));
  for (;;) {
    std::optional<ScriptLine> line = NextLine();
    if (!line) break;
    Answer given;
    if (!Carry(*line, Place::OpenDialog, &given) || !given.given) continue;
    if (!given.ok) return false;
    answer->path = given.path;
    return true;
  }
  NoLineFor("Open dialog");
  return false;
}

// Null means the dialog was cancelled or the script ran out.
PrinterDevice* Display::PrintDialog(bool setup) {
  Emit(setup ? "printdialog setup" : "printdialog");
  for (;;) {
    std::optional<ScriptLine> line = NextLine();
    if (!line) break;
    Answer answer;
    if (!Carry(*line, Place::PrintDialog, &answer) || !answer.given) continue;
    // release hands the device to the caller, who then owns it. It is built on the current
    // recorder, the one DoPrintout reports from.
    return answer.ok ? MakeRecordingPrinter(printer_).release() : nullptr;
  }
  NoLineFor("print dialog");
  return nullptr;
}

PrinterDevice* Display::OpenPrinter(const std::string& device) {
  // The one printer here answers to any name the program saved from the print dialog.
  (void)device;
  return MakeRecordingPrinter(printer_).release();
}

// A null pointer still sets the clipboard, to an empty text. Otherwise size bytes are kept as they
// come, zeros included.
void Display::SetClipboardText(const uint8_t* bytes, size_t size) {
  clipboard_ =
      bytes != nullptr ? std::string(reinterpret_cast<const char*>(bytes), size) : std::string();
}

void Display::Help(HWND window, const std::string& path, UINT command) {
  (void)window;
  // The index command is written as a word, the others as their number.
  Emit("help " + Quote(path) + " " +
       (command == HELP_INDEX ? std::string("index") : std::to_string(command)));
}

std::string Display::ModulePath() {
  // Looked up on the first call and kept; a path already set is used as it is.
  if (modulePath_.empty()) modulePath_ = OwnExecutable();
  return modulePath_;
}

// Fixed values, so a layout worked out from them does not depend on the machine the program runs
// on. An index that is not listed gives 0.
int Display::SystemMetric(int index) {
  switch (index) {
    case SM_CXSCREEN:
      return 640;
    case SM_CYSCREEN:
      return 480;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
      return 16;
    case SM_CYCAPTION:
      return 20;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return 4;
    case SM_CYMENU:
      return 18;
    default:
      return 0;
  }
}

void Display::DialogOpened(HWND dialog, const std::string& name) {
  // The place comes from the outer rectangle, as in DoWindow's report.
  const WindowInfo info = GetWindowInfo(dialog);
  Emit("dialog " + name + " at " + std::to_string(info.outer.left) + "," +
       std::to_string(info.outer.top));
}

void Display::DialogClosed(HWND dialog, const std::string& name, int result) {
  (void)dialog;
  Emit("dialog " + name + " closed " + std::to_string(result));
}

// ---------------------------------------------------------------------------------------------
// Script lines.

enum class Kind { Input, DialogInput, Report, Failure, AnswerBox, AnswerOpen, AnswerPrint };

// A row ties a name to its kind and its method. It holds no word counts, so a method must test the
// number of words before it reads words[1].
struct Display::Command {
  const char* name;
  Kind kind;
  bool (Display::*run)(const ScriptLine&, Answer*);
};

// Goes through the rows for an exact match and returns null for an unknown name.
const Display::Command* Display::FindCommand(const std::string& name) {
  // Names that share a method are told apart there by words[0], such as vscroll and hscroll, or
  // activate and deactivate. Being static, the rows outlive the call.
  static const Command kCommands[] = {
      {"key", Kind::Input, &Display::DoKey},
      {"type", Kind::Input, &Display::DoType},
      {"command", Kind::Input, &Display::DoCommand},
      {"menu", Kind::Input, &Display::DoMenu},
      {"mouse", Kind::Input, &Display::DoMouse},
      {"vscroll", Kind::Input, &Display::DoScroll},
      {"hscroll", Kind::Input, &Display::DoScroll},
      {"wheel", Kind::Input, &Display::DoWheel},
      {"resize", Kind::Input, &Display::DoResize},
      {"minimize", Kind::Input, &Display::DoWindowState},
      {"maximize", Kind::Input, &Display::DoWindowState},
      {"restore", Kind::Input, &Display::DoWindowState},
      {"activate", Kind::Input, &Display::DoActivate},
      {"deactivate", Kind::Input, &Display::DoActivate},
      {"close", Kind::Input, &Display::DoClose},
      {"click", Kind::DialogInput, &Display::DoClick},
      {"settext", Kind::DialogInput, &Display::DoSetText},
      {"focus", Kind::DialogInput, &Display::DoFocus},
      {"select", Kind::DialogInput, &Display::DoSelect},
      {"scroll", Kind::DialogInput, &Display::DoControlScroll},
      {"dump", Kind::Report, &Display::DoDump},
      {"answer", Kind::AnswerBox, &Display::DoAnswer},
      {"open", Kind::AnswerOpen, &Display::DoOpen},
      {"printdlg", Kind::AnswerPrint, &Display::DoPrintDlg},
      {"screen", Kind::Report, &Display::DoScreen},
      {"colors", Kind::Report, &Display::DoColors},
      {"title", Kind::Report, &Display::DoTitle},
      {"state", Kind::Report, &Display::DoState},
      {"clipboard", Kind::Report, &Display::DoClipboard},
      {"printout", Kind::Report, &Display::DoPrintout},
      {"profile", Kind::Report, &Display::DoProfile},
      {"cursor", Kind::Report, &Display::DoCursor},
      {"window", Kind::Report, &Display::DoWindow},
      {"scrollbars", Kind::Report, &Display::DoScrollBars},
      {"fail", Kind::Failure, &Display::DoFail},
      {"printcancel", Kind::Failure, &Display::DoPrintCancel},
      {"hold", Kind::Failure, &Display::DoHold},
  };
  for (const Command& c : kCommands)
    if (name == c.name) return &c;
  return nullptr;
}

// Runs nothing and counts nothing against a hold. A malformed or blank line is no failure line.
bool Display::IsFailureLine(const ScriptLine& line) {
  if (!line.error.empty() || line.words.empty()) return false;
  const Command* command = FindCommand(line.words[0]);
  return command != nullptr && command->kind == Kind::Failure;
}

// The reason may echo words of the script: escaped as reports are, so no control byte of the
// script reaches the report.
bool Display::Fail(const ScriptLine& line, const std::string& why) {
  std::string escaped;
  for (const char c : why) escaped += EscapeByte(static_cast<uint8_t>(c));
  ScriptError(line.number, escaped);
  // The fixed result lets a method report and refuse in one return statement.
  return false;
}

// True says that the line was carried out or blank, not that it answered a box: a report gives
// true as well, which is why the box loops also test answer.given. The place is checked before the
// method sees the words, so an input line in a box is refused for its place even when its words
// are wrong too.
bool Display::Carry(const ScriptLine& line, Place place, Answer* answer) {
  if (!line.error.empty()) return Fail(line, line.error);
  if (line.words.empty()) return true;
  const Command* command = FindCommand(line.words[0]);
  if (command == nullptr) return Fail(line, "unknown command " + line.words[0]);
  // Counts commands with a known name, even if they are refused below. Since the method runs
  // later, DoHold's new count is not reduced by its own line.
  if (heldLines_ > 0) --heldLines_;
  // The position in this list is the numeric value of the Place, so a new enumerator needs its
  // text at the matching index.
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
    case Kind::Report:
    case Kind::Failure:
      break;
  }
  // Takes the place of a null answer, so the methods need no test before they write.
  Answer unused;
  return (this->*(command->run))(line, answer != nullptr ? answer : &unused);
}

// A null result has been reported already; callers return false without a second message.
HWND Display::Main(const ScriptLine& line) {
  HWND main = MainWindow();
  if (main == nullptr) Fail(line, "no main window");
  return main;
}

// Picks the dialog for lines that give only a control number: the active modal one, or else the
// last of the open ones.
HWND Display::TargetDialog(const ScriptLine& line) {
  if (HWND modal = ActiveModal()) return modal;
  const std::vector<HWND> dialogs = Dialogs();
  if (!dialogs.empty()) return dialogs.back();
  Fail(line, "no dialog is open");
  return nullptr;
}

// Finds the dialog first, so with none open that is the error, whatever the number says. Callers
// return on null without reporting again.
HWND Display::Control(const ScriptLine& line, size_t word) {
  HWND dialog = TargetDialog(line);
  if (dialog == nullptr) return nullptr;
  int id = 0;
  // The size test comes first and stops the || before a word that is not there is read.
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
  if (line.words.size() < 2) return Fail(line, "key name missing");
  // Holds the resolved keys until the last name has been accepted; a bad name in the middle must
  // not leave half the presses sent.
  std::vector<std::pair<WPARAM, int>> keys;
  for (size_t i = 1; i < line.words.size(); ++i) {
    WPARAM key = 0;
    int character = -1;
    if (!LookUpKey(line.words[i], &key, &character))
      return Fail(line, "unknown key " + line.words[i]);
    keys.emplace_back(key, character);
  }
  // The presses queue up in order, as typed ahead.
  for (const auto& [key, character] : keys) InputKey(key, character);
  return true;
}

bool Display::DoType(const ScriptLine& line, Answer*) {
  if (line.words.size() != 2) return Fail(line, "type needs one text");
  const std::string& text = line.words[1];
  // A modal dialog, or a focused control whose parent is a dialog, takes the text as a whole. This
  // is tested before Main, so typing into a dialog needs no main window.
  HWND focus = GetFocus();
  HWND parent = focus != nullptr ? GetParent(focus) : nullptr;
  const bool inDialog =
      ActiveModal() != nullptr || (parent != nullptr && GetWindowInfo(parent).isDialog);
  if (inDialog) {
    InputType(text);
    return true;
  }
  if (Main(line) == nullptr) return false;
  // The cast sends 0xE9 as 233 where char is signed. An empty text sends nothing and succeeds.
  for (const char c : text) InputChar(static_cast<unsigned char>(c));
  return true;
}

bool Display::DoCommand(const ScriptLine& line, Answer*) {
  int id = 0;
  // The bounds are those of the 16-bit number in WM_COMMAND. The range must be known to hold
  // before the cast to UINT.
  if (line.words.size() != 2 || !ParseInt(line.words[1], &id) || id < 0 || id > 0xFFFF)
    return Fail(line, "command needs a command number");
  HWND main = Main(line);
  if (main == nullptr) return false;
  // A refused menu command is reported as grayed and is no script error.
  if (!InputMenuCommand(main, static_cast<UINT>(id))) Emit("grayed " + std::to_string(id));
  return true;
}

bool Display::DoMenu(const ScriptLine& line, Answer*) {
  int index = 0;
  if (line.words.size() != 2 || !ParseInt(line.words[1], &index))
    return Fail(line, "menu needs a popup index");
  HWND main = Main(line);
  if (main == nullptr) return false;
  // The index counts from 0, so with 4 popups 3 is the last one taken.
  if (index < 0 || static_cast<size_t>(index) >= GetMenuInfo(main).size())
    return Fail(line, "no popup " + line.words[1]);
  InputMenuOpen(main, index);
  // Opening the popup can make the program change items or gray them, so the list is fetched
  // afresh and its size tested again.
  const std::vector<PopupInfo> popups = GetMenuInfo(main);
  if (static_cast<size_t>(index) >= popups.size()) return true;
  for (const MenuItemInfo& item : popups[static_cast<size_t>(index)].items) {
    if (item.separator) {
      Emit("separator");
      continue;
    }
    Emit("item " + std::to_string(item.id) + " " + Quote(item.text) +
         (item.grayed ? " grayed" : " enabled") + (item.checked ? " checked" : ""));
  }
  return true;
}

bool Display::DoMouse(const ScriptLine& line, Answer*) {
  const auto& w = line.words;
  if (w.size() < 2) return Fail(line, "mouse action missing");
  MouseAction action;
  // Where X is expected. It moves to 3 when a button is given, so 'mouse down left 10 20' reads X
  // from word 3 and Y from word 4.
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
  // A move has no button word; the other actions must name one.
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
  if (w.size() != next + 2 || !ParseInt(w[next], &x) || !ParseInt(w[next + 1], &y))
    return Fail(line, "mouse needs X and Y");
  // The coordinates travel as signed 16-bit values in a mouse message, and a larger number would
  // wrap around.
  if (x < -32768 || x > 32767 || y < -32768 || y > 32767) {
    return Fail(line, "mouse X and Y beyond -32768 .. 32767");
  }
  HWND main = Main(line);
  if (main == nullptr) return false;
  InputMouse(main, action, button, x, y);
  return true;
}

bool Display::DoScroll(const ScriptLine& line, Answer*) {
  WPARAM code = 0;
  int position = 0;
  // The code is checked before the window is asked for, so a misspelt code is reported even
  // without a main window.
  const std::string error = ScrollArgs(line, 1, &code, &position);
  if (!error.empty()) return Fail(line, error);
  HWND main = Main(line);
  if (main == nullptr) return false;
  InputScroll(main, line.words[0] == "vscroll" ? SB_VERT : SB_HORZ, code, position);
  return true;
}

bool Display::DoWheel(const ScriptLine& line, Answer*) {
  int notches = 0;
  if (line.words.size() != 2 || !ParseInt(line.words[1], &notches))
    return Fail(line, "wheel needs a number of notches");
  // The limit itself is allowed, in both directions.
  if (notches < -kMaxWheelNotches || notches > kMaxWheelNotches) {
    return Fail(line, "wheel notches beyond " + std::to_string(-kMaxWheelNotches) + " .. " +
                          std::to_string(kMaxWheelNotches));
  }
  HWND main = Main(line);
  if (main == nullptr) return false;
  InputWheel(main, notches);
  return true;
}

bool Display::DoResize(const ScriptLine& line, Answer*) {
  int width = 0, height = 0;
  // The words are read only after the count is known to be 3. A size of 0 by 0 passes.
  if (line.words.size() != 3 || !ParseInt(line.words[1], &width) ||
      !ParseInt(line.words[2], &height) || width < 0 || height < 0)
    return Fail(line, "resize needs W and H");
  if (width > kMaxClientSize || height > kMaxClientSize) {
    return Fail(line, "resize beyond " + std::to_string(kMaxClientSize) + " pixels");
  }
  HWND main = Main(line);
  if (main == nullptr) return false;
  InputResize(main, width, height);
  return true;
}

bool Display::DoWindowState(const ScriptLine& line, Answer*) {
  if (line.words.size() != 1) return Fail(line, "too many words");
  HWND main = Main(line);
  if (main == nullptr) return false;
  const std::string& w = line.words[0];
  // The name is known to be one of three, so what is neither minimize nor maximize is restore.
  InputWindowState(main, w == "minimize"   ? WindowState::Minimized
                         : w == "maximize" ? WindowState::Maximized
                                           : WindowState::Normal);
  return true;
}

bool Display::DoActivate(const ScriptLine& line, Answer*) {
  if (line.words.size() != 1) return Fail(line, "too many words");
  HWND main = Main(line);
  if (main == nullptr) return false;
  InputActivate(main, line.words[0] == "activate");
  return true;
}

bool Display::DoClose(const ScriptLine& line, Answer*) {
  if (line.words.size() != 1) return Fail(line, "too many words");
  HWND main = Main(line);
  if (main == nullptr) return false;
  InputClose(main);
  return true;
}

// Dialog controls -------------------------------------------------------------------------------

bool Display::DoClick(const ScriptLine& line, Answer*) {
  if (line.words.size() != 2) return Fail(line, "click needs a control number");
  HWND control = Control(line, 1);
  if (control == nullptr) return false;
  InputClick(control);
  return true;
}

bool Display::DoSetText(const ScriptLine& line, Answer*) {
  if (line.words.size() != 3) return Fail(line, "settext needs a control number and a text");
  HWND control = Control(line, 1);
  if (control == nullptr) return false;
  InputSetText(control, line.words[2]);
  return true;
}

bool Display::DoFocus(const ScriptLine& line, Answer*) {
  if (line.words.size() != 2) return Fail(line, "focus needs a control number");
  HWND control = Control(line, 1);
  if (control == nullptr) return false;
  InputFocus(control);
  return true;
}

bool Display::DoSelect(const ScriptLine& line, Answer*) {
  int index = 0;
  // The index is read before the control is looked up; both errors can be present, and this one is
  // reported first.
  if (line.words.size() != 3 || !ParseInt(line.words[2], &index))
    return Fail(line, "select needs a control number and an index");
  HWND control = Control(line, 1);
  if (control == nullptr) return false;
  const ControlInfo info = GetControl(control);
  if (info.kind != ControlKind::ComboBox) return Fail(line, "not a drop-down list");
  // The items are those at the time of the call; for 3 of them 0 to 2 is accepted.
  if (index < 0 || static_cast<size_t>(index) >= info.items.size())
    return Fail(line, "no item " + line.words[2]);
  InputSelect(control, index);
  return true;
}

bool Display::DoControlScroll(const ScriptLine& line, Answer*) {
  WPARAM code = 0;
  int position = 0;
  // The code stands at word 2, after the control number. Once this succeeds, word 1 is known to
  // exist.
  const std::string error = ScrollArgs(line, 2, &code, &position);
  if (!error.empty()) return Fail(line, error);
  HWND control = Control(line, 1);
  if (control == nullptr) return false;
  if (GetControl(control).kind != ControlKind::ScrollBar) return Fail(line, "not a scroll bar");
  InputControlScroll(control, code, position);
  return true;
}

bool Display::DoDump(const ScriptLine& line, Answer*) {
  if (line.words.size() != 1) return Fail(line, "too many words");
  HWND dialog = TargetDialog(line);
  if (dialog == nullptr) return false;
  // Writes one line for each control, in the order GetControls gives them. Fields that belong to
  // one kind are added only for that kind, so a reader of the report cannot count on a fixed
  // number of words.
  for (const ControlInfo& c : GetControls(dialog)) {
    std::string out =
        "control " + std::to_string(c.id) + " " + KindName(c.kind) + " " + Quote(c.text);
    if (IsCheckable(c.kind) && c.checked) out += " checked";
    if (c.kind == ControlKind::ScrollBar)
      out += " pos=" + std::to_string(c.position) + " range=" + std::to_string(c.rangeMin) + ".." +
             std::to_string(c.rangeMax);
    if (c.kind == ControlKind::ComboBox) {
      out += " items=";
      // The comma goes before every item but the first; an empty list leaves 'items=' bare.
      for (size_t i = 0; i < c.items.size(); ++i) out += (i ? "," : "") + Quote(c.items[i]);
      out += " sel=" + std::to_string(c.selection);
    }
    if (c.focused) out += " focus";
    if (c.kind == ControlKind::Edit && c.modified) out += " modified";
    Emit(out);
  }
  return true;
}

// Answers -----------------------------------------------------------------------------------------

bool Display::DoAnswer(const ScriptLine& line, Answer* answer) {
  if (line.words.size() != 2) return Fail(line, "answer needs a button");
  // Looks through the names of all buttons, since this method does not know which box is open.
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
  if (line.words.size() != 2) return Fail(line, "open needs a path or cancel");
  answer->given = true;
  // The quotes make the difference: open cancel closes the dialog, while a quoted cancel is taken
  // as a path.
  answer->ok = line.quoted[1] || line.words[1] != "cancel";
  answer->path = line.words[1];
  return true;
}

bool Display::DoPrintDlg(const ScriptLine& line, Answer* answer) {
  // A wrong word leaves the answer unset, and PrintDialog reads on.
  if (line.words.size() != 2 || (line.words[1] != "ok" && line.words[1] != "cancel"))
    return Fail(line, "printdlg needs ok or cancel");
  answer->given = true;
  answer->ok = line.words[1] == "ok";
  return true;
}

// Reports -----------------------------------------------------------------------------------------

bool Display::RowRange(const ScriptLine& line, int rows, int* from, int* to) {
  *from = 0;
  *to = rows - 1;
  // Both words are optional and count rows from 0. With 25 rows, no words give 0 to 24 and 'screen
  // 3' gives 3 to 24.
  if (line.words.size() > 3) return Fail(line, "too many words");
  if (line.words.size() >= 2 && (!ParseInt(line.words[1], from) || *from < 0))
    return Fail(line, "bad row " + line.words[1]);
  // Without TO the rows run to the last one.
  if (line.words.size() == 3 && (!ParseInt(line.words[2], to) || *to < *from))
    return Fail(line, "bad row " + line.words[2]);
  // A TO beyond the grid is cut, not refused: 'screen 3 99' with 25 rows ends at 24. A FROM beyond
  // it leaves from greater than to, so the caller's loop prints nothing and the line succeeds; so
  // it does with no rows at all.
  if (*to > rows - 1) *to = rows - 1;
  return true;
}

namespace {
const CellSurface* MainSurface(HWND main) {
  // Gives null for a missing surface as well as for one of another type, and the callers report
  // both alike.
  return dynamic_cast<const CellSurface*>(GetSurface(main));
}
}  // namespace

bool Display::DoScreen(const ScriptLine& line, Answer*) {
  HWND main = Main(line);
  if (main == nullptr) return false;
  const CellSurface* surface = MainSurface(main);
  if (surface == nullptr) return Fail(line, "the main window has no surface");
  int from = 0, to = 0;
  if (!RowRange(line, surface->Rows(), &from, &to)) return false;
  for (int r = from; r <= to; ++r) {
    std::string out = TwoDigits(r) + "|";
    for (int c = 0; c < surface->Columns(); ++c) {
      const Cell cell = surface->At(c, r);
      // Cluster subtracts kFirstCluster to get its index, so it may be asked only for values from
      // there on; a plain cell passes null. The reference stays good because nothing is drawn
      // between these two calls.
      out += EscapeCell(
          cell, cell.character >= kFirstCluster ? &surface->Cluster(cell.character) : nullptr);
    }
    Emit(out + "|");
  }
  return true;
}

bool Display::DoColors(const ScriptLine& line, Answer*) {
  HWND main = Main(line);
  if (main == nullptr) return false;
  const CellSurface* surface = MainSurface(main);
  if (surface == nullptr) return Fail(line, "the main window has no surface");
  int from = 0, to = 0;
  if (!RowRange(line, surface->Rows(), &from, &to)) return false;
  for (int r = from; r <= to; ++r) {
    std::string out = TwoDigits(r);
    int start = 0;
    // Groups neighbouring cells of equal colours into runs. The loop goes one step past the last
    // column to close the final run: with 80 columns and a change at 10, c = 10 writes 0-9 and c =
    // 80 writes 10-79.
    for (int c = 1; c <= surface->Columns(); ++c) {
      // At returns a temporary, which the reference keeps alive until the end of this pass.
      const Cell& first = surface->At(start, r);
      // The column test comes first, so At is not called with c beyond the row.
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
  if (line.words.size() != 1) return Fail(line, "too many words");
  HWND main = Main(line);
  if (main == nullptr) return false;
  Emit("title " + Quote(GetWindowInfo(main).text));
  return true;
}

bool Display::DoState(const ScriptLine& line, Answer*) {
  if (line.words.size() < 2) return Fail(line, "state needs field names");
  // Fields are reported as they are read, so an unknown name stops the line after the fields
  // before it have already been written.
  for (size_t i = 1; i < line.words.size(); ++i) {
    std::string value;
    // With no reporter set, every field counts as unknown.
    if (reporter_ == nullptr || !reporter_(line.words[i], &value))
      return Fail(line, "no state field " + line.words[i]);
    Emit(line.words[i] + "=" + value);
  }
  return true;
}

bool Display::DoClipboard(const ScriptLine& line, Answer*) {
  if (line.words.size() != 1) return Fail(line, "too many words");
  // Nothing set yet is reported as none; an empty text gives a size of 0 instead.
  if (!clipboard_) {
    Emit("clipboard none");
    return true;
  }
  const std::string& bytes = *clipboard_;
  // The size counts all bytes, but the text stops at the first zero: 'abc' with its terminating
  // zero is reported as 4 and abc. Without a zero, find gives npos and the whole text is shown.
  Emit("clipboard " + std::to_string(bytes.size()) + " " +
       Quote(bytes.substr(0, bytes.find('\0'))));
  return true;
}

bool Display::DoPrintout(const ScriptLine& line, Answer*) {
  if (line.words.size() != 1) return Fail(line, "too many words");
  for (const std::string& out : printer_->Report()) Emit(out);
  return true;
}

bool Display::DoProfile(const ScriptLine& line, Answer*) {
  if (line.words.size() != 1) return Fail(line, "too many words");
  // Where the program keeps it: its own path cut at the first '.', with ".ini".
  const std::string module = ModulePath();
  // With no '.' in the path, find gives npos, substr keeps it whole, and the ending is simply
  // added.
  const std::string path = module.substr(0, module.find('.')) + ".ini";
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened is a result, not a script error.
  if (!in) {
    Emit("profile " + path + " missing");
    return true;
  }
  Emit("profile " + path);
  std::ostringstream all;
  // An empty file leaves nothing to copy; the text is then empty and only the heading is written.
  all << in.rdbuf();
  const std::string text = all.str();
  size_t start = 0;
  // A line end at the very end of the file adds no further row, since start then equals the size.
  // An empty line inside the file still gives a row with just the bar.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // The last line may lack its line end and then runs to the end of the text.
    if (end == std::string::npos) end = text.size();
    std::string out = "| ";
    for (size_t i = start; i < end; ++i) out += EscapeByte(static_cast<uint8_t>(text[i]));
    Emit(out);
    start = end + 1;
  }
  return true;
}

bool Display::DoCursor(const ScriptLine& line, Answer*) {
  if (line.words.size() != 1) return Fail(line, "too many words");
  Emit(IsWaitCursor(CurrentCursor()) ? "cursor wait" : "cursor arrow");
  return true;
}

bool Display::DoWindow(const ScriptLine& line, Answer*) {
  if (line.words.size() != 1) return Fail(line, "too many words");
  HWND main = Main(line);
  if (main == nullptr) return false;
  const WindowInfo w = GetWindowInfo(main);
  // Width and height are differences of the outer rectangle's edges: left 10 and right 650 give
  // w=640. The client size is reported on its own.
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
  if (line.words.size() != 1) return Fail(line, "too many words");
  HWND main = Main(line);
  if (main == nullptr) return false;
  // Fixes the order of the two lines, vertical first, and their names, which match the script's
  // scroll commands.
  const std::pair<const char*, int> bars[] = {{"vscroll", SB_VERT}, {"hscroll", SB_HORZ}};
  for (const auto& [name, bar] : bars) {
    const ScrollInfo s = GetScrollInfo(main, bar);
    Emit(std::string(name) + " range=" + std::to_string(s.minimum) + ".." +
         std::to_string(s.maximum) + " pos=" + std::to_string(s.position));
  }
  return true;
}

// Failure injection -------------------------------------------------------------------------------

bool Display::DoFail(const ScriptLine& line, Answer*) {
  const auto& w = line.words;
  if (w.size() < 2) return Fail(line, "fail needs what to fail");
  // Used when the allocation failures come without a count; newframe must give its own.
  int n = 1;
  const std::string& what = w[1];
  if (what == "globalalloc" || what == "localalloc") {
    // ParseInt is reached only with a third word, so 'fail localalloc' skips it and keeps 1. A
    // count of 0 or less is refused.
    if (w.size() > 3 || (w.size() == 3 && (!ParseInt(w[2], &n) || n < 1)))
      return Fail(line, "bad count");
    ArmFailure(what == "globalalloc" ? Failure::GlobalAlloc : Failure::LocalAlloc, n);
  } else if (what == "openclipboard" || what == "createdialog") {
    if (w.size() != 2) return Fail(line, "too many words");
    ArmFailure(what == "openclipboard" ? Failure::OpenClipboard : Failure::CreateDialog, 1);
  } else if (what == "startdoc") {
    if (w.size() != 2) return Fail(line, "too many words");
    // Set on the recorder in use now; ResetRecords puts another in its place.
    printer_->failStartDoc = true;
  } else if (what == "newframe") {
    if (w.size() != 3 || !ParseInt(w[2], &n) || n < 1) return Fail(line, "newframe needs K");
    printer_->failNewFrame = n;
  } else {
    return Fail(line, "cannot fail " + what);
  }
  return true;
}

// Sets how many of the following commands PollInput may take. A second hold replaces the count
// instead of adding to it.
bool Display::DoHold(const ScriptLine& line, Answer*) {
  int n = 0;
  if (line.words.size() != 2 || !ParseInt(line.words[1], &n) || n < 0)
    return Fail(line, "hold needs N");
  heldLines_ = n;
  return true;
}

// Gives the program one held line per call. Carry lowers the count, not this method, so a blank or
// unknown line returns true and leaves the count as it was.
bool Display::PollInput() {
  if (heldLines_ <= 0) return false;
  std::optional<ScriptLine> line = NextLine();
  if (!line) {
    // The script has ended, so the hold is given up and later calls return false straight away.
    heldLines_ = 0;
    return false;
  }
  // The result is dropped: a refused line has been reported and still counts as input taken.
  Carry(*line, Place::Program, nullptr);
  return true;
}

bool Display::DoPrintCancel(const ScriptLine& line, Answer*) {
  int page = 0;
  // Pages count from 1, so 0 is refused.
  if (line.words.size() != 2 || !ParseInt(line.words[1], &page) || page < 1)
    return Fail(line, "printcancel needs a page");
  printer_->cancelPage = page;
  return true;
}

}  // namespace platform::headless
