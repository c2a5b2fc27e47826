// What a backend supplies to the core (a surface per window, input, the native pieces) and
// what the core offers a backend: input entry points that turn user actions into the messages
// a real window would get, and read-only queries of windows, menus, scroll bars and dialog
// controls for drawing them (Qt) or reporting them (the automation runner).
//
// Only platform/ includes this header; the viewer itself sees platform/api.h alone.
#pragma once

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/api.h"

namespace platform {

// Fonts a drawing context can hold. Default is the backend's proportional default font.
enum class FontKind { Default, OemFixed, Printer };

// A clip region: the union of its rectangles, in client pixels.
using Region = std::vector<RECT>;

// The drawable surface of one window's client area (or of one dialog control). Its pixels
// persist between paints.
class Surface {
 public:
  virtual ~Surface() = default;
  virtual void Resize(int width, int height) = 0;
  // Fill rect (clipped) with a solid colour.
  virtual void Fill(const RECT& rect, COLORREF color, const Region& clip) = 0;
  // Draw bytes in the font from (x, y); opaque fills each character cell with bk first.
  virtual void Text(int x, int y, const uint8_t* bytes, int count, FontKind font, COLORREF text,
                    COLORREF bk, bool opaque, const Region& clip) = 0;
  // Draw characters (TextOutW, the core's layout) from (x, y): chars[i] takes cells[i] cells of
  // the font's grid, one of 0 being drawn onto the cell before it (cells[0] is never 0).
  // Elements below 0x80 and kByteAsCharacter + 0x80..0xFF show those bytes' OEM glyphs. A
  // backend without a drawing of its own shows each cell's byte, or '?' for a character.
  virtual void Characters(int x, int y, const char32_t* chars, const uint8_t* cells, int count,
                          FontKind font, COLORREF text, COLORREF bk, bool opaque,
                          const Region& clip);
  // Rectangle with a one-pixel outline in pen and filled with fill.
  virtual void Frame(const RECT& rect, COLORREF pen, COLORREF fill, const Region& clip) = 0;
  // Move the pixels of area by (dx, dy); what is uncovered keeps stale pixels until painted.
  virtual void Scroll(int dx, int dy, const RECT& area) = 0;
};

// A printer job sink: the core lays out pages, the backend records or prints them.
class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;
  virtual int VertRes() = 0;
  virtual int HorzRes() = 0;
  virtual TEXTMETRIC Metrics() = 0;
  // A job refused (the device cannot take it) or cancelled by the user (who chose no file
  // to print to) does not start.
  enum class JobStart { started, refused, cancelled };
  virtual JobStart StartDoc(const std::string& name) = 0;
  virtual void TextOut(int x, int y, const uint8_t* bytes, int count) = 0;
  // Characters as TextOutW takes them, in one row. Without a drawing of its own a device
  // gets them as bytes: UTF-8 for characters, the bytes themselves for the rest.
  virtual void TextOutW(int x, int y, const char32_t* chars, int count);
  // The driver is about to spool page pageNumber (from 1): the core calls the job's abort
  // procedure right after this.
  virtual void Spooling(int pageNumber) { (void)pageNumber; }
  virtual bool EndPage(int pageNumber) = 0;  // false: the page failed
  virtual void EndDoc() = 0;
  virtual void AbortDoc() = 0;
};

enum class Change {
  Created,     // a window or control now exists
  Destroyed,   // about to be freed
  Shown,       // visibility, placement or window state changed
  Text,        // caption or control text
  Enabled,     // enabled state
  ScrollBars,  // a range or position of the window's bars (or a scroll-bar control) changed
  Control,     // check state, items, selection, focus or modified flag of a control
  Surface,     // pixels of the surface changed (repaint the native widget)
  Cursor,      // the current cursor changed
  Menu,        // items were added to or removed from the window's menu
};

enum class WindowState { Normal, Minimized, Maximized };

// The buttons a message box can have, with the label a desktop shows and the name the
// automation mode answers by.
struct MessageButton {
  int id;             // IDOK, IDCANCEL, ...
  const char* name;   // "ok", "cancel", ...
  const char* label;  // "OK", "&Retry", ...
};
inline constexpr MessageButton kMessageButtons[] = {
    {IDOK, "ok", "OK"},           {IDCANCEL, "cancel", "Cancel"},  {IDRETRY, "retry", "&Retry"},
    {IDABORT, "abort", "&Abort"}, {IDIGNORE, "ignore", "&Ignore"}, {IDYES, "yes", "&Yes"},
    {IDNO, "no", "&No"},
};

