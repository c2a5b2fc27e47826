/*
 * Stands in for the native side of the platform layer while the core is under test. Constructing a
 * CoreFixture installs its backend and the resource tables, and destroying it takes both out
 * again. Drawing ends up in a CellSurface, which a test reads back by cell or by row, while
 * printing, message boxes and dialogs leave text entries in event lists. Tests script the other
 * direction beforehand: queued steps supply input, boxAnswers the message box results, and flags
 * make printing fail or be cancelled.
 */
#include "tests/platform/core_support.h"

#include <algorithm>

#include "platform/headless/headless.h"

namespace core_test {

namespace {

constexpr int kCellW = 8, kCellH = 12;

// The clip is a list of rectangles with right and bottom exclusive, so an empty clip holds no
// pixel and lets nothing be drawn.
bool InClip(const platform::Region& clip, int x, int y) {
  for (const RECT& r : clip) {
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  }
  return false;
}

bool Covers(const RECT& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

const MenuItemTemplate kFileItems[] = {
    {kCmdOpen, "&Open", 0}, {0, nullptr, MF_SEPARATOR}, {kCmdGrayed, "&Grayed", MF_GRAYED}};
const MenuItemTemplate kOtherItems[] = {{kCmdOther, "O&ther", MF_CHECKED}};
// The last number of each entry is the length of its item array and is kept by hand; the separator
// counts as an item, hence 3.
const PopupTemplate kPopups[] = {{"&File", kFileItems, 3}, {"&More", kOtherItems, 1}};
const MenuTemplate kMenus[] = {{"TESTMENU", kPopups, 2}};

// Order matters: WS_GROUP opens a group that lasts until the next control with that style.
// kIdRadioB lacks it and so shares a group with kIdRadioA, while kIdRadioC starts its own.
const ControlTemplate kControls[] = {
    {ControlClass::Static, SS_LEFT, -1, "Find:", 4, 4, 30, 8},
    {ControlClass::Edit, ES_LEFT | WS_BORDER | WS_TABSTOP, kIdEdit, "", 40, 4, 80, 12},
    {ControlClass::Button, BS_AUTOCHECKBOX | WS_TABSTOP, kIdCheck, "Ignore case", 4, 20, 60, 10},
    {ControlClass::Button, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, kIdRadioA, "Forward", 4, 32,
     60, 10},
    {ControlClass::Button, BS_AUTORADIOBUTTON, kIdRadioB, "Backward", 4, 44, 60, 10},
    {ControlClass::Button, BS_AUTORADIOBUTTON | WS_GROUP, kIdRadioC, "Other group", 4, 56, 60, 10},
    {ControlClass::Button, BS_RADIOBUTTON | WS_GROUP, kIdPlainRadio, "Plain", 4, 68, 60, 10},
    {ControlClass::ComboBox, CBS_DROPDOWNLIST | WS_TABSTOP | WS_GROUP, kIdCombo, "", 70, 20, 60,
     40},
    {ControlClass::ScrollBar, SBS_HORZ, kIdBar, "", 70, 40, 60, 8},
    {ControlClass::Button, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK, "Search", 140, 4, 40,
     14},
    {ControlClass::Button, BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, "Cancel", 140, 22, 40, 14},
};
// KEYSDLG: the same kinds with mnemonics, for the dialog manager's keys.
const ControlTemplate kKeyControls[] = {
    {ControlClass::Static, SS_LEFT, -1, "&Find:", 4, 4, 30, 8},
    {ControlClass::Edit, ES_LEFT | WS_BORDER | WS_TABSTOP, kIdEdit, "", 40, 4, 80, 12},
    {ControlClass::Button, BS_AUTOCHECKBOX | WS_TABSTOP, kIdCheck, "&Ignore case", 4, 20, 60, 10},
    {ControlClass::Button, BS_GROUPBOX | WS_GROUP, -1, "&Direction", 2, 30, 70, 30},
    {ControlClass::Button, BS_AUTORADIOBUTTON | WS_TABSTOP, kIdRadioA, "U&p", 4, 38, 60, 10},
    {ControlClass::Button, BS_AUTORADIOBUTTON, kIdRadioB, "&Down", 4, 48, 60, 10},
    {ControlClass::Button, BS_RADIOBUTTON | WS_GROUP | WS_TABSTOP, kIdPlainRadio, "Fish && Chips",
     4, 62, 60, 10},
    {ControlClass::Static, SS_LEFT | WS_GROUP, -1, "&Level", 70, 30, 30, 8},
    {ControlClass::ScrollBar, SBS_HORZ | WS_TABSTOP, kIdBar, "", 70, 40, 60, 8},
    {ControlClass::Button, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK, "&Search", 140, 4, 40,
     14},
    {ControlClass::Button, BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, "Cancel", 140, 22, 40, 14},
};
const DialogTemplate kDialogs[] = {
    {"TESTDLG", WS_POPUP | WS_CAPTION | DS_MODALFRAME, 10, 10, 190, 90, "Test", nullptr, 0,
     kControls, static_cast<int>(std::size(kControls))},
    {"KEYSDLG", WS_POPUP | WS_CAPTION | DS_MODALFRAME, 10, 10, 190, 90, "Keys", nullptr, 0,
     kKeyControls, static_cast<int>(std::size(kKeyControls))}};
// The 1 and 2 are the lengths of kMenus and kDialogs; a table added there stays out of reach until
// its count is raised.
const ResourceSet kResources{kMenus, 1, kDialogs, 2, nullptr, 0, "Quilvane"};

std::string Escaped(const uint8_t* bytes, int count) {
  return std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
}

}  // namespace

const ResourceSet* TestResources() {
  return &kResources;
}

// Rounds up so that a partly visible cell still exists: 604 x 375 pixels give 76 columns and 32
// rows. The overlap with the old grid keeps its contents, and new cells start as white blanks.
void CellSurface::Resize(int width, int height) {
  const int c = (width + kCellW - 1) / kCellW, r = (height + kCellH - 1) / kCellH;
  std::vector<Cell> next(static_cast<size_t>(c * r));
  for (int y = 0; y < std::min(r, rows); ++y) {
    for (int x = 0; x < std::min(c, columns); ++x) {
      next[static_cast<size_t>(y * c + x)] = At(x, y);
    }
  }
  // At() computes its index from columns, so the old width has to stay in place until the copy
  // above is finished.
  columns = c;
  rows = r;
  cells = std::move(next);
}

// Blanks the glyph as well as setting both colors, so filling erases text. A rect from x 1 to 9
// takes column 1, whose left pixel is 8, but not column 0.
void CellSurface::Fill(const RECT& rect, COLORREF color, const platform::Region& clip) {
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns; ++x) {
      const int px = x * kCellW, py = y * kCellH;
      if (Covers(rect, px, py) && InClip(clip, px, py)) At(x, y) = Cell{' ', color, color};
    }
  }
}

