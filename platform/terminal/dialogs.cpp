// The program's dialogs as boxes of cells: each control drawn from the core's query at the
// cells its pixels cover, keys and the mouse handed to the core's entry points.
#include <algorithm>
#include <cctype>

#include "platform/terminal/backend.h"
#include "platform/terminal/glyphs.h"
#include "platform/utf8_text.h"

namespace platform::terminal {
namespace {

// Fits each dialog's pixel layout into terminal cells, draws it, and turns keys and mouse reports
// into input calls on its controls. FitOf measures what each control will draw and has FitDialog
// place them; drawing and hit testing both start from that fit, so a click lands on what is shown.
// Nothing of the layout is stored: it is worked out again from GetControls on each call, and
// results are matched to controls by index. The state kept between events is the open drop-down
// list with its marked item, and the scroll bar being dragged. An open list takes input first,
// then a drag, then the controls.
constexpr int kCellWidth = headless::kCellWidth, kCellHeight = headless::kCellHeight;

// Division rounded up for either sign: the first cell that starts at or after pixel v. With cells
// of 8 pixels, 9 gives 2, 8 gives 1 and -9 gives -1.
int FirstCellFrom(int v, int size) {
  return v <= 0 ? -((-v) / size) : (v + size - 1) / size;
}

bool IsPushButton(ControlKind k) {
  return k == ControlKind::PushButton || k == ControlKind::DefPushButton;
}

bool IsButtonKind(ControlKind k) {
  return k == ControlKind::PushButton || k == ControlKind::DefPushButton ||
         k == ControlKind::RadioButton || k == ControlKind::AutoRadioButton ||
         k == ControlKind::CheckBox || k == ControlKind::AutoCheckBox;
}

// Writes text at (column, row) within width cells, its mnemonic underlined.
void Label(Grid* grid, int column, int row, int width, const std::string& text, COLORREF fg,
           COLORREF bg, int align = 0) {
  // ShownText drops the '&' marks and sets mnemonic to an index in the shown text, or npos when
  // there is none, which no i below equals.
  size_t mnemonic = 0;
  const std::string plain = ShownText(text, &mnemonic);
  // Text longer than width loses its end. Cells of the width that the text does not reach are left
  // alone, so a caller wanting a plain background fills it first.
  const int n = std::min<int>(width, static_cast<int>(plain.size()));
  int start = column;
  // "OK" centred in 10 cells starts 4 cells in; an odd cell left over goes to the right.
  if (align == 1) start = column + (width - n) / 2;
  if (align == 2) start = column + width - n;
  for (int i = 0; i < n; ++i) {
    const uint8_t attr = static_cast<size_t>(i) == mnemonic ? kUnderline : 0;
    grid->Put(start + i, row, static_cast<unsigned char>(plain[static_cast<size_t>(i)]), fg, bg,
              attr);
  }
}

// Splits text into rows of at most width characters at blanks.
std::vector<std::string> Wrap(const std::string& text, int width) {
  std::vector<std::string> rows;
  std::string line;
  size_t i = 0;
  // The loop also runs once at i == text.size(), which pushes the last line; empty text therefore
  // gives one empty row.
  while (i <= text.size()) {
    if (i == text.size() || text[i] == '\n') {
      rows.push_back(line);
      line.clear();
      ++i;
      if (i > text.size()) break;
      continue;
    }
    line.push_back(text[i++]);
    // The width counts what shows: a mnemonic's '&' takes no cell.
    const int shown = static_cast<int>(ShownText(line).size());
    if (shown > width && width > 0) {
      // Breaks at the last blank, which is dropped: "ab cdef" at width 5 becomes "ab" and "cdef".
      // A blank at the very start is no break, as it would give an empty row; such a line, like
      // one without blanks, is cut at the width.
      const size_t blank = line.find_last_of(' ');
      if (blank != std::string::npos && blank > 0) {
        rows.push_back(line.substr(0, blank));
        line = line.substr(blank + 1);
      } else {
        rows.push_back(line.substr(0, static_cast<size_t>(width)));
        line = line.substr(static_cast<size_t>(width));
      }
    }
  }
  // A blank that overflows the width just at the end leaves an empty last row, as "abc " does at
  // width 3; it goes. The empty row after a closing newline stays.
  if (!rows.empty() && rows.back().empty() && !text.empty() && text.back() != '\n') rows.pop_back();
  return rows;
}

// The characters of UTF-8 text; a byte that begins none is U+FFFD.
std::u32string Utf8Characters(const std::string& text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The length of the sequence from its first byte; 0 marks a continuation byte out of place.
    // That, or a sequence the text ends within, costs one byte and yields one U+FFFD, so the loop
    // always moves on.
    const size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
    if (n == 0 || i + n > text.size()) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    // The mask keeps the first byte's payload bits, and each later byte adds six: C3 A9 gives 3,
    // then 3 << 6 | 0x29 = 0xE9.
    char32_t c = n == 1 ? b : b & (0xFF >> (n + 1));
    for (size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back(c);
    i += n;
  }
  return out;
}

// Cells a character of a field takes: marks are given one of their own.
int CellsOf(char32_t c) {
  return GetCharCells(c) == 2 ? 2 : 1;
}

// The track cell of the thumb, 0 to length - 1, or -1 when the range is empty or there is no
// track. DialogMouse turns a cell back into a position with the reverse sum, so the two belong
// together.
int ThumbCell(const ControlInfo& c, int length) {
  if (c.rangeMax <= c.rangeMin || length <= 0) return -1;
  // 64 bits, since both the difference of two ints and its product with the length can overflow an
  // int.
  const int64_t span = int64_t{c.rangeMax} - c.rangeMin;
  const int64_t at = std::clamp<int64_t>(int64_t{c.position} - c.rangeMin, 0, span);
  // Range 0 to 100, position 50 and 11 cells give 50 * 10 / 100 = cell 5; only the maximum reaches
  // the last cell.
  return static_cast<int>(at * (length - 1) / span);
}

}  // namespace

// Describes each control by the cells it really draws on, which tells FitDialog which lines may be
// taken away in a small terminal. The entries keep the order of GetControls, which callers rely on
// to pair them up.
DialogFit TerminalBackend::FitOf(HWND dialog) const {
  const WindowInfo info = GetWindowInfo(dialog);
  const std::vector<ControlInfo> controls = GetControls(dialog);
  std::vector<LaidControl> laid;
  int focused = -1;
  for (size_t i = 0; i < controls.size(); ++i) {
    const ControlInfo& c = controls[i];
    LaidControl l;
    l.kind = c.kind;
    l.cells = CellsOfControl(c.rect);
    l.drawnWidth = DrawnWidth(c.kind, l.cells, c.text);
    switch (c.kind) {
      case ControlKind::GroupBox:
      case ControlKind::BlackFrame:
        l.drawnRows = l.cells.height;
        break;
      case ControlKind::PushButton:
      case ControlKind::DefPushButton:
        // A button draws one row in the middle of its height: row 1 of 3, row 0 of 2.
        l.drawnRow = (l.cells.height - 1) / 2;
        break;
      case ControlKind::Static:
      case ControlKind::StaticCenter:
      case ControlKind::StaticRight:
        // Only the rows the wrapped text fills count as drawn, at least one and no more than the
        // control has; the rest can be squeezed out.
        l.drawnRows =
            std::clamp(static_cast<int>(Wrap(c.text, l.drawnWidth).size()), 1, l.cells.height);
        break;
      default:
        break;
    }
    if (c.focused) focused = static_cast<int>(i);
    laid.push_back(l);
  }
  // The client area is rounded up, so that a partly covered last cell still belongs to the box.
  return FitDialog(FirstCellFrom(info.clientWidth, kCellWidth),
                   FirstCellFrom(info.clientHeight, kCellHeight), laid, columns_, rows_, focused);
}

CellRect TerminalBackend::DialogBox(HWND dialog) const {
  return FitOf(dialog).box;
}

// Both edges are rounded the same way, so controls that meet at a pixel edge meet at a cell edge,
// without gap or overlap. A control narrower or lower than a cell still gets one.
CellRect CellsOfControl(const RECT& rect) {
  CellRect r;
  const int c0 = FirstCellFrom(rect.left, kCellWidth);
  const int c1 = FirstCellFrom(rect.right, kCellWidth);
  const int r0 = FirstCellFrom(rect.top, kCellHeight);
  const int r1 = FirstCellFrom(rect.bottom, kCellHeight);
  r.column = c0;
  r.row = r0;
  r.width = std::max(1, c1 - c0);
  r.height = std::max(1, r1 - r0);
  // A control of one line takes the row its middle lies in, so that a label and the field or
  // bar beside it, a few pixels apart, share a row.
  if (rect.bottom - rect.top < 2 * kCellHeight) {
    // With cells 16 pixels high, a control from 4 to 18 has its middle at 11 and goes to row 0,
    // where rounding its top up would give row 1. The second form rounds down for negative
    // middles: -1 gives row -1.
    const int middle = rect.top + (rect.bottom - rect.top) / 2;
    r.row = middle >= 0 ? middle / kCellHeight : -((kCellHeight - 1 - middle) / kCellHeight);
  }
  return r;
}

// Finds the control by its window, as the caller's ControlInfo may come from an earlier query; one
// no longer in the dialog gets a default rectangle.
CellRect TerminalBackend::ControlCells(HWND dialog, const ControlInfo& control) const {
  const DialogFit fit = FitOf(dialog);
  const std::vector<ControlInfo> controls = GetControls(dialog);
  for (size_t i = 0; i < controls.size() && i < fit.controls.size(); ++i)
    if (controls[i].window == control.window) return fit.controls[i];
  return CellRect{};
}

void TerminalBackend::DrawDialogs(Grid* grid, int* cursorRow, int* cursorColumn) {
  // Modeless dialogs first, then the modal ones innermost last.
  std::vector<HWND> order;
  for (HWND d : Dialogs())
    if (GetWindowInfo(d).shown) order.push_back(d);
  // A dialog drawn later covers those before it, and its caret position replaces theirs. The
  // partition moves the active modal dialog to the end and keeps the others in their order.
  HWND modal = ActiveModal();
  std::stable_partition(order.begin(), order.end(), [modal](HWND d) { return d != modal; });
  for (HWND d : order) DrawDialog(grid, d, cursorRow, cursorColumn);
}

void TerminalBackend::DrawDialog(Grid* grid, HWND dialog, int* cursorRow, int* cursorColumn) {
  const WindowInfo info = GetWindowInfo(dialog);
  // The box as fitted to the terminal, its controls with it.
  const DialogFit fit = FitOf(dialog);
  const CellRect box = fit.box;
  // The fill comes before the frame and controls, wiping whatever the grid held under the box.
  grid->Fill(box.column, box.row, box.width, box.height, kBlack, kFace);
  DrawBox(grid, box, kBlack, kFace, unicode_);
  std::string caption = info.text;
  if (!caption.empty()) {
    caption = " " + caption + " ";
    Label(grid, box.column + 1, box.row, box.width - 2, caption, kBlack, kFace, 1);
  }
  const std::vector<ControlInfo> controls = GetControls(dialog);
  // With a bar of buttons at the foot, the buttons come last, over a cleared bar.
  std::vector<size_t> order;
  for (size_t i = 0; i < controls.size() && i < fit.controls.size(); ++i)
    if (fit.barRow < 0 || !IsPushButton(controls[i].kind)) order.push_back(i);
  // The place in order where the buttons begin. When the loop gets there, the foot is drawn over
  // any scrolled control that reached into its rows.
  const size_t scrolled = order.size();
  for (size_t i = 0; i < controls.size() && i < fit.controls.size(); ++i)
    if (fit.barRow >= 0 && IsPushButton(controls[i].kind)) order.push_back(i);
  for (size_t step = 0; step < order.size(); ++step) {
    if (step == scrolled && fit.barRow >= 0) {
      // Three rows: the dividing line, the buttons' row and the bottom frame. In 24 rows FitDialog
      // puts the bar at row 22, so the foot covers 21 to 23.
      const CellRect foot{box.column, fit.barRow - 1, box.width, 3};
      grid->Fill(foot.column + 1, foot.row, foot.width - 2, 2, kBlack, kFace);
      DrawBox(grid, foot, kBlack, kFace, unicode_);
      // These join the dividing line to the side borders and must follow DrawBox, which puts
      // corners there.
      grid->Put(foot.column, foot.row, Draw(U'├', unicode_), kBlack, kFace);
      grid->Put(foot.column + foot.width - 1, foot.row, Draw(U'┤', unicode_), kBlack, kFace);
    }
    const size_t index = order[step];
    const ControlInfo& c = controls[index];
    const CellRect r = fit.controls[index];
    const COLORREF ink = c.enabled ? kBlack : kGray;
    const bool focused = c.focused;
    // The focus colours win over the gray of a disabled control.
    const COLORREF fg = focused ? kWhite : ink, bg = focused ? kSelection : kFace;
    if (const auto* surface = dynamic_cast<const TermSurface*>(GetSurface(c.window));
        surface != nullptr && surface->Drawn()) {
      // What the program drew on the control shows instead of the control.
      for (int row = 0; row < surface->Rows(); ++row)
        for (int col = 0; col < surface->Columns(); ++col) {
          const headless::Cell cell = surface->At(col, row);
          grid->Put(r.column + col, r.row + row, Glyph(cell.glyph, unicode_), cell.text, cell.back);
        }
      continue;
    }
    switch (c.kind) {
      case ControlKind::Static:
      case ControlKind::StaticCenter:
      case ControlKind::StaticRight: {
        const int align = c.kind == ControlKind::StaticCenter  ? 1
                          : c.kind == ControlKind::StaticRight ? 2
                                                               : 0;
        // Cells are wider than the desktop's dialog font: text of one row that its cells
        // cannot hold runs on toward the box's edge rather than losing its last words to a
        // row that is not there.
        int width = r.width;
        int column = r.column;
        if (r.height == 1 && align != 2 && c.text.find('\n') == std::string::npos) {
          const int shown = static_cast<int>(ShownText(c.text, nullptr).size());
          if (align == 0) {
            // The last usable column is the one before the frame: a box at column 10, 40 wide,
            // leaves a label at column 30 at most 19 cells.
            width = std::max(width, std::min(shown, box.column + box.width - 1 - r.column));
          } else if (shown > width) {
            // A centred one grows to both sides, inside the box's frame.
            width = std::min(shown, box.width - 2);
            // Half of the growth goes to the left: 16 characters in 10 cells at column 20 start at
            // 17. Since width is at most box.width - 2, the lower bound of the clamp never passes
            // the upper one.
            column = std::clamp(r.column - (width - r.width) / 2, box.column + 1,
                                box.column + box.width - 1 - width);
          }
        }
        const std::vector<std::string> lines = Wrap(c.text, width);
        for (size_t i = 0; i < lines.size() && static_cast<int>(i) < r.height; ++i)
          Label(grid, column, r.row + static_cast<int>(i), width, lines[i], ink, kFace, align);
        break;
      }
      case ControlKind::GroupBox:
        DrawBox(grid, r, ink, kFace, unicode_);
        // The title lies on the top border, so it is written after the box.
        Label(grid, r.column + 1, r.row, r.width - 2, c.text, ink, kFace);
        break;
      case ControlKind::BlackFrame:
        // A frame lower than three rows would cover what it frames.
        if (r.height >= 3) DrawBox(grid, r, kBlack, kFace, unicode_);
        break;
      case ControlKind::Icon:
        grid->Put(r.column, r.row, Draw(U'≡', unicode_), kSelection, kFace);
        break;
      case ControlKind::PushButton:
      case ControlKind::DefPushButton: {
        size_t mnemonic = 0;
        const std::string plain = ShownText(c.text, &mnemonic);
        // Two marks and a blank inside each: "OK" takes 6 cells. DrawnWidth reserves the same 4
        // extra cells, and DialogMouse repeats this width and row for its hit test; a change here
        // has to be made in all of them.
        const int width = std::max<int>(r.width, static_cast<int>(plain.size()) + 4);
        const bool isDefault = c.kind == ControlKind::DefPushButton;
        const int row = r.row + (r.height - 1) / 2;
        grid->Fill(r.column, row, width, 1, fg, bg);
        grid->Put(r.column, row, isDefault ? U'<' : U'[', fg, bg, isDefault ? kBold : 0);
        grid->Put(r.column + width - 1, row, isDefault ? U'>' : U']', fg, bg,
                  isDefault ? kBold : 0);
        Label(grid, r.column + 1, row, width - 2, c.text, fg, bg, 1);
        break;
      }
      case ControlKind::RadioButton:
      case ControlKind::AutoRadioButton:
      case ControlKind::CheckBox:
      case ControlKind::AutoCheckBox: {
        const bool radio =
            c.kind == ControlKind::RadioButton || c.kind == ControlKind::AutoRadioButton;
        const std::string mark = radio ? (c.checked ? "(*)" : "( )") : (c.checked ? "[x]" : "[ ]");
        grid->Text(r.column, r.row, mark, ink, kFace);
        // The ASCII mark is already in place; only its middle cell is replaced.
        if (radio && c.checked && unicode_) grid->Put(r.column + 1, r.row, U'•', ink, kFace);
        // The label is never cut to the control's cells: DrawnWidth counted its full length plus
        // the 4 cells of mark and blank, and neighbours were moved aside for it.
        const int width =
            std::max<int>(r.width - 4, static_cast<int>(ShownText(c.text, nullptr).size()));
        Label(grid, r.column + 4, r.row, width, c.text, fg, bg);
        break;
      }
      case ControlKind::Edit: {
        const int width = std::max(1, r.width);
        grid->Fill(r.column, r.row, width, 1, kBlack, kField);
        // The end of the text stays in view, where the caret is.
        int shown = 0;
        if (c.utf8Text && unicode_) {
          // Characters, a wide one in two cells; what does not fit drops off the front.
          const std::u32string chars = Utf8Characters(c.text);
          // Walks back from the end while the characters fit in width - 1 cells, the last cell
          // being kept for the caret. A wide character that would need that cell is left out
          // whole.
          size_t from = chars.size();
          while (from > 0 && shown + CellsOf(chars[from - 1]) <= width - 1)
            shown += CellsOf(chars[--from]);
          int at = r.column;
          for (size_t i = from; i < chars.size(); ++i) {
            TermCell cell{chars[i], ink, kField, 0, {}};
            if (CellsOf(chars[i]) == 2) {
              grid->PutWide(at, r.row, cell);
            } else {
              grid->Put(at, r.row, cell);
            }
            at += CellsOf(chars[i]);
          }
        } else {
          // One byte per cell here: "abcdefgh" in 6 cells shows "defgh", with the caret in the
          // sixth.
          shown = std::min<int>(static_cast<int>(c.text.size()), width - 1);
          const std::string tail = c.text.substr(c.text.size() - static_cast<size_t>(shown));
          for (int i = 0; i < shown; ++i)
            grid->Put(r.column + i, r.row,
                      Glyph(static_cast<uint8_t>(tail[static_cast<size_t>(i)]), unicode_), ink,
                      kField);
        }
        // Only a focused field sets the caret; otherwise the caller's values stay as they were.
        if (focused) {
          *cursorRow = r.row;
          *cursorColumn = r.column + shown;
        }
        break;
      }
      case ControlKind::ComboBox: {
        // One row whatever the control's height. Of 10 cells, the first is blank, 7 hold the text,
        // one is blank and the last has the arrow; 4 is the least that leaves room for a
        // character.
        const int width = std::max(4, r.width);
        grid->Fill(r.column, r.row, width, 1, focused ? kWhite : kBlack,
                   focused ? kSelection : kField);
        Label(grid, r.column + 1, r.row, width - 3, c.text, focused ? kWhite : kBlack,
              focused ? kSelection : kField);
        grid->Put(r.column + width - 1, r.row, Draw(U'▼', unicode_), kBlack, kFace);
        break;
      }
      case ControlKind::ScrollBar: {
        const int width = std::max(3, r.width);
        // A thumb of -1 matches no cell, so an empty range shows a bare track.
        const int t = ThumbCell(c, width - 2);
        grid->Put(r.column, r.row, Draw(U'◄', unicode_), fg, bg);
        for (int i = 0; i < width - 2; ++i)
          grid->Put(r.column + 1 + i, r.row, Draw(i == t ? U'█' : U'░', unicode_), fg, bg);
        grid->Put(r.column + width - 1, r.row, Draw(U'►', unicode_), fg, bg);
        break;
      }
    }
  }
}

void TerminalBackend::DrawDropDown(Grid* grid) {
  // The window can be destroyed while its list is open, so the handle is checked before it is
  // queried.
  if (dropDown_ == nullptr || !IsWindow(dropDown_)) return;
  HWND dialog = GetParent(dropDown_);
  const ControlInfo c = GetControl(dropDown_);
  const CellRect r = ControlCells(dialog, c);
  int width = std::max(4, r.width);
  for (const std::string& item : c.items)
    width = std::max<int>(width, static_cast<int>(item.size()) + 2);
  const int count = static_cast<int>(c.items.size());
  CellRect list{r.column, r.row + 1, width, count + 2};
  // A list that would pass the last row opens above its control: in 24 rows, 5 items under row 20
  // need rows 21 to 27, so the list starts at row 13. DialogMouse works out the same place on its
  // own.
  if (list.row + list.height > rows_) list.row = std::max(0, r.row - list.height);
  grid->Fill(list.column, list.row, list.width, list.height, kBlack, kField);
  DrawBox(grid, list, kBlack, kField, unicode_);
  for (int i = 0; i < count; ++i) {
    const bool at = i == dropItem_;
    grid->Fill(list.column + 1, list.row + 1 + i, width - 2, 1, at ? kWhite : kBlack,
               at ? kSelection : kField);
    Label(grid, list.column + 1, list.row + 1 + i, width - 2, c.items[static_cast<size_t>(i)],
          at ? kWhite : kBlack, at ? kSelection : kField);
  }
}

bool TerminalBackend::DialogKey(HWND dialog, const KeyEvent& key) {
  // An open list takes every key, so none reaches the dialog beneath. Moving only changes the
  // marked item; the control learns of it when Return or Space closes the list.
  if (dropDown_ != nullptr) {
    const ControlInfo c = GetControl(dropDown_);
    const int count = static_cast<int>(c.items.size());
    switch (key.virtualKey) {
      case VK_UP:
        dropItem_ = std::max(0, dropItem_ - 1);
        return true;
      case VK_DOWN:
        dropItem_ = std::min(count - 1, dropItem_ + 1);
        return true;
      case VK_RETURN:
      case VK_SPACE:
        // The bounds matter for an empty list, where moving down sets the item to -1.
        if (dropItem_ >= 0 && dropItem_ < count) InputSelect(dropDown_, dropItem_);
        dropDown_ = nullptr;
        return true;
      case VK_ESCAPE:
      case VK_TAB:
        dropDown_ = nullptr;
        return true;
      default:
        return true;
    }
  }
  // Points into controls, which therefore has to outlive its use below.
  const ControlInfo* focused = nullptr;
  const std::vector<ControlInfo> controls = GetControls(dialog);
  for (const ControlInfo& c : controls)
    if (c.focused) focused = &c;
  // The list of a drop-down opens here: it is drawn by this backend.
  if (focused != nullptr && focused->kind == ControlKind::ComboBox && key.alt &&
      key.virtualKey == VK_DOWN) {
    dropDown_ = focused->window;
    // A selection below 0 means none, and the mark starts on the first item.
    dropItem_ = std::max(0, focused->selection);
    return true;
  }
  // Every other key goes to the core's dialog manager as it was pressed.
  if (key.virtualKey == 0 && key.text >= 0x80 && focused != nullptr &&
      focused->kind == ControlKind::Edit && focused->utf8Text) {
    // A field that holds UTF-8 takes the character as it was typed, as the desktop's does.
    std::string bytes;
    AppendUtf8(&bytes, key.text);
    InputType(bytes);
  } else if (key.virtualKey != 0) {
    // A key code goes along with its character and modifiers; a character without a code goes
    // alone, and one with no byte is dropped, though still reported as handled.
    InputKey(key.virtualKey, key.character, Modifiers(key));
  } else if (key.character >= 0) {
    InputChar(key.character);
  }
  return true;
}

// Answers whether the event was used. It is false only when no list or drag is active and the
// event is something other than a left press.
bool TerminalBackend::DialogMouse(HWND dialog, const MouseEvent& mouse) {
  if (dropDown_ != nullptr) {
    if (mouse.kind != MouseKind::Press && mouse.kind != MouseKind::Release) return true;
    const ControlInfo c = GetControl(dropDown_);
    const CellRect r = ControlCells(dialog, c);
    // The first item lies below the control's row and the list's top border; when the list opens
    // above, it is one row below that list's top.
    int listRow = r.row + 2;
    const int count = static_cast<int>(c.items.size());
    if (r.row + 1 + count + 2 > rows_) listRow = std::max(0, r.row - count - 2) + 1;
    const int item = mouse.row - listRow;
    if (mouse.kind == MouseKind::Release && mouse.row == r.row) return true;  // the opening click
    if (item >= 0 && item < count && mouse.column >= r.column - 1) InputSelect(dropDown_, item);
    // Selecting needs dropDown_, so it is cleared last. A press closes the list wherever it falls,
    // while a release closes it only on an item's row, which lets one press, drag and release
    // choose an item.
    if (mouse.kind == MouseKind::Press || (item >= 0 && item < count)) dropDown_ = nullptr;
    return true;
  }
  if (controlDrag_ != nullptr) {
    const ControlInfo c = GetControl(controlDrag_);
    const CellRect r = ControlCells(dialog, c);
    const int length = std::max(3, r.width) - 2;
    // The row is ignored and the column held to the track, so a drag may leave the bar and still
    // reach both ends.
    const int t = std::clamp(mouse.column - r.column - 1, 0, length - 1);
    const int64_t span = int64_t{c.rangeMax} - c.rangeMin;
    // The reverse of ThumbCell: cell 5 of 11 over 0 to 100 gives 50. A track of one cell would
    // divide by zero and stands for the minimum.
    const int position =
        length > 1 ? static_cast<int>(c.rangeMin + span * t / (length - 1)) : c.rangeMin;
    if (mouse.kind == MouseKind::Release) {
      // The final position goes out before the end of the scroll, and the drag is given up only
      // after both.
      InputControlScroll(controlDrag_, SB_THUMBPOSITION, position);
      InputControlScroll(controlDrag_, SB_ENDSCROLL, 0);
      controlDrag_ = nullptr;
    } else if (mouse.kind == MouseKind::Drag) {
      InputControlScroll(controlDrag_, SB_THUMBTRACK, position);
    }
    return true;
  }
  if (mouse.kind != MouseKind::Press || mouse.button != 0) return false;
  const std::vector<ControlInfo> controls = GetControls(dialog);
  const DialogFit fit = FitOf(dialog);
  // The last control drawn at the cell is the one on top; group boxes only at their frame.
  for (size_t index = std::min(controls.size(), fit.controls.size()); index-- > 0;) {
    const ControlInfo& c = controls[index];
    CellRect r = fit.controls[index];
    if (c.kind == ControlKind::PushButton || c.kind == ControlKind::DefPushButton) {
      const int width =
          std::max<int>(r.width, static_cast<int>(ShownText(c.text, nullptr).size()) + 4);
      // The button's one drawn row and full drawn width, not its whole rectangle.
      r = CellRect{r.column, r.row + (r.height - 1) / 2, width, 1};
    } else if (c.kind != ControlKind::GroupBox && c.kind != ControlKind::Static &&
               c.kind != ControlKind::StaticCenter && c.kind != ControlKind::StaticRight) {
      r.height = 1;
    }
    // A disabled control is passed over like a miss, and the search goes on to those drawn before
    // it.
    if (!r.Contains(mouse.column, mouse.row) || !c.enabled) continue;
    switch (c.kind) {
      case ControlKind::Edit:
        InputFocus(c.window);
        return true;
      case ControlKind::ComboBox:
        InputFocus(c.window);
        // The release of this same click comes to the open list next, which ignores it on the
        // control's row.
        dropDown_ = c.window;
        dropItem_ = std::max(0, c.selection);
        return true;
      case ControlKind::ScrollBar: {
        const int length = std::max(3, r.width) - 2;
        const int at = mouse.column - r.column;
        const int t = ThumbCell(c, length);
        InputFocus(c.window);
        if (at == 0) {
          InputControlScroll(c.window, SB_LINEUP, 0);
        } else if (at >= r.width - 1) {
          InputControlScroll(c.window, SB_LINEDOWN, 0);
        } else if (at - 1 == t) {
          // A press on the thumb starts a drag and returns without SB_ENDSCROLL, which the release
          // sends; arrows and track finish their single step at once.
          controlDrag_ = c.window;
          return true;
        } else {
          // The track left of the thumb pages up and right of it down; without a thumb, t is -1
          // and the whole track pages down.
          InputControlScroll(c.window, at - 1 < t ? SB_PAGEUP : SB_PAGEDOWN, 0);
        }
        InputControlScroll(c.window, SB_ENDSCROLL, 0);
        return true;
      }
      default:
        // Labels, frames and icons take no click: the search continues with what lies under them.
        if (IsButtonKind(c.kind)) {
          InputClick(c.window);
          return true;
        }
        break;
    }
  }
  // A left press that hits nothing still counts as used.
  return true;
}

}  // namespace platform::terminal