enum class MessageIcon { None, Stop, Question, Exclamation, Information };

// A message box as the core decided it from the program's MB_ style.
struct MessageBoxRequest {
  std::string caption;
  std::string text;
  MessageIcon icon = MessageIcon::None;
  std::vector<MessageButton> buttons;  // in order; the first is the default
  int escape = IDCANCEL;               // what Esc (or closing the box) answers, 0: nothing
};

// The Open dialog as the program's OPENFILENAME asks for it.
struct OpenFileRequest {
  std::string title;       // the record's title, or "Open"
  std::string file;        // the record's file text (the last choice, or a pattern)
  std::string initialDir;  // the record's initial directory, may be empty
  struct Filter {
    std::string name;
    std::vector<std::string> patterns;  // "*.txt", "*.*", ...
  };
  std::vector<Filter> filters;
  int filter = -1;  // the filter to start with (from 0), -1: none
};
struct OpenFileAnswer {
  std::string path;
  int filter = -1;  // the filter the user left chosen (from 0), -1: unknown
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Blocks until input may have arrived (the core then looks at its queue again). Answers
  // false when no more input will ever come (the backend is shutting down).
  virtual bool WaitForInput() = 0;
  // Hands the core input that has arrived, without waiting; true when it delivered any (the
  // core looks at its queue again). Called whenever GetMessage or PeekMessage finds nothing
  // ready, before a PostIdleMessage message is handed out.
  virtual bool PollInput() { return false; }
  // A worker thread posted a message: the wait for input should end soon. Called on the
  // worker's thread; touches nothing but what the backend keeps for this.
  virtual void WorkerPosted() {}
  // Whether the core waits for what background work posts before it asks for input (the
  // automation mode's script goes on only once the program is idle); otherwise the input
  // wait goes on meanwhile, and WorkerPosted ends it.
  virtual bool InputWaitsForWork() { return false; }
  virtual Surface* CreateSurface(HWND window) = 0;  // owned by the core, deleted on destroy
  virtual TEXTMETRIC FontMetrics(FontKind font) = 0;
  virtual void Notify(HWND window, Change change) = 0;
  // Native pieces; each blocks until the user answers. The core has decided what they show
  // and fills the program's records from the answers; a backend only presents and asks.
  //
  // A message box shows box as it is and answers the id of the button pressed (one of
  // box.buttons), or 0 when it was closed without one (the core then takes box.escape).
  virtual int MessageBox(HWND owner, const MessageBoxRequest& box) = 0;
  // The Open dialog: answers false when cancelled, else true with the chosen path in
  // answer->path and, when the user picked a filter, its index (from 0) in answer->filter.
  // The core refuses a path that does not fit the program's record.
  virtual bool OpenFileDialog(HWND owner, const OpenFileRequest& request,
                              OpenFileAnswer* answer) = 0;
  // Answers a new printer device chosen by the user, or null when cancelled; setup is true
  // for the printer set-up form.
  virtual PrinterDevice* PrintDialog(bool setup) = 0;
  // The printer named device (CreateDC), or null when there is none.
  virtual PrinterDevice* OpenPrinter(const std::string& device) = 0;
  virtual void SetClipboardText(const uint8_t* bytes, size_t size) = 0;  // size includes NUL
  // The OEM fixed font's size in steps from its normal one (the zoom): true when its metrics
  // changed. A backend of fixed cells keeps them.
  virtual bool SetFontStep(int step) {
    (void)step;
    return false;
  }
  virtual void SetSelectionText(const uint8_t* bytes, size_t size) {  // size includes NUL
    (void)bytes;
    (void)size;
  }
  virtual void Help(HWND window, const std::string& path, UINT command) = 0;
  virtual std::string ModulePath() = 0;
  // Screen metrics (SM_ values).
  virtual int SystemMetric(int index) = 0;
  // Called when a modal or modeless dialog has been initialised (WM_INITDIALOG done) and
  // when it closes.
  virtual void DialogOpened(HWND dialog, const std::string& name) = 0;
  virtual void DialogClosed(HWND dialog, const std::string& name, int result) = 0;
  // A timer was set, changed or killed: a backend that keeps time re-arms its clocks from
  // GetTimers() and calls InputTimer when one elapses.
  virtual void TimersChanged() {}
  // Milliseconds since a fixed moment: the system's steady clock, unless the backend keeps
  // time of its own (the automation mode, where time is the script's).
  virtual uint32_t Milliseconds();
  // A fault is about to end the program: give back what the backend took over (the terminal's
  // modes and screen), so that the report that follows is seen.
  virtual void GiveBack() {}
};

