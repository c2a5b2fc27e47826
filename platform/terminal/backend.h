// The terminal backend: the whole terminal is the main window (the menu bar on the top row, the
// client area, the scroll bars in the last column and row), dialogs and the native pieces are
// boxes of cells over it. Each time the program waits for input, the screen is composed from
// the core's queries and only what changed is written.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/cells/cells.h"
#include "platform/core/backend.h"
#include "platform/terminal/keys.h"
#include "platform/terminal/layout.h"
#include "platform/terminal/screen.h"
#include "platform/terminal/terminfo.h"
#include "platform/terminal/throttle.h"
#include "platform/terminal/tty.h"

namespace platform::terminal {

// Colours of the backend's own parts.
inline constexpr COLORREF kBlack = 0x000000, kWhite = 0xFFFFFF, kFace = 0xC0C0C0, kGray = 0x808080,
                          kSelection = 0x800000, kField = 0xFFFFFF;

// A cell surface that tells its window's scrolls to the screen, and remembers text drawn on it
// (a control the program writes on shows its cells instead of the control; erasing a control's
// background is not writing on it).
class TermSurface : public headless::CellSurface {
 public:
  using ScrollSink = std::function<void(int rows, const RECT& area)>;
  explicit TermSurface(ScrollSink sink) : sink_(std::move(sink)) {}
  void Fill(const RECT& rect, COLORREF color, const Region& clip) override;
  void Text(int x, int y, const uint8_t* bytes, int count, FontKind font, COLORREF text,
            COLORREF bk, bool opaque, const Region& clip) override;
  void Frame(const RECT& rect, COLORREF pen, COLORREF fill, const Region& clip) override;
  void Scroll(int dx, int dy, const RECT& area) override;
  bool Drawn() const { return drawn_; }

 private:
  ScrollSink sink_;
  bool drawn_ = false;
};

// The core's KeyModifier bits of a key.
inline UINT Modifiers(const KeyEvent& key) {
  return (key.shift ? kKeyShift : 0) | (key.control ? kKeyControl : 0) | (key.alt ? kKeyAlt : 0);
}

// The cells of a control's rectangle (pixels from its dialog's origin), from that origin.
CellRect CellsOfControl(const RECT& rect);

// The line around a box (a popup, a dialog, a control, a native piece) on its own edge cells;
// nothing for a box too small to have an inside.
void DrawBox(Grid* grid, const CellRect& r, COLORREF fg, COLORREF bg, bool unicode);

class TerminalBackend : public Backend {
 public:
  TerminalBackend(Tty* tty, const Terminfo* info, bool unicode);
  ~TerminalBackend() override;

  bool WaitForInput() override;
  Surface* CreateSurface(HWND window) override;
  TEXTMETRIC FontMetrics(FontKind font) override;
  void Notify(HWND window, Change change) override;
  int MessageBox(HWND owner, const MessageBoxRequest& box) override;
  bool OpenFileDialog(HWND owner, const OpenFileRequest& request, OpenFileAnswer* answer) override;
  PrinterDevice* PrintDialog(bool setup) override;
  PrinterDevice* OpenPrinter(const std::string& device) override;
  void SetClipboardText(const uint8_t* bytes, size_t size) override;
  void Help(HWND window, const std::string& path, UINT command) override;
  std::string ModulePath() override;
  int SystemMetric(int index) override;
  void DialogOpened(HWND dialog, const std::string& name) override;
  void DialogClosed(HWND dialog, const std::string& name, int result) override;
  void TimersChanged() override;
  void GiveBack() override;

  // A native piece drawn over everything, with its own input, until handle answers true.
  // Answers false when the terminal went away meanwhile.
  using Painter = std::function<void(Grid& grid, int* cursorRow, int* cursorColumn)>;
  using Handler = std::function<bool(const InputEvent& event)>;
  bool RunPiece(const Painter& paint, const Handler& handle);

  // Brings the screen up to date and handles the next input event that is there, without
  // waiting (while the printer spools a page, and between the steps of background work such
  // as the line count): true when one was handled.
  bool Poll();
  bool PollInput() override { return Poll(); }
  bool Unicode() const { return unicode_; }
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  // The events of the last double-click test: true when this press makes a double-click.
  bool DoubleClick(const MouseEvent& press);