// Puts one byte in each cell whatever the font. Cells outside the grid or clip are skipped without
// shifting the rest: at x = -16 the first two bytes are lost and the third lands in column 0.
void CellSurface::Text(int x, int y, const uint8_t* bytes, int count, platform::FontKind,
                       COLORREF text, COLORREF bk, bool opaque, const platform::Region& clip) {
  const int c0 = x / kCellW, r = y / kCellH;
  if (r < 0 || r >= rows) return;
  for (int i = 0; i < count; ++i) {
    const int c = c0 + i;
    if (c < 0 || c >= columns || !InClip(clip, c * kCellW, r * kCellH)) continue;
    Cell& cell = At(c, r);
    cell.glyph = bytes[i];
    cell.text = text;
    // Transparent text keeps the background that an earlier fill left in the cell.
    if (opaque) cell.back = bk;
  }
}

void CellSurface::Frame(const RECT& rect, COLORREF pen, COLORREF fill,
                        const platform::Region& clip) {
  (void)pen;
  // The border gets no cells of its own: the whole rect, edges included, takes the fill color.
  Fill(rect, fill, clip);
}

void CellSurface::Scroll(int dx, int dy, const RECT& area) {
  // Reading from a copy keeps overlapping moves right, since a cell may be overwritten before it
  // serves as a source.
  const std::vector<Cell> before = cells;
  // Moves by whole cells: dy = -12 gives -1, so row 0 takes row 1, while a shift of under one cell
  // moves nothing.
  const int ddx = dx / kCellW, ddy = dy / kCellH;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns; ++x) {
      const int sx = x - ddx, sy = y - ddy;
      if (!Covers(area, x * kCellW, y * kCellH)) continue;
      // A cell whose source lies off the grid or outside the area keeps its old contents, so the
      // uncovered strip stays stale until it is painted.
      if (sx < 0 || sy < 0 || sx >= columns || sy >= rows) continue;
      if (!Covers(area, sx * kCellW, sy * kCellH)) continue;
      At(x, y) = before[static_cast<size_t>(sy * columns + sx)];
    }
  }
}

// Returns the full width, trailing blanks included. The row must be within 0 to rows - 1, as it is
// not checked.
std::string CellSurface::Row(int row) const {
  std::string out;
  for (int x = 0; x < columns; ++x)
    out.push_back(static_cast<char>(cells[row * columns + x].glyph));
  return out;
}