// Mnemonics: in a text, a single '&' marks the character after it, "&&" shows one '&' (and a
// '&' at the very end shows as itself). MnemonicOf answers the marked character in upper
// case, or 0; ShownText the text as shown, with at (when given) the index of the marked
// character in it, or npos.
char MnemonicOf(const std::string& text);
std::string ShownText(const std::string& text, size_t* at = nullptr);

// A message box's keys, as every box takes them: the focus moves among the buttons by Tab,
// Shift+Tab and the arrows; Enter and Space press the focused one, a button's mnemonic (Alt
// with it, or alone) presses that one, Esc answers the box's escape when it has one. Answers
// the id of the button pressed, 0 for Esc, or -1 when the box stays (*focus may have moved).
int MessageBoxKey(const MessageBoxRequest& box, int* focus, WPARAM virtualKey, int character,
                  UINT modifiers);

// Installs the backend and the program's resources before the program starts.
void Install(Backend* backend, const ResourceSet* resources);
Backend* CurrentBackend();
const ResourceSet* Resources();
// The one lookup of the installed resources by name (null when there is none).
const DialogTemplate* FindDialogTemplate(const std::string& name);
const IconResource* FindIcon(const std::string& name);
// The program's name from its resources (captions of what the platform shows on its own).
std::string ProgramName();
// The profile the program named at start-up (empty when it named none).
std::string ProgramProfile();

// The program's entry, as the windowing system calls it: instance, previous instance (always
// null here), the command-line text and the initial show state; answers the exit code.
using ProgramMain = int (*)(HINSTANCE instance, HINSTANCE previous, const char* commandLine,
                            int showCommand);
// Runs the program on the installed backend; answers its exit code.
int RunProgram(ProgramMain entry, const std::string& commandLine, int showCommand);

// An exception reached the edge of a procedure the core called (where names it): the state it
// left half-changed cannot be trusted, so the program does not go on. The backend gives back
// what it took over, the fault is written to standard error and the process ends with
// kFaultExitCode; no profile is written from that state.
inline constexpr int kFaultExitCode = 70;
[[noreturn]] void ReportFault(const std::string& where, const std::string& what);

// Failure injection of the core's services: the next count calls of that kind fail.
enum class Failure { GlobalAlloc, LocalAlloc, OpenClipboard, CreateDialog };
void ArmFailure(Failure what, int count);
// From now on every read of a viewed file fails with error (EIO: a bad disk; EAGAIN: a file
// that would make the read wait) once it reaches offset (the bytes before it are read); a
// negative offset ends that.
void FailReadsFrom(int64_t offset, int error = EIO);

// ---------------------------------------------------------------------------------------------
// Input entry points: each delivers what a real window would get, to the window that would
// get it (focus, capture, enabled state and modal dialogs respected). They post or send
// messages; the program's own loop then handles them.
// What a real screen and wheel give, and what every window and view figure holds: client
// sizes of 0 to kMaxClientSize pixels each (also once rounded up to whole rows), and turns of
// the wheel of at most kMaxWheelNotches notches either way. Input beyond them is not delivered.
inline constexpr int kMaxClientSize = 16384;
inline constexpr int kMaxWheelNotches = 100;
enum class MouseAction { Down, Up, DoubleClick, Move };
enum class MouseButton { None, Left, Right };
// Keys held with a key: Alt makes it WM_SYSKEYDOWN and WM_SYSCHAR; the dialog manager reads
// Shift (Shift+Tab goes back).
enum KeyModifier : UINT { kKeyShift = 1, kKeyControl = 2, kKeyAlt = 4 };
// character < 0: the key makes none; modifiers: KeyModifier bits.
void InputKey(WPARAM virtualKey, int character, UINT modifiers = 0);
void InputChar(int character);
// shift: Shift was held (MK_SHIFT in the message).
void InputMouse(HWND window, MouseAction action, MouseButton button, int x, int y,
                bool shift = false);
