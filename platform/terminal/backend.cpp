// The terminal backend's main window, menus, scroll bars and waiting for input.
#include "platform/terminal/backend.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/cells/cells.h"
#include "platform/terminal/glyphs.h"
#include "platform/terminal/printer.h"

namespace platform::terminal {
namespace {

// Shows the program's main window, menus, scroll bars and dialogs on a character terminal. The
// core counts in pixels and the grid in cells, with the menu bar on row 0 and the client area from
// row 1. WaitForInput and RunPiece fit the window, compose the whole grid from the core's state
// and let Pump turn terminal bytes into events until one is taken or the screen must be drawn
// again; Poll does a round without waiting. HandleEvent offers an event to drop-down list, menu,
// dialog and main window in that order. An index of -1 in menu_, menuItem_, subMenu_ or barDrag_
// means none.
constexpr int kCellWidth = headless::kCellWidth, kCellHeight = headless::kCellHeight;
constexpr auto kDoubleClick = std::chrono::milliseconds(500);
// How long an Esc waits for the rest of a sequence before it is the Esc key: ESCDELAY in
// milliseconds, as every terminal program takes it, else long enough for a slow link.
constexpr int kDefaultEscapeWaitMs = 300;

// The variable is read once, at the first call, and the result kept. Unset, empty, negative or not
// wholly a number ("50ms") gives 300; a value above 10000 is held at 10000.
int EscapeWaitMs() {
  static const int wait = [] {
    const char* value = std::getenv("ESCDELAY");
    if (value == nullptr || *value == '\0') return kDefaultEscapeWaitMs;
    char* end = nullptr;
    const long ms = std::strtol(value, &end, 10);
    if (*end != '\0' || ms < 0) return kDefaultEscapeWaitMs;
    return static_cast<int>(std::min(ms, 10000L));
  }();
  return wait;
}

// Division rounded up: the first cell that starts at or after pixel v. With size 8, 8 gives 1, 9
// gives 2 and -9 gives -1. Used on an extent it gives a cell count in which a partly covered last
// cell counts whole.
int FirstCellFrom(int v, int size) {
  return v <= 0 ? -((-v) / size) : (v + size - 1) / size;
}

// Draws a menu or control text: '&x' shows x underlined; a tab starts the accelerator column.
int MnemonicText(Grid* grid, int column, int row, const std::string& text, COLORREF fg, COLORREF bg,
                 int limit, bool showMnemonic = true) {
  size_t mnemonic = 0;
  const std::string shown = ShownText(text, &mnemonic);
  int c = column;
  for (size_t i = 0; i < shown.size() && c - column < limit; ++i) {
    const uint8_t attr = i == mnemonic && showMnemonic ? kUnderline : 0;
    const auto ch = static_cast<unsigned char>(shown[i]);
    // A tab takes one blank cell here and counts as one character in TextWidth, so a popup's width
    // agrees with what is drawn in it.
    grid->Put(c++, row, ch == '\t' ? U' ' : ch, fg, bg, attr);
  }
  // The column after the last character put, where DrawMenuBar places the title's closing blank.
  return c;
}

int TextWidth(const std::string& text) {
  return static_cast<int>(ShownText(text).size());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Surfaces.

void TermSurface::Fill(const RECT& rect, COLORREF color, const Region& clip) {
  CellSurface::Fill(rect, color, clip);
}

void TermSurface::Text(int x, int y, const uint8_t* bytes, int count, FontKind font, COLORREF text,
                       COLORREF bk, bool opaque, const Region& clip) {
  drawn_ = true;
  CellSurface::Text(x, y, bytes, count, font, text, bk, opaque, clip);
}

void TermSurface::Frame(const RECT& rect, COLORREF pen, COLORREF fill, const Region& clip) {
  CellSurface::Frame(rect, pen, fill, clip);
}

void TermSurface::Scroll(int dx, int dy, const RECT& area) {
  CellSurface::Scroll(dx, dy, area);
  // A terminal moves whole rows, so a sideways move or one by part of a cell is not passed on; the
  // surface's own cells have moved already either way.
  if (dx == 0 && dy % kCellHeight == 0 && sink_) sink_(dy / kCellHeight, area);
}

// ---------------------------------------------------------------------------------------------

TerminalBackend::TerminalBackend(Tty* tty, const Terminfo* info, bool unicode)
    : tty_(tty),
      info_(info),
      unicode_(unicode),
      screen_(info, ChooseColorMode(*info, std::getenv("COLORTERM"))),
      parser_(info->keys, unicode) {
  if (tty_) tty_->Size(&columns_, &rows_);
}

TerminalBackend::~TerminalBackend() = default;

Surface* TerminalBackend::CreateSurface(HWND window) {
  return new TermSurface([this, window](int rows, const RECT& area) {
    HWND main = MainWindow();
    // A piece lies over the window, and moving the terminal's lines beneath it would move the
    // piece too.
    if (window != main || !pieces_.empty()) return;
    const WindowInfo info = GetWindowInfo(main);
    // A terminal's scroll region spans whole lines, so an area that leaves out part of the
    // client's width is not passed on.
    if (area.left > 0 || area.right < info.clientWidth) return;
    const int top = std::max(0, FirstCellFrom(area.top, kCellHeight));
    const int bottom = std::min(FirstCellFrom(area.bottom, kCellHeight),
                                FirstCellFrom(info.clientHeight, kCellHeight));
    // The 1 skips the menu bar: a client area of 20 rows, 0 to 20 with the end excluded, becomes 1
    // to 21.
    screen_.Scroll(1 + top, 1 + bottom, rows);
  });
}

TEXTMETRIC TerminalBackend::FontMetrics(FontKind font) {
  if (font == FontKind::Printer) return PagePrinterMetrics();
  // Every font shows one character in one cell.
  return TEXTMETRIC{.tmHeight = kCellHeight,
                    .tmAscent = 10,
                    .tmDescent = 2,
                    .tmAveCharWidth = kCellWidth,
                    .tmMaxCharWidth = kCellWidth};
}

// dropDown_ and controlDrag_ steer input to the parent of the window they hold, so a window being
// destroyed is cleared from both before the next event asks for its parent.
void TerminalBackend::Notify(HWND window, Change change) {
  // The screen is composed from the core's state each time the program waits.
  if (change == Change::Destroyed && window == dropDown_) dropDown_ = nullptr;
  if (change == Change::Destroyed && window == controlDrag_) controlDrag_ = nullptr;
}

std::string TerminalBackend::ModulePath() {
  if (!modulePath_.empty()) return modulePath_;
  char path[4096] = {};
  // readlink writes no terminating null, hence the string built from the count it returns. The
  // result is kept, so the link is read once; on failure a bare name serves.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  modulePath_ = n > 0 ? std::string(path, static_cast<size_t>(n)) : "quilvane";
  return modulePath_;
}

int TerminalBackend::SystemMetric(int index) {
  switch (index) {
    case SM_CXSCREEN:
      return columns_ * kCellWidth;
    case SM_CYSCREEN:
      return rows_ * kCellHeight;
    // Bars and menu take one cell each, the same cells that FitMainWindow subtracts from the
    // terminal's size.
    case SM_CXVSCROLL:
      return kCellWidth;
    case SM_CYHSCROLL:
    case SM_CYMENU:
      return kCellHeight;
    default:
      return 0;  // no caption, no frames: the box around a dialog lies outside it
  }
}

// HandleEvent gives keys to an open menu ahead of a dialog, so the menu has to close for the new
// dialog to receive them.
void TerminalBackend::DialogOpened(HWND, const std::string&) {
  CloseMenu();
}

void TerminalBackend::DialogClosed(HWND dialog, const std::string&, int) {
  // A list that belongs to another dialog stays open.
  if (dropDown_ != nullptr && GetParent(dropDown_) == dialog) dropDown_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The screen.

void TerminalBackend::FitMainWindow() {
  HWND main = MainWindow();
  if (main == nullptr) return;
  const WindowInfo info = GetWindowInfo(main);
  if (!info.shown) return;
  // The menu's row comes off in every case, the bars' cells where the style has them: a terminal
  // of 80 by 24 with both bars leaves a client area of 79 by 22 cells.
  const int width = (columns_ - ((info.style & WS_VSCROLL) ? 1 : 0)) * kCellWidth;
  const int height = (rows_ - 1 - ((info.style & WS_HSCROLL) ? 1 : 0)) * kCellHeight;
  // This runs before each wait, so the window is told of a size only when something differs from
  // what the terminal gives it.
  if (info.state != WindowState::Normal || info.clientWidth != width ||
      info.clientHeight != height || info.outer.left != 0 || info.outer.top != 0) {
    if (info.outer.left != 0 || info.outer.top != 0)
      MoveWindow(main, 0, 0, info.outer.right - info.outer.left, info.outer.bottom - info.outer.top,
                 FALSE);
    // A terminal of one row with a horizontal bar would come out at -1 rows; the window gets 0.
    InputResize(main, std::max(0, width), std::max(0, height));
  }
}

void TerminalBackend::ApplyTitle() {
  HWND main = MainWindow();
  if (main == nullptr) return;
  const std::string title = GetWindowInfo(main).text;
  // titleWritten_ tells a title not sent yet from an empty one, and TakeWake clears it to have the
  // same title sent again.
  if (titleWritten_ && title == title_) return;
  title_ = title;
  titleWritten_ = true;
  // The title escape, where the terminal has a title: the text as UTF-8, without controls.
  if (info_->name.rfind("linux", 0) == 0 || info_->name == "dumb") return;
  std::string out = "\x1b]2;";
  for (const char c : title) {
    const auto b = static_cast<unsigned char>(c);
    // A control byte inside the text could end the escape sequence early and leave the rest to be
    // read as input to the screen.
    if (b < 0x20 || b == 0x7F) continue;
    // Bytes from 0x80 go out as the Unicode form of their glyph whatever unicode_ says, since this
    // sequence carries UTF-8.
    AppendUtf8(&out, b < 0x80 ? b : Glyph(b, true));
  }
  out += "\x07";
  tty_->Write(out);
}

// Later layers cover earlier ones: main window, dialogs, open popup, drop-down list, then the
// pieces in the order they were started. A cursor position of -1 means that no layer has asked for
// a cursor.
void TerminalBackend::Compose(Grid* grid, int* cursorRow, int* cursorColumn) {
  grid->Resize(columns_, rows_);
  *cursorRow = *cursorColumn = -1;
  HWND main = MainWindow();
  if (main != nullptr && GetWindowInfo(main).shown) {
    DrawMenuBar(grid, main);
    DrawClient(grid, main);
    DrawBars(grid, main);
  }
  DrawDialogs(grid, cursorRow, cursorColumn);
  if (main != nullptr && menu_ >= 0) DrawPopup(grid, main);
  DrawDropDown(grid);
  // A piece takes the cursor away from what lies beneath it, so with several pieces the last one
  // decides.
  for (const Painter& piece : pieces_) {
    *cursorRow = *cursorColumn = -1;
    piece(*grid, cursorRow, cursorColumn);
  }
}

void TerminalBackend::Refresh() {
  if (tty_ == nullptr) return;
  ApplyTitle();
  int row = -1, column = -1;
  Compose(&grid_, &row, &column);
  tty_->Write(screen_.Render(grid_, row, column));
  // The time of this drawing is what Poll's next question to throttle_ is measured from.
  throttle_.Drawn(std::chrono::steady_clock::now());
}

void TerminalBackend::DrawMenuBar(Grid* grid, HWND main) {
  grid->Fill(0, 0, columns_, 1, kBlack, kFace);
  const std::vector<PopupInfo> popups = GetMenuInfo(main);
  const bool enabled = GetWindowInfo(main).enabled;
  // A bar narrower than its titles shortens them, then shows those around the open one.
  const std::vector<BarTitle> titles = BarTitles(popups);
  for (size_t i = 0; i < titles.size(); ++i) {
    // A negative column marks a title that found no room in the bar.
    if (titles[i].column < 0) continue;
    const bool open = static_cast<int>(i) == menu_;
    const COLORREF fg = open ? kWhite : enabled ? kBlack : kGray;
    const COLORREF bg = open ? kSelection : kFace;
    int column = titles[i].column;
    grid->Put(column, 0, U' ', fg, bg);
    column = MnemonicText(grid, column + 1, 0, titles[i].text, fg, bg, columns_);
    grid->Put(column, 0, U' ', fg, bg);
  }
}

std::vector<BarTitle> TerminalBackend::BarTitles(const std::vector<PopupInfo>& popups) const {
  std::vector<std::string> texts;
  for (const PopupInfo& p : popups) texts.push_back(p.text);
  return LayOutMenuBar(texts, columns_, menu_);
}

CellRect TerminalBackend::PopupRect(HWND main) const {
  const std::vector<PopupInfo> popups = GetMenuInfo(main);
  CellRect r;
  if (menu_ < 0 || static_cast<size_t>(menu_) >= popups.size()) return r;
  // The open title may itself have no place in a very narrow bar; its popup then starts at column
  // 0.
  const int column = std::max(0, BarTitles(popups)[static_cast<size_t>(menu_)].column);
  int width = 0;
  const std::vector<MenuItemInfo>& items = ShownItems(popups);
  for (const MenuItemInfo& item : items)
    width = std::max(width, TextWidth(item.text) + (item.popup ? 2 : 0));
  // With "Open" and a submenu item "Recent" the widest is 6 + 2 = 8, so the box is 14 wide: text
  // from offset 4, the submenu arrow at 11, the right frame at 13.
  r.width = width + 6;  // frame, check column, blanks
  r.height = static_cast<int>(items.size()) + 2;
  // A popup that would run off the right edge moves left: at column 75 of 80 with width 14 it
  // starts at 66. One wider than the terminal starts at 0.
  r.column = std::max(0, std::min(column, columns_ - r.width));
  r.row = 1;
  return r;
}

void DrawBox(Grid* grid, const CellRect& r, COLORREF fg, COLORREF bg, bool unicode) {
  // Below two cells either way there is no room for two opposite sides, and nothing is drawn.
  if (r.width < 2 || r.height < 2) return;
  const char32_t h = Draw(U'─', unicode), v = Draw(U'│', unicode);
  for (int c = r.column + 1; c < r.column + r.width - 1; ++c) {
    grid->Put(c, r.row, h, fg, bg);
    grid->Put(c, r.row + r.height - 1, h, fg, bg);
  }
  for (int row = r.row + 1; row < r.row + r.height - 1; ++row) {
    grid->Put(r.column, row, v, fg, bg);
    grid->Put(r.column + r.width - 1, row, v, fg, bg);
  }
  grid->Put(r.column, r.row, Draw(U'┌', unicode), fg, bg);
  grid->Put(r.column + r.width - 1, r.row, Draw(U'┐', unicode), fg, bg);
  grid->Put(r.column, r.row + r.height - 1, Draw(U'└', unicode), fg, bg);
  grid->Put(r.column + r.width - 1, r.row + r.height - 1, Draw(U'┘', unicode), fg, bg);
}

void TerminalBackend::DrawPopup(Grid* grid, HWND main) {
  const std::vector<PopupInfo> popups = GetMenuInfo(main);
  // The menu may have fewer popups than when it was opened. A menu_ of -1 turns into a huge
  // unsigned value and is caught here too.
  if (static_cast<size_t>(menu_) >= popups.size()) return;
  const CellRect r = PopupRect(main);
  grid->Fill(r.column, r.row, r.width, r.height, kBlack, kFace);
  DrawBox(grid, r, kBlack, kFace, unicode_);
  const std::vector<MenuItemInfo>& items = ShownItems(popups);
  for (size_t i = 0; i < items.size(); ++i) {
    // Item i sits i + 1 rows below the box's top; MenuMouse reverses this to find the item under
    // the pointer, so the two must change together.
    const int row = r.row + 1 + static_cast<int>(i);
    const MenuItemInfo& item = items[i];
    if (item.separator) {
      for (int c = r.column + 1; c < r.column + r.width - 1; ++c)
        grid->Put(c, row, Draw(U'─', unicode_), kBlack, kFace);
      grid->Put(r.column, row, Draw(U'├', unicode_), kBlack, kFace);
      grid->Put(r.column + r.width - 1, row, Draw(U'┤', unicode_), kBlack, kFace);
      continue;
    }
    const bool selected = static_cast<int>(i) == menuItem_;
    // A grayed item keeps its gray under the highlight, so that it still reads as grayed.
    const COLORREF fg = item.grayed ? kGray : selected ? kWhite : kBlack;
    const COLORREF bg = selected ? kSelection : kFace;
    grid->Fill(r.column + 1, row, r.width - 2, 1, fg, bg);
    if (item.checked) grid->Put(r.column + 2, row, Draw(U'√', unicode_), fg, bg);
    // The limit stops long text before the right frame: in a box 14 wide, 9 cells from offset 4
    // end at offset 12. A grayed item shows no underlined letter.
    MnemonicText(grid, r.column + 4, row, item.text, fg, bg, r.width - 5, !item.grayed);
    if (item.popup) grid->Put(r.column + r.width - 3, row, Draw(U'►', unicode_), fg, bg);
  }
}

TermCell TerminalBackend::CellContent(const headless::CellSurface& surface,
                                      const headless::Cell& cell) const {
  TermCell out{U' ', cell.text, cell.back, 0, {}};
  char32_t ch = cell.character;
  // Such a cell holds a byte's glyph and no character, so none of the character rules below apply
  // to it.
  if (ch == headless::kNoCharacter) {
    out.ch = Glyph(cell.glyph, unicode_);
    return out;
  }
  if (ch >= headless::kFirstCluster) {
    // From kFirstCluster up the value names a sequence kept by the surface: the first element is
    // the base character, the others are its marks. The base then passes through the same tests as
    // a lone character.
    const std::u32string& cluster = surface.Cluster(ch);
    ch = cluster.empty() ? U' ' : cluster.front();
    // Outside UTF-8 the terminal cannot put marks on a character: the base alone shows.
    if (unicode_ && cluster.size() > 1) out.marks = cluster.substr(1);
  }
  // A control byte with marks is its OEM glyph, as it is alone.
  if (ch >= kByteAsCharacter && ch <= kByteAsCharacter + 0xFF)
    out.ch = Glyph(static_cast<uint8_t>(ch - kByteAsCharacter), unicode_);
  else if (ch < 0x20 || ch == 0x7F)
    out.ch = Glyph(static_cast<uint8_t>(ch), unicode_);
  else if (ch >= 0x80 && ch < 0xA0)
    out.ch = unicode_ ? U'\uFFFD' : U'?';  // a C1 control would be obeyed, not shown
  else
    out.ch = unicode_ ? ch : AsciiStandIn(ch);
  return out;
}

void TerminalBackend::DrawClient(Grid* grid, HWND main) {
  // A window without a surface, or with one of another kind, gives null here and its client area
  // stays as it was filled.
  const auto* surface = dynamic_cast<const headless::CellSurface*>(GetSurface(main));
  if (surface == nullptr) return;
  const WindowInfo info = GetWindowInfo(main);
  // The least of three widths, since surface, window and terminal may differ for a moment after a
  // resize.
  const int columns =
      std::min({surface->Columns(), FirstCellFrom(info.clientWidth, kCellWidth), columns_});
  const int rows = std::min(surface->Rows(), FirstCellFrom(info.clientHeight, kCellHeight));
  for (int r = 0; r < rows && r + 1 < rows_; ++r) {
    for (int c = 0; c < columns; ++c) {
      const headless::Cell cell = surface->At(c, r);
      // A right half is put with its character; alone, or outside UTF-8, it is a blank.
      if (cell.character == headless::kWideRight) {
        if (c == 0 || !unicode_) grid->Put(c, r + 1, U' ', cell.text, cell.back);
        continue;
      }
      TermCell content = CellContent(*surface, cell);
      // The surface marks a wide character by its right neighbour, which has to be looked up
      // before the cell is put.
      const bool wide =
          c + 1 < surface->Columns() && surface->At(c + 1, r).character == headless::kWideRight;
      // A wide character whose right half the display cut off would take the next cell (the
      // scroll bar's) in the terminal.
      const bool cut = !wide && unicode_ && GetCharCells(content.ch) == 2;
      if (!wide && !cut) {
        grid->Put(c, r + 1, std::move(content));
      } else if (unicode_ && !cut && c + 1 < columns) {
        // Both halves must lie inside columns: with 79 columns a wide character at 78 has no room
        // for its right half and becomes the '?' below.
        grid->PutWide(c, r + 1, std::move(content));
      } else {
        // A stand-in in one cell where the terminal cannot show the character's two.
        grid->Put(c, r + 1, U'?', cell.text, cell.back);
      }
    }
  }
}

namespace {
// The thumb's cell in a track of length cells, or -1 when the bar has no range.
int ThumbCell(const ScrollInfo& s, int length) {
  // The first and last cells stand for the ends of the range: over 0 to 100 in a track of 21
  // cells, position 50 falls on cell 10 and 100 on cell 20. A position outside the range is moved
  // to the nearer end.
  if (s.maximum <= s.minimum || length <= 0) return -1;
  // In 64 bits, because the distance between two int limits and its product with the track's
  // length may not fit in an int.
  const int64_t span = int64_t{s.maximum} - s.minimum;
  const int64_t at = std::clamp<int64_t>(int64_t{s.position} - s.minimum, 0, span);
  return static_cast<int>(at * (length - 1) / span);
}
// The position a thumb dragged to cell t of the track stands for.
int PositionAt(const ScrollInfo& s, int t, int length) {
  if (length <= 1) return s.minimum;
  const int64_t span = int64_t{s.maximum} - s.minimum;
  // The way back from ThumbCell, but both round down, so a round trip may shift the position: over
  // 0 to 100 in 4 cells, 50 falls on cell 1, and cell 1 gives 33. A pointer dragged past the track
  // gives the nearer end.
  return static_cast<int>(s.minimum + span * std::clamp(t, 0, length - 1) / (length - 1));
}
}  // namespace

void TerminalBackend::DrawBars(Grid* grid, HWND main) {
  const WindowInfo info = GetWindowInfo(main);
  const bool v = (info.style & WS_VSCROLL) != 0, h = (info.style & WS_HSCROLL) != 0;
  const COLORREF fg = kBlack, bg = kFace;
  const char32_t track = Draw(U'░', unicode_), thumb = Draw(U'█', unicode_);
  if (v) {
    const int column = columns_ - 1, top = 1, bottom = rows_ - (h ? 1 : 0);  // bottom excluded
    const ScrollInfo s = GetScrollInfo(main, SB_VERT);
    // Two cells go to the arrows. With 24 rows and both bars, bottom is 23: arrows on rows 1 and
    // 22, and 20 track cells between them. BarMouse works out the same length.
    const int length = bottom - top - 2;
    // Without a range this is -1, which equals no cell, and the track shows without a thumb.
    const int t = ThumbCell(s, length);
    grid->Put(column, top, Draw(U'▲', unicode_), fg, bg);
    for (int r = 0; r < length; ++r) grid->Put(column, top + 1 + r, r == t ? thumb : track, fg, bg);
    grid->Put(column, bottom - 1, Draw(U'▼', unicode_), fg, bg);
  }
  if (h) {
    const int row = rows_ - 1, right = columns_ - (v ? 1 : 0);
    const ScrollInfo s = GetScrollInfo(main, SB_HORZ);
    const int length = right - 2;
    const int t = ThumbCell(s, length);
    grid->Put(0, row, Draw(U'◄', unicode_), fg, bg);
    for (int c = 0; c < length; ++c) grid->Put(1 + c, row, c == t ? thumb : track, fg, bg);
    grid->Put(right - 1, row, Draw(U'►', unicode_), fg, bg);
  }
  // With both bars the corner belongs to neither, and MainMouse ignores presses there.
  if (v && h) grid->Put(columns_ - 1, rows_ - 1, U' ', fg, bg);
}

// ---------------------------------------------------------------------------------------------
// Waiting and input.

bool TerminalBackend::Pump(const Handler& handle) {
  // True means that the caller should look at its state and draw again: an event was taken, a
  // timer ran, or the screen's size or content was lost. False means that the terminal is gone.
  if (hungUp_ || tty_ == nullptr) return false;
  for (;;) {
    InputEvent event;
    // Events already read come before any wait. When one is taken the others stay in the parser
    // for the next call.
    while (parser_.Next(&event, false)) {
      if (handle(event)) return true;
    }
    if (ElapseDueTimers()) return true;
    // Bytes that may begin a sequence wait for the rest as long as the escape wait lasts since
    // the last ones came; a timer due sooner does not cut that wait short.
    int wait = -1;
    if (parser_.Pending()) {
      const auto now = std::chrono::steady_clock::now();
      // Kept across calls, so that a redraw in between does not start the escape wait afresh.
      if (!pendingSince_) pendingSince_ = now;
      const auto waited =
          std::chrono::duration_cast<std::chrono::milliseconds>(now - *pendingSince_).count();
      // With a wait of 300 and 120 already gone, 180 remain.
      wait = static_cast<int>(std::max<int64_t>(0, EscapeWaitMs() - waited));
      if (wait == 0) {
        pendingSince_.reset();
        // The time is up: true makes the parser give out the pending bytes as they stand instead
        // of asking for more.
        while (parser_.Next(&event, true)) {
          if (handle(event)) return true;
        }
        continue;
      }
    }
    const int timer = MillisToNextTimer();
    // The earlier of the two ends the sleep. With 180 ms of escape wait left and a timer in 50,
    // the next round finds 130 left. -1 remains when neither sets a limit.
    if (timer >= 0 && (wait < 0 || timer < wait)) wait = timer;
    const Wake wake = tty_->Wait(wait);
    if (!TakeWake(wake)) return false;
    // A new size or a terminal given back: the program draws again.
    if (wake == Wake::Resized || wake == Wake::Resumed) return true;
  }
}

// False ends the waiting for good, since both ways to it set hungUp_, which Pump, Poll and
// WaitForInput test first.
bool TerminalBackend::TakeWake(Wake wake) {
  switch (wake) {
    case Wake::Input: {
      const std::string bytes = tty_->Read();
      // Input announced but nothing to read is how a closed terminal shows itself, so it counts as
      // a hang-up.
      if (bytes.empty()) {
        hungUp_ = true;
        return false;
      }
      parser_.Feed(bytes);
      pendingSince_.reset();  // the wait for a sequence's rest starts again
      return true;
    }
    case Wake::Resized:
      tty_->Size(&columns_, &rows_);
      // What screen_ remembers of the terminal no longer holds at the new size.
      screen_.Invalidate();
      return true;
    case Wake::Resumed:
      screen_.Invalidate();
      // Another program may have set its own title in the meantime, so ours is sent again.
      titleWritten_ = false;
      return true;
    case Wake::Hangup:
      hungUp_ = true;
      return false;
    case Wake::Timeout:
      return true;
  }
  return true;
}

void TerminalBackend::TimersChanged() {
  const auto now = std::chrono::steady_clock::now();
  std::vector<DueTimer> set;
  for (const TimerInfo& info : GetTimers()) {
    DueTimer timer{info.window, info.id, info.elapse, now + std::chrono::milliseconds(info.elapse)};
    // A timer that goes on as it was keeps its time.
    for (const DueTimer& old : timers_) {
      // Window, id and elapse must all agree. Adding a second timer thus leaves the first its
      // remaining time, while a changed elapse counts from now.
      if (old.window == info.window && old.id == info.id && old.elapse == info.elapse) {
        timer.due = old.due;
      }
    }
    set.push_back(timer);
  }
  timers_ = std::move(set);
}

int TerminalBackend::MillisToNextTimer() const {
  if (timers_.empty()) return -1;
  const auto now = std::chrono::steady_clock::now();
  int64_t nearest = INT32_MAX;
  for (const DueTimer& timer : timers_) {
    // Rounded up: with 0.4 ms left, 0 would end the wait at once and the loop would spin until the
    // timer came due. An overdue timer gives 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(timer.due - now).count();
    nearest = std::min<int64_t>(nearest, std::max<int64_t>(left, 0));
  }
  return static_cast<int>(nearest);
}

bool TerminalBackend::ElapseDueTimers() {
  const auto now = std::chrono::steady_clock::now();
  std::vector<std::pair<HWND, UINT>> due;
  for (DueTimer& timer : timers_) {
    if (timer.due > now) continue;
    // Counted from now, not from the missed time, so a timer of 100 ms that is 350 late runs once
    // rather than catching up. An elapse of 0 counts as 1, which keeps it from being due again at
    // the same instant.
    timer.due = now + std::chrono::milliseconds(std::max<UINT>(timer.elapse, 1));
    due.emplace_back(timer.window, timer.id);
  }
  // Elapsing may set or kill timers, which rebuilds the list: it is walked first.
  for (const auto& [window, id] : due) InputTimer(window, id);
  return !due.empty();
}

bool TerminalBackend::WaitForInput() {
  if (hungUp_) return false;
  FitMainWindow();
  // Fitting the window may leave work to be done; that runs before anything is drawn, and the next
  // call draws the result.
  if (!IsIdle()) return true;
  Refresh();
  return Pump([this](const InputEvent& e) { return HandleEvent(e); });
}

bool TerminalBackend::Poll() {
  if (hungUp_ || tty_ == nullptr) return false;
  // Busy: the screen follows the work at the terminal's pace, and input at once.
  if (throttle_.Due(std::chrono::steady_clock::now())) Refresh();
  // All waiting bytes are gathered first, so that a sequence split over several reads is whole
  // when it is parsed.
  for (Wake wake = tty_->Wait(0); wake != Wake::Timeout; wake = tty_->Wait(0)) {
    if (!TakeWake(wake)) return false;
    throttle_.Asked();
    // The work that polls may go on for long, and the window gets its new size now instead of at
    // the next wait.
    if (wake == Wake::Resized) FitMainWindow();
  }
  // Events one at a time, as Pump hands them over: what one of them posts is handled before
  // the next is taken (a character typed into a field goes after the one before it).
  InputEvent event;
  while (parser_.Next(&event, false)) {
    throttle_.Asked();
    if (HandleEvent(event)) return true;
  }
  // An Esc that no sequence has followed for as long as a wait for one lasts is the Esc key,
  // also when no wait comes (the polls between steps of background work).
  const auto now = std::chrono::steady_clock::now();
  // Poll does not sleep, so the escape wait is measured from call to call: the first that finds
  // pending bytes notes the time, and a later one at least EscapeWaitMs() after it takes them as
  // they stand.
  if (!parser_.Pending()) {
    pendingSince_.reset();
  } else if (!pendingSince_) {
    pendingSince_ = now;
  } else if (now - *pendingSince_ >= std::chrono::milliseconds(EscapeWaitMs())) {
    pendingSince_.reset();
    while (parser_.Next(&event, true)) {
      throttle_.Asked();
      if (HandleEvent(event)) return true;
    }
  }
  return false;
}

bool TerminalBackend::RunPiece(const Painter& paint, const Handler& handle) {
  // The painter refers to its caller's frame: it leaves with the piece however the piece ends
  // (an exception included), so that no later screen calls it.
  struct Registration {
    std::vector<Painter>* pieces;
    ~Registration() { pieces->pop_back(); }
  };
  // Pushed before registration exists: should push_back throw, there is nothing to pop.
  pieces_.push_back(paint);
  const Registration registration{&pieces_};
  bool done = false;
  while (!done) {
    FitMainWindow();
    Refresh();
    // The inner function returns true whatever the handler says, so Pump comes back after one
    // event and the piece is drawn again with its effect. done alone ends the loop normally.
    if (!Pump([&](const InputEvent& e) {
          done = handle(e);
          return true;
        })) {
      break;
    }
  }
  // False here means that the terminal went away before the handler was finished.
  return done;
}

void TerminalBackend::GiveBack() {
  if (tty_ != nullptr) tty_->Close();
}

bool TerminalBackend::DoubleClick(const MouseEvent& press) {
  const auto now = std::chrono::steady_clock::now();
  const bool dbl = press.column == lastPressColumn_ && press.row == lastPressRow_ &&
                   now - lastPress_ <= kDoubleClick;
  // After a double click the column is set to one that no press has, so a quick third press counts
  // as a single one and does not pair with the second.
  lastPressColumn_ = dbl ? -1 : press.column;
  lastPressRow_ = press.row;
  lastPress_ = now;
  return dbl;
}

// A modal dialog comes first. Without one the last shown dialog in the list counts as the top, and
// null means that none is shown.
HWND TerminalBackend::TopDialog() const {
  HWND top = nullptr;
  if (HWND modal = ActiveModal()) return modal;
  for (HWND d : Dialogs()) {
    if (GetWindowInfo(d).shown) top = d;
  }
  return top;
}

// Returns whether the event was taken; on false Pump goes on to the next event without a redraw.
// The tests run from the topmost layer down, so their order decides who gets the input.
bool TerminalBackend::HandleEvent(const InputEvent& event) {
  HWND main = MainWindow();
  if (event.type == InputEvent::Type::Key) {
    const KeyEvent& key = event.key;
    if (dropDown_ != nullptr || menu_ >= 0) {
      if (dropDown_ != nullptr) return DialogKey(GetParent(dropDown_), key);
      return MenuKey(key);
    }
    HWND dialog = TopDialog();
    const bool modal = ActiveModal() != nullptr;
    // F10 and Alt with a letter reach the menu bar only while the main window can take commands;
    // under a modal dialog they go to the dialog.
    if (!modal && main != nullptr && GetWindowInfo(main).enabled) {
      if (key.virtualKey == VK_F1 + 9 && !key.shift) {
        OpenMenu(0);
        return true;
      }
      if (key.alt && key.virtualKey != 0) {
        const int popup = PopupOfMnemonic(static_cast<char>(key.virtualKey));
        if (popup >= 0) {
          OpenMenu(popup);
          return true;
        }
      }
    }
    // A dialog that is not modal gets keys while the focus is on it, on one of its controls or
    // nowhere; with the focus elsewhere, typing goes to the main window.
    if (dialog != nullptr && (modal || GetFocus() == nullptr || GetFocus() == dialog ||
                              GetParent(GetFocus()) == dialog)) {
      return DialogKey(dialog, key);
    }
    if (key.alt) return false;
    // A key with a virtual code goes as a key with its character, a plain character as a character
    // alone. With neither there is nothing to hand on.
    if (key.virtualKey != 0) {
      InputKey(key.virtualKey, key.character, Modifiers(key));
    } else if (key.character >= 0) {
      InputChar(key.character);
    } else {
      return false;
    }
    return true;
  }
  const MouseEvent& mouse = event.mouse;
  if (dropDown_ != nullptr) return DialogMouse(GetParent(dropDown_), mouse);
  // An open menu takes the mouse wherever it is; a closed one takes presses on its own row, unless
  // a modal dialog is open.
  if (menu_ >= 0 || (mouse.row == 0 && mouse.kind == MouseKind::Press && ActiveModal() == nullptr))
    return MenuMouse(mouse);
  // A drag begun on a control stays with its dialog even when the pointer leaves the box.
  if (controlDrag_ != nullptr) return DialogMouse(GetParent(controlDrag_), mouse);
  if (HWND dialog = TopDialog()) {
    // A modal dialog takes the mouse outside its box as well, so the main window gets none of it;
    // beside another dialog the main window still answers.
    if (DialogBox(dialog).Contains(mouse.column, mouse.row) || ActiveModal() != nullptr)
      return DialogMouse(dialog, mouse);
  }
  return MainMouse(mouse);
}

// Menus -----------------------------------------------------------------------------------------

int TerminalBackend::PopupOfMnemonic(char letter) const {
  HWND main = MainWindow();
  if (main == nullptr) return -1;
  const std::vector<PopupInfo> popups = GetMenuInfo(main);
  // By way of unsigned char, because toupper is undefined for the negative values a plain char may
  // have.
  const char want = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  for (size_t i = 0; i < popups.size(); ++i)
    if (MnemonicOf(popups[i].text) == want) return static_cast<int>(i);
  return -1;
}

void TerminalBackend::OpenMenu(int index) {
  HWND main = MainWindow();
  if (main == nullptr) return;
  const int count = static_cast<int>(GetMenuInfo(main).size());
  if (count == 0) return;
  // Wraps at both ends, which Left and Right in MenuKey rely on: of 5 popups, -1 becomes 4 and 5
  // becomes 0.
  menu_ = (index % count + count) % count;
  subMenu_ = -1;
  InputMenuOpen(main, menu_);  // the window sets the items' states first
  menuItem_ = -1;
  // Read after InputMenuOpen, since the list fetched for the count shows the items as they were
  // before.
  const std::vector<PopupInfo> popups = GetMenuInfo(main);
  const std::vector<MenuItemInfo>& items = popups[static_cast<size_t>(menu_)].items;
  for (size_t i = 0; i < items.size(); ++i) {
    // Separators are passed over, but a grayed item may be highlighted. If all are separators,
    // menuItem_ stays -1.
    if (!items[i].separator) {
      menuItem_ = static_cast<int>(i);
      break;
    }
  }
}

// The result refers into popups, so the caller must keep that vector alive while using it; a
// temporary argument would leave the reference dangling. An index out of range gives a shared
// empty list.
const std::vector<MenuItemInfo>& TerminalBackend::ShownItems(
    const std::vector<PopupInfo>& popups) const {
  static const std::vector<MenuItemInfo> none;
  if (menu_ < 0 || static_cast<size_t>(menu_) >= popups.size()) return none;
  const std::vector<MenuItemInfo>& items = popups[static_cast<size_t>(menu_)].items;
  if (subMenu_ >= 0 && static_cast<size_t>(subMenu_) < items.size() &&
      items[static_cast<size_t>(subMenu_)].popup) {
    return items[static_cast<size_t>(subMenu_)].items;
  }
  return items;
}

// The submenu at item of the open popup takes the popup's place, its first item highlighted.
void TerminalBackend::OpenSubMenu(int item) {
  // Set before ShownItems is called, which reads it to choose the submenu's items over the
  // popup's.
  subMenu_ = item;
  menuItem_ = -1;
  HWND main = MainWindow();
  if (main == nullptr) return;
  const std::vector<PopupInfo> popups = GetMenuInfo(main);
  const std::vector<MenuItemInfo>& items = ShownItems(popups);
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i].separator) {
      menuItem_ = static_cast<int>(i);
      break;
    }
  }
}

void TerminalBackend::CloseMenu() {
  menu_ = menuItem_ = subMenu_ = -1;
}

bool TerminalBackend::ChooseMenuItem(int item) {
  HWND main = MainWindow();
  if (main == nullptr || menu_ < 0) return false;
  const std::vector<PopupInfo> popups = GetMenuInfo(main);
  if (static_cast<size_t>(menu_) >= popups.size()) return false;
  const std::vector<MenuItemInfo>& items = ShownItems(popups);
  // Also turns away -1, nothing highlighted, and the frame rows that MenuMouse may pass.
  if (item < 0 || static_cast<size_t>(item) >= items.size()) return false;
  const MenuItemInfo& chosen = items[static_cast<size_t>(item)];
  if (chosen.separator || chosen.grayed) return false;  // a grayed item stays open, as it does
  if (chosen.popup) {
    // Submenus go one level deep: inside one, an item with a popup of its own is taken but opens
    // nothing.
    if (subMenu_ < 0) OpenSubMenu(item);
    return true;
  }
  // Closed first, because the command may open a dialog or wait for input itself, and an open menu
  // would be drawn over that and take its keys. chosen stays valid, as it refers to the local
  // copy.
  CloseMenu();
  InputMenuCommand(main, chosen.id);
  return true;
}

// Every path returns true: while a menu is open, keys without a meaning in it are swallowed and do
// not reach the window behind.
bool TerminalBackend::MenuKey(const KeyEvent& key) {
  HWND main = MainWindow();
  if (main == nullptr) {
    CloseMenu();
    return true;
  }
  const std::vector<PopupInfo> popups = GetMenuInfo(main);
  if (static_cast<size_t>(menu_) >= popups.size()) {
    CloseMenu();
    return true;
  }
  const std::vector<MenuItemInfo> items = ShownItems(popups);
  const int count = static_cast<int>(items.size());
  const auto step = [&](int direction) {
    for (int k = 1; k <= count; ++k) {
      // count * 2 keeps the sum from going negative before the remainder: of 5 items, Up from 0
      // gives (0 - 1 + 10) % 5 = 4. With nothing highlighted Down starts at 0 and Up at the last.
      // An empty list skips the loop and so the division by zero.
      const int i =
          ((menuItem_ < 0 ? (direction > 0 ? -1 : 0) : menuItem_) + direction * k + count * 2) %
          count;
      if (!items[static_cast<size_t>(i)].separator) {
        menuItem_ = i;
        return;
      }
    }
  };
  // In a submenu Esc and Left go back to its popup; on a submenu's item Right opens it.
  const auto backToPopup = [&] {
    // The highlight returns to the item that opened the submenu; its index must be read before
    // subMenu_ is cleared.
    menuItem_ = subMenu_;
    subMenu_ = -1;
  };
  switch (key.virtualKey) {
    case VK_ESCAPE:
      if (subMenu_ >= 0) {
        backToPopup();
      } else {
        CloseMenu();
      }
      return true;
    case VK_F1 + 9:
      CloseMenu();
      return true;
    case VK_LEFT:
      if (subMenu_ >= 0) {
        backToPopup();
      } else {
        OpenMenu(menu_ - 1);
      }
      return true;
    case VK_RIGHT:
      // Right opens a submenu when the highlighted item has one; otherwise, and from within a
      // submenu, it goes on to the next popup of the bar.
      if (subMenu_ < 0 && menuItem_ >= 0 && menuItem_ < count &&
          items[static_cast<size_t>(menuItem_)].popup) {
        ChooseMenuItem(menuItem_);
      } else {
        OpenMenu(menu_ + 1);
      }
      return true;
    case VK_UP:
      step(-1);
      return true;
    case VK_DOWN:
      step(1);
      return true;
    case VK_HOME:
      // From -1 a step forward tries item 0 first, and from 0 a step back tries the last, so Home
      // and End pass over separators at the ends.
      menuItem_ = -1;
      step(1);
      return true;
    case VK_END:
      menuItem_ = 0;
      step(-1);
      return true;
    case VK_RETURN:
    case VK_SPACE:
      ChooseMenuItem(menuItem_);
      return true;
    default:
      break;
  }
  // The virtual codes of letters and digits equal their ASCII characters, so they can be compared
  // with a mnemonic directly.
  const char letter =
      key.virtualKey >= 'A' && key.virtualKey <= 'Z'   ? static_cast<char>(key.virtualKey)
      : key.virtualKey >= '0' && key.virtualKey <= '9' ? static_cast<char>(key.virtualKey)
                                                       : 0;
  if (letter == 0) return true;
  // With Alt the letter names a title of the bar, even one other than the open popup; without it,
  // an item of the list shown.
  if (key.alt) {
    const int popup = PopupOfMnemonic(letter);
    if (popup >= 0) OpenMenu(popup);
    return true;
  }
  for (int i = 0; i < count; ++i) {
    if (!items[static_cast<size_t>(i)].separator &&
        MnemonicOf(items[static_cast<size_t>(i)].text) == letter) {
      menuItem_ = i;
      // On a grayed item this does nothing more: it is highlighted and the menu stays open.
      ChooseMenuItem(i);
      return true;
    }
  }
  return true;
}

bool TerminalBackend::MenuMouse(const MouseEvent& mouse) {
  HWND main = MainWindow();
  if (main == nullptr) return false;
  if (mouse.kind == MouseKind::Move || mouse.kind == MouseKind::WheelUp ||
      mouse.kind == MouseKind::WheelDown)
    return false;
  const std::vector<PopupInfo> popups = GetMenuInfo(main);
  if (mouse.row == 0) {
    if (mouse.kind != MouseKind::Press) return false;
    const std::vector<BarTitle> titles = BarTitles(popups);
    for (size_t i = 0; i < titles.size(); ++i) {
      const int column = titles[i].column, width = BarTitleWidth(titles[i].text);
      if (column >= 0 && mouse.column >= column && mouse.column < column + width) {
        // A press on the open title closes it, so pressing one title repeatedly opens and closes
        // its popup.
        if (static_cast<int>(i) == menu_) {
          CloseMenu();
        } else if (GetWindowInfo(main).enabled && ActiveModal() == nullptr) {
          OpenMenu(static_cast<int>(i));
        }
        return true;
      }
    }
    // A press on the bar beside the titles closes whatever is open.
    CloseMenu();
    return true;
  }
  const CellRect r = PopupRect(main);
  if (r.Contains(mouse.column, mouse.row)) {
    // The frame rows give -1 at the top and the item count at the bottom; a drag ignores both, and
    // ChooseMenuItem refuses them.
    const int item = mouse.row - r.row - 1;
    if (mouse.kind == MouseKind::Drag) {
      if (item >= 0 && item < r.height - 2) menuItem_ = item;
      return true;
    }
    // A press highlights and the release chooses, so pressing a title, dragging down and letting
    // go on an item runs it.
    if (mouse.kind == MouseKind::Release || mouse.kind == MouseKind::Press) {
      menuItem_ = item;
      if (mouse.kind == MouseKind::Release) ChooseMenuItem(item);
    }
    return true;
  }
  // A press outside closes the menu and goes no further; the window beneath does not see it.
  if (mouse.kind == MouseKind::Press) CloseMenu();
  return true;
}

// The main window's client area and bars ----------------------------------------------------

bool TerminalBackend::MainMouse(const MouseEvent& mouse) {
  HWND main = MainWindow();
  if (main == nullptr) return false;
  const WindowInfo info = GetWindowInfo(main);
  const bool v = (info.style & WS_VSCROLL) != 0, h = (info.style & WS_HSCROLL) != 0;
  // Once the thumb is held, all mouse events go to its bar, even with the pointer far off it. The
  // test is >= 0 because SB_HORZ is 0.
  if (barDrag_ >= 0) return BarMouse(mouse, barDrag_);
  const bool onV = v && mouse.column == columns_ - 1 && mouse.row >= 1;
  const bool onH = h && mouse.row == rows_ - 1 && mouse.column < columns_ - (v ? 1 : 0);
  // A drag begun in the client area stays with it when it crosses a bar, and the wheel scrolls the
  // window from over a bar too.
  if (!clientDrag_ && (onV || onH) && mouse.kind != MouseKind::WheelUp &&
      mouse.kind != MouseKind::WheelDown) {
    if (onV && (!h || mouse.row < rows_ - 1)) return BarMouse(mouse, SB_VERT);
    if (onH) return BarMouse(mouse, SB_HORZ);
    return false;
  }
  if (!info.enabled) return false;
  // The middle of the cell stands for it. A drag up to the menu's row gives a y of half a cell
  // above the client area, which tells the window that the pointer has left it at the top.
  const int x = mouse.column * kCellWidth + kCellWidth / 2;
  const int y = (mouse.row - 1) * kCellHeight + kCellHeight / 2;
  const MouseButton button = mouse.button == 2 ? MouseButton::Right : MouseButton::Left;
  switch (mouse.kind) {
    case MouseKind::WheelUp:
    case MouseKind::WheelDown:
      InputWheel(main, mouse.kind == MouseKind::WheelDown ? 1 : -1);
      return true;
    case MouseKind::Press:
      if (mouse.button == 1) return false;
      clientDrag_ = true;
      InputMouse(main, DoubleClick(mouse) ? MouseAction::DoubleClick : MouseAction::Down, button, x,
                 y);
      return true;
    case MouseKind::Drag:
    case MouseKind::Move:
      InputMouse(main, MouseAction::Move, MouseButton::None, x, y);
      if (clientDrag_) ShowMarkedLines(main);
      return true;
    case MouseKind::Release:
      clientDrag_ = false;
      InputMouse(main, MouseAction::Up, button, x, y);
      ShowMarkedLines(main);
      return true;
  }
  return false;
}

void TerminalBackend::ShowMarkedLines(HWND main) {
  // The window repaints only the pixel strip between press and pointer, which cuts the cell
  // rows at both ends: the terminal shows whole lines, so the whole page is drawn again once
  // the mouse message is handled, and shows the block as it then is (as Copy takes it), while
  // dragging and at once after the release.
  InvalidateRect(main, nullptr, FALSE);
}

bool TerminalBackend::BarMouse(const MouseEvent& mouse, int bar) {
  HWND main = MainWindow();
  if (main == nullptr) return false;
  const WindowInfo info = GetWindowInfo(main);
  // A window disabled while its thumb is held lets go of it, or the drag would resume when it is
  // enabled again.
  if (!info.enabled) {
    barDrag_ = -1;
    return false;
  }
  const bool v = (info.style & WS_VSCROLL) != 0, h = (info.style & WS_HSCROLL) != 0;
  const ScrollInfo s = GetScrollInfo(main, bar);
  // The cell along the bar, counted from its first arrow, and the track's length.
  const int at = bar == SB_VERT ? mouse.row - 1 : mouse.column;
  // Both arrows are counted. In 24 rows with both bars the vertical one has 22 cells: at 0 and 21
  // are arrows, and track cell t lies at t + 1, hence the at - 1 below.
  const int cells = bar == SB_VERT ? rows_ - 1 - (h ? 1 : 0) : columns_ - (v ? 1 : 0);
  const int length = cells - 2;
  const int thumb = ThumbCell(s, length);
  if (mouse.kind == MouseKind::Release) {
    // The final position goes out ahead of the end of scrolling. After a press on an arrow or the
    // track only the end is sent.
    if (barDrag_ >= 0) InputScroll(main, bar, SB_THUMBPOSITION, PositionAt(s, at - 1, length));
    barDrag_ = -1;
    InputScroll(main, bar, SB_ENDSCROLL, 0);
    return true;
  }
  if (mouse.kind == MouseKind::Drag) {
    if (barDrag_ >= 0) InputScroll(main, bar, SB_THUMBTRACK, PositionAt(s, at - 1, length));
    return barDrag_ >= 0;
  }
  if (mouse.kind != MouseKind::Press || mouse.button != 0) return false;
  if (at == 0) {
    InputScroll(main, bar, SB_LINEUP, 0);
  } else if (at == cells - 1) {
    InputScroll(main, bar, SB_LINEDOWN, 0);
  } else if (thumb >= 0 && at - 1 == thumb) {
    // Nothing scrolls yet: from here MainMouse sends each move to this function until the release.
    barDrag_ = bar;
  } else if (thumb >= 0) {
    // Beside the thumb a press turns one page towards the pointer. A bar without a range has no
    // thumb, and a press on its track is taken without effect.
    InputScroll(main, bar, at - 1 < thumb ? SB_PAGEUP : SB_PAGEDOWN, 0);
  }
  return true;
}

}  // namespace platform::terminal