// With the resolution of 792 by 612, this height and width make a page of 66 lines and 76 whole
// columns.
TEXTMETRIC LogPrinter::Metrics() {
  TEXTMETRIC tm;
  tm.tmHeight = 12;
  tm.tmAveCharWidth = 8;
  return tm;
}

LogPrinter::JobStart LogPrinter::StartDoc(const std::string& name) {
  log_->events.push_back("start " + name);
  return log_->startAnswer;
}

void LogPrinter::TextOut(int, int y, const uint8_t* bytes, int count) {
  log_->events.push_back("text " + std::to_string(y) + " " + Escaped(bytes, count));
}

void LogPrinter::Spooling(int page) {
  log_->events.push_back("spool " + std::to_string(page));
}

// Logs the page before answering, so a failing page shows up in the events too. The default
// failPage of 0 lets pages numbered from 1 succeed.
bool LogPrinter::EndPage(int page) {
  log_->events.push_back("page " + std::to_string(page));
  return page != log_->failPage;
}

void LogPrinter::EndDoc() {
  log_->events.push_back("end");
}

void LogPrinter::AbortDoc() {
  log_->events.push_back("abort");
}

bool CoreBackend::WaitForInput() {
  ++waits;
  if (steps.empty()) return false;
  auto step = std::move(steps.front());
  // The step leaves the queue before it runs, so a wait nested inside it, as from a modal dialog,
  // takes the next step instead of repeating this one.
  steps.pop_front();
  step();
  return true;
}

platform::Surface* CoreBackend::CreateSurface(HWND) {
  return new CellSurface;
}

// Fonts other than Default measure exactly one cell, 8 x 12, which keeps text positions computed
// from these metrics aligned with the grid.
TEXTMETRIC CoreBackend::FontMetrics(platform::FontKind font) {
  TEXTMETRIC tm;
  tm.tmHeight = font == platform::FontKind::Default ? 16 : 12;
  tm.tmAveCharWidth = font == platform::FontKind::Default ? 7 : 8;
  return tm;
}

// Button names are joined without separators, and the owner's enabled state is recorded at the
// moment of the call. Answers are used up from the front; once none are left, the result is IDOK
// whatever buttons the box has.
int CoreBackend::MessageBox(HWND owner, const platform::MessageBoxRequest& box) {
  std::string buttons;
  for (const platform::MessageButton& button : box.buttons) buttons += button.name;
  events.push_back("box " + box.caption + ": " + box.text + " " + buttons + " icon " +
                   std::to_string(static_cast<int>(box.icon)) +
                   (IsWindowEnabled(owner) ? " owner enabled" : " owner disabled"));
  if (boxAnswers.empty()) return IDOK;
  const int answer = boxAnswers.front();
  boxAnswers.erase(boxAnswers.begin());
  return answer;
}

platform::PrinterDevice* CoreBackend::PrintDialog(bool setup) {
  events.push_back(setup ? "printdialog setup" : "printdialog");
  // Every device writes to the one printer log, so the events of successive jobs follow each other
  // in the same list.
  return printDialogCancels ? nullptr : new LogPrinter(&printer);
}

platform::PrinterDevice* CoreBackend::OpenPrinter(const std::string& device) {
  events.push_back("openprinter " + device);
  return new LogPrinter(&printer);
}

void CoreBackend::SetClipboardText(const uint8_t* bytes, size_t size) {
  clipboard.assign(bytes, bytes + size);
}

// The automation display's own metrics, so that the core's geometry is tested as it runs there.
int CoreBackend::SystemMetric(int index) {
  return platform::headless::FixedSystemMetric(index);
}

void CoreBackend::DialogOpened(HWND, const std::string& name) {
  events.push_back("open " + name);
}

void CoreBackend::DialogClosed(HWND, const std::string& name, int result) {
  events.push_back("closed " + name + " " + std::to_string(result));
}

CoreFixture::CoreFixture() {
  platform::Install(&backend, TestResources());
}

// This body runs before the backend member is destroyed, so the core never holds a pointer to a
// dead backend.
CoreFixture::~CoreFixture() {
  platform::Install(nullptr, nullptr);
}

// Null when the window has no surface, because the cast passes a null pointer through.
CellSurface* CoreFixture::SurfaceOf(HWND window) {
  return dynamic_cast<CellSurface*>(platform::GetSurface(window));
}

void CoreFixture::Pump() {
  MSG msg;
  // The bound ends the loop even if handling messages keeps producing new ones, so a test fails
  // rather than hangs.
  for (int guard = 0; guard < 10000 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++guard) {
    if (msg.message == WM_QUIT) {
      // PM_REMOVE has already taken the quit message, so it is posted again with its code for
      // whichever loop is meant to end on it.
      PostQuitMessage(msg.wParam);
      return;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

}  // namespace core_test