 private:
  // Reads input until at least one event is handled (or the terminal goes); answers false on
  // hang-up.
  bool Pump(const Handler& handle);
  // Takes in what a wait woke for: input fed to the parser, a new size, a terminal given back
  // (drawn anew). False when the terminal went away.
  bool TakeWake(Wake wake);
  // The program's timers: the wait for input ends when the next one is due, and each that is
  // due elapses (InputTimer) before input is read again.
  int MillisToNextTimer() const;  // -1 when no timer is set
  bool ElapseDueTimers();         // true when one elapsed
  void Refresh();                 // compose and write
  void Compose(Grid* grid, int* cursorRow, int* cursorColumn);
  void FitMainWindow();
  void ApplyTitle();

  // The main window.
  void DrawMenuBar(Grid* grid, HWND main);
  std::vector<BarTitle> BarTitles(const std::vector<PopupInfo>& popups) const;
  void DrawPopup(Grid* grid, HWND main);
  void DrawClient(Grid* grid, HWND main);
  // What the terminal shows for a cell of the surface: its character with its marks.
  TermCell CellContent(const headless::CellSurface& surface, const headless::Cell& cell) const;
  void DrawBars(Grid* grid, HWND main);
  bool HandleEvent(const InputEvent& event);
  bool MenuKey(const KeyEvent& key);
  bool MenuMouse(const MouseEvent& mouse);
  void OpenMenu(int index);
  void CloseMenu();
  bool ChooseMenuItem(int item);
  int PopupOfMnemonic(char letter) const;
  bool MainMouse(const MouseEvent& mouse);
  bool BarMouse(const MouseEvent& mouse, int bar);
  void ShowMarkedLines(HWND main);
  CellRect PopupRect(HWND main) const;

  // Template dialogs (dialogs.cpp).
  void DrawDialogs(Grid* grid, int* cursorRow, int* cursorColumn);
  void DrawDialog(Grid* grid, HWND dialog, int* cursorRow, int* cursorColumn);
  void DrawDropDown(Grid* grid);
  bool DialogKey(HWND dialog, const KeyEvent& key);
  bool DialogMouse(HWND dialog, const MouseEvent& mouse);
  HWND TopDialog() const;
  DialogFit FitOf(HWND dialog) const;  // the dialog fitted to the terminal now
  CellRect DialogBox(HWND dialog) const;
  CellRect ControlCells(HWND dialog, const ControlInfo& control) const;

  Tty* tty_;
  const Terminfo* info_;
  bool unicode_;
  Screen screen_;
  InputParser parser_;
  Grid grid_;
  int columns_ = 80, rows_ = 24;
  std::string title_;
  bool titleWritten_ = false;
  bool hungUp_ = false;
  std::vector<Painter> pieces_;  // native pieces now open, innermost last
  struct DueTimer {
    HWND window;
    UINT id;
    UINT elapse;
    std::chrono::steady_clock::time_point due;
  };
  std::vector<DueTimer> timers_;
  std::string modulePath_;
  // The print destination chosen last: a spooler's printer, or else a PDF file.
  std::string printer_, pdfPath_;

  // Menus: the open popup and its highlighted item, or -1; the submenu of the popup shown in
  // its place (its item in the popup), or -1.
  int menu_ = -1, menuItem_ = -1, subMenu_ = -1;
  // The items the open popup shows: its own, or its open submenu's.
  const std::vector<MenuItemInfo>& ShownItems(const std::vector<PopupInfo>& popups) const;
  void OpenSubMenu(int item);
  // A drop-down list now open, its highlighted item.
  HWND dropDown_ = nullptr;
  int dropItem_ = 0;
  // Mouse: the main window's button held in the client area; a scroll bar's thumb dragged.
  bool clientDrag_ = false;
  int barDrag_ = -1;
  HWND controlDrag_ = nullptr;
  int lastPressColumn_ = -1, lastPressRow_ = -1;
  // Since when the parser has held bytes that may begin a sequence, as Poll saw it.
  std::optional<std::chrono::steady_clock::time_point> pendingSince_;
  std::chrono::steady_clock::time_point lastPress_{};
  RenderThrottle throttle_;  // the screen's writes while busy
};

}  // namespace platform::terminal
