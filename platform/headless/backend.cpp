// The in-memory display as a backend: cell surfaces, fixed metrics, and the native pieces
// (message boxes, the Open and print dialogs, the clipboard, help) answered by script lines.
#include <unistd.h>

#include <cstring>

#include "platform/cells/cells.h"
#include "platform/headless/display.h"

namespace platform::headless {
namespace {

// Writes each request for a native piece as one line through Emit and takes the answer from the
// script. MessageBox, OpenFileDialog and PrintDialog share one loop: NextLine gives a line, Carry
// acts on it, and the loop goes on until a line holds an answer or the lines run out. In the
// latter case NoLineFor is called and a default stands in, so the caller still gets a result.
// Fonts and system metrics are constants, which keeps layouts the same from one machine to the
// next.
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

std::string OwnExecutable() {
  std::string path(4096, '\0');
  // readlink writes no terminator and returns the length, so the string is cut to n afterwards. A
  // failure or an empty result gives a bare name instead of a path.
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) return "quilvane";
  path.resize(static_cast<size_t>(n));
  return path;
}

}  // namespace

Display::Display() : printer_(std::make_shared<PrintRecorder>()) {}
Display::~Display() = default;

// Unsets the clipboard and selection and starts a new print recorder. The sink and the module path
// are kept.
void Display::ResetRecords() {
  ticksLeft_ = 0;
  printer_ = std::make_shared<PrintRecorder>();
  clipboard_.reset();
  selection_.reset();
  defaultedBoxes_ = 0;
  clock_ = 0;
  linePace_ = 1000;
}

void Display::Emit(const std::string& line) {
  // Without a sink the line is dropped.
  if (sink_) sink_(line + "\n");
}

Surface* Display::CreateSurface(HWND window) {
  (void)window;
  // The caller takes ownership; CreateWindow puts the surface in the window record.
  return new CellSurface();
}

// Height is ascent plus descent: 10 + 2 = 12 for the fixed font and 13 + 3 = 16 for the default
// one. Fields not named here are zero.
TEXTMETRIC Display::FontMetrics(FontKind font) {
  switch (font) {
    case FontKind::OemFixed:
      return TEXTMETRIC{
          .tmHeight = 12, .tmAscent = 10, .tmDescent = 2, .tmAveCharWidth = 8, .tmMaxCharWidth = 8};
    case FontKind::Default:
      return TEXTMETRIC{.tmHeight = 16,
                        .tmAscent = 13,
                        .tmDescent = 3,
                        .tmAveCharWidth = 7,
                        .tmMaxCharWidth = 14};
    case FontKind::Printer:
      return PrinterFontMetrics();
  }
  return TEXTMETRIC{};
}

void Display::Notify(HWND window, Change change) {
  // Reports read the core's state when asked; nothing to mirror.
  (void)window;
  (void)change;
}

int Display::MessageBox(HWND owner, const MessageBoxRequest& box) {
  (void)owner;
  std::string buttons;  // the set by its buttons' names: "okcancel", "yesnocancel" ...
  for (const MessageButton& button : box.buttons) buttons += button.name;
  Emit(std::string("messagebox caption=") + Quote(box.caption) + " icon=" + IconName(box.icon) +
       " buttons=" + buttons + " text=" + Quote(box.text));
  for (;;) {
    std::optional<ScriptLine> line = NextLine();
    if (!line) break;
    Answer answer;
    // A line may do something without answering the box; the next line is then read.
    if (!Carry(*line, Place::MessageBox, &answer) || !answer.given) continue;
    for (const MessageButton& button : box.buttons)
      if (button.id == answer.button) {
        // An answer from the script ends the run of defaults, so the count starts again.
        defaultedBoxes_ = 0;
        return button.id;
      }
    ScriptError(line->number, "the message box has no such button");
  }
  NoLineFor("message box");
  // No line will come: the first button, unless the same question keeps coming back (a Retry
  // that fails again), which then takes the box's last button.
  if (++defaultedBoxes_ > 20) {
    Emit("script error 0: message box answered " + std::to_string(defaultedBoxes_) +
         " times by default");
    defaultedBoxes_ = 0;
    return box.buttons.back().id;
  }
  // The box must have at least one button, since front and back need an element.
  return box.buttons.front().id;
}

// False means cancelled or no line left, and answer->path is then untouched.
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

PrinterDevice* Display::PrintDialog(bool setup) {
  Emit(setup ? "printdialog setup" : "printdialog");
  for (;;) {
    std::optional<ScriptLine> line = NextLine();
    if (!line) break;
    Answer answer;
    if (!Carry(*line, Place::PrintDialog, &answer) || !answer.given) continue;
    // The caller owns the printer. Null stands for a cancelled dialog, as it does when the script
    // has run out.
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

void Display::SetClipboardText(const uint8_t* bytes, size_t size) {
  // Null bytes leave an empty text, which differs from the unset state after ResetRecords. The
  // size is given, so zero bytes inside the text are kept.
  clipboard_ =
      bytes != nullptr ? std::string(reinterpret_cast<const char*>(bytes), size) : std::string();
}

void Display::SetSelectionText(const uint8_t* bytes, size_t size) {
  selection_ =
      bytes != nullptr ? std::string(reinterpret_cast<const char*>(bytes), size) : std::string();
}

void Display::Help(HWND window, const std::string& path, UINT command) {
  (void)window;
  Emit("help " + Quote(path) + " " +
       (command == HELP_INDEX ? std::string("index") : std::to_string(command)));
}

std::string Display::ModulePath() {
  // Looked up once, and only if no path has been set by then.
  if (modulePath_.empty()) modulePath_ = OwnExecutable();
  return modulePath_;
}

// An index not listed answers 0, so a decoration measured by it takes no room.
int FixedSystemMetric(int index) {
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

int Display::SystemMetric(int index) {
  return FixedSystemMetric(index);
}

void Display::DialogOpened(HWND dialog, const std::string& name) {
  // The position is read from the core at this moment, so the line shows where the dialog stands
  // when it is reported.
  const WindowInfo info = GetWindowInfo(dialog);
  Emit("dialog " + name + " at " + std::to_string(info.outer.left) + "," +
       std::to_string(info.outer.top));
}

void Display::DialogClosed(HWND dialog, const std::string& name, int result) {
  (void)dialog;
  Emit("dialog " + name + " closed " + std::to_string(result));
}

}  // namespace platform::headless