void InputScroll(HWND window, int bar, WPARAM code, int position);
// sideways: a horizontal wheel (or the wheel with Shift held) scrolls columns.
// control: the wheel with Ctrl held (WM_MOUSEWHEEL with MK_CONTROL, the window zooms).
void InputWheel(HWND window, int notches, bool sideways = false,
                bool control = false);  // positive toward the end: line downs
void InputResize(HWND window, int clientWidth, int clientHeight);
void InputWindowState(HWND window, WindowState state);
void InputActivate(HWND window, bool active);
void InputClose(HWND window);
// Timers: one elapsed (it becomes due; its WM_TIMER comes when the window has nothing else),
// or every timer set now elapsed once (the automation mode's tick).
void InputTimer(HWND window, UINT id);
void InputTimers();
// Files dropped on window: delivered as WM_DROPFILES when the window accepts dropped files and
// input. Answers whether it took them.
bool InputDropFiles(HWND window, const std::vector<std::string>& paths);
// Menus: opening a popup sends WM_INITMENUPOPUP; choosing a command first opens its popup,
// then posts WM_COMMAND when the item is enabled. Answers false when the item is grayed.
void InputMenuOpen(HWND window, int popupIndex);
bool InputMenuCommand(HWND window, UINT id);
// Dialog controls.
void InputClick(HWND control);
void InputSetText(HWND control, const std::string& text);
void InputType(const std::string& text);  // into the focused edit field
void InputFocus(HWND control);
void InputSelect(HWND control, int index);
void InputControlScroll(HWND control, WPARAM code, int position);

// ---------------------------------------------------------------------------------------------
// Queries.
HWND MainWindow();            // the first top-level window that is not a dialog, or null
HWND ActiveModal();           // the innermost modal dialog now running, or null
std::vector<HWND> Dialogs();  // every dialog window now existing, modal or modeless
bool IsIdle();  // no queued message, no window with a pending paint, no timer due, no post
// Background work has begun and not ended (BeginBackgroundWork): the program waits for what
// it posts. AwaitWorkerPost waits for the next post, at most about a tenth of a second.
bool BackgroundWorkPending();
void AwaitWorkerPost();
bool ProgramEnded();
int ExitCode();

struct WindowInfo {
  RECT outer;  // screen pixels
  int clientWidth = 0, clientHeight = 0;
  bool shown = false, enabled = true, isDialog = false;
  WindowState state = WindowState::Normal;
  std::string text;       // caption
  std::string className;  // dialog name for dialogs
  DWORD style = 0;
  HWND parent = nullptr;
};
WindowInfo GetWindowInfo(HWND window);

struct ScrollInfo {
  int minimum = 0, maximum = 0, position = 0;
  int trackPosition = 0;  // of the last thumb action
};
ScrollInfo GetScrollInfo(HWND window, int bar);

struct MenuItemInfo {
  UINT id = 0;
  std::string text;
  bool separator = false, grayed = false, checked = false;
  bool popup = false;  // a submenu: its items below
  std::vector<MenuItemInfo> items;
};
struct PopupInfo {
  std::string text;
  std::vector<MenuItemInfo> items;
};
std::vector<PopupInfo> GetMenuInfo(HWND window);

enum class ControlKind {
  Static,
  StaticCenter,
  StaticRight,
  GroupBox,
  BlackFrame,
  Icon,
  PushButton,
  DefPushButton,
  RadioButton,
  AutoRadioButton,
  CheckBox,
  AutoCheckBox,
  Edit,
  ComboBox,
  ScrollBar
};
struct ControlInfo {
  HWND window = nullptr;
  int id = -1;
  ControlKind kind = ControlKind::Static;
  std::string text;
  RECT rect;  // pixels, relative to the dialog's client area
  bool checked = false, focused = false, modified = false, enabled = true;
  int rangeMin = 0, rangeMax = 0, position = 0;  // scroll bars
  std::vector<std::string> items;                // combo boxes
  int selection = -1;
  int textLimit = 0;
  bool utf8Text = false;  // an edit field's text is UTF-8 (EM_SETUTF8)
};
std::vector<ControlInfo> GetControls(HWND dialog);
ControlInfo GetControl(HWND control);
struct TimerInfo {
  HWND window = nullptr;
  UINT id = 0;
  UINT elapse = 0;  // milliseconds
};
std::vector<TimerInfo> GetTimers();
bool AcceptsDroppedFiles(HWND window);
HCURSOR CurrentCursor();
bool IsWaitCursor(HCURSOR cursor);
Surface* GetSurface(HWND window);

}  // namespace platform
