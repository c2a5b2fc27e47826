// The Open dialog in the terminal: draws the OpenModel (the name field, the folder, its
// entries, the file type, OK and Cancel) and hands it the keys and clicks.
#include <algorithm>

#include "platform/terminal/backend.h"
#include "platform/terminal/glyphs.h"
#include "platform/terminal/open_model.h"
#include "platform/terminal/pieces.h"

namespace platform::terminal {
namespace {

// Where the dialog's parts are, as drawn last.
struct OpenParts {
  // The paint lambda writes these rectangles and the handle lambda tests clicks against them, so a
  // click is matched to the layout of the last paint.
  CellRect name, list, type, ok, cancel;
  int top = 0;  // the first entry the list shows
};

// The order is the Tab order. Step does arithmetic on the values, so kFocusCount must equal the
// number of enumerators.
enum class OpenFocus { Name, List, Type, Ok, Cancel };
constexpr int kFocusCount = 5;

OpenFocus Step(OpenFocus focus, bool back) {
  const int at = static_cast<int>(focus);
  // Going back adds kFocusCount - 1 instead of subtracting 1, so the dividend stays non-negative:
  // from Name, (0 + 4) % 5 gives Cancel, and forward from Cancel, (4 + 1) % 5 gives Name.
  return static_cast<OpenFocus>((at + (back ? kFocusCount - 1 : 1)) % kFocusCount);
}

// A label with the letter at index mnemonic underlined.
void Label(Grid* grid, int column, int row, const std::string& text, size_t mnemonic) {
  grid->Text(column, row, text, kBlack, kFace);
  // An index past the end leaves the label without an underline.
  if (mnemonic < text.size())
    grid->Put(column + static_cast<int>(mnemonic), row, static_cast<unsigned char>(text[mnemonic]),
              kBlack, kFace, kUnderline);
}

}  // namespace

// The paint and handle lambdas share model, focus and parts by reference, and RunPiece drives
// both. The result is true only when a file was chosen and answer is not null; otherwise answer is
// left untouched.
bool TerminalBackend::OpenFileDialog(HWND, const OpenFileRequest& request, OpenFileAnswer* answer) {
  OpenModel model(request);
  OpenFocus focus = OpenFocus::Name;
  OpenParts parts;
  const std::string title = request.title.empty() ? "Open" : request.title;
  constexpr int kWidth = 70, kHeight = 22;  // the box where the terminal has room
  constexpr int kLabelColumns = 12;         // "File name:" and a blank, from the inside
  const auto paint = [&](Grid& grid, int* cursorRow, int* cursorColumn) {
    // On an 80 by 24 terminal the box is 70 by 22 at column 5, row 1; a smaller terminal shrinks
    // it.
    const CellRect box = CentredBox(&grid, std::min(grid.Columns(), kWidth),
                                    std::min(grid.Rows(), kHeight), title, unicode_);
    const int left = box.column + 2, inner = std::max(0, box.width - 4);
    int row = box.row + 1;
    // Index 5 is the "n" and index 9 in "Files of type:" is the "t"; they must agree with the
    // Alt+N and Alt+T keys handled below.
    Label(&grid, left, row, "File name:", 5);
    parts.name = CellRect{left + kLabelColumns, row, std::max(0, inner - kLabelColumns), 1};
    const int caret =
        Field(&grid, parts.name.column, row, parts.name.width, model.Name(), unicode_);
    // The cursor is set only while the name field has the focus; otherwise the caller's values
    // stay as they were.
    if (focus == OpenFocus::Name) {
      *cursorRow = row;
      *cursorColumn = caret;
    }
    ++row;
    // The folder's end shows when it is longer than the line.
    const std::string& folder = model.Folder();
    std::string shown = "Folder: " + folder;
    // With 66 columns inside, the 11 of "Folder: ..." leave room for the last 55 bytes of the
    // path. The inner max stops a negative difference from turning into a huge size_t.
    if (static_cast<int>(shown.size()) > inner) {
      const std::string front = "Folder: ...";
      const size_t keep = std::min(
          folder.size(), static_cast<size_t>(std::max(0, inner - static_cast<int>(front.size()))));
      shown = front + folder.substr(folder.size() - keep);
    }
    grid.Text(left, row++, shown, kBlack, kFace, 0, inner);
    // The list takes what the other lines leave: the name, the folder, the problem, the type.
    const int listRows = std::max(1, box.height - 7);
    // Of a box 22 high the list gets 15 rows. The 7 others are two borders, the four lines named
    // above and a blank one over the bottom border.
    parts.list = CellRect{left, row, inner, listRows};
    grid.Fill(parts.list.column, parts.list.row, parts.list.width, parts.list.height, kBlack,
              kField);
    const int selected = model.Selected();
    // Scrolls just far enough to show the selection: with 15 rows and top 0, selecting entry 20
    // makes top 6, and going back to entry 3 makes it 3. At least one list row is needed, or
    // clamp's lower bound would exceed its upper one.
    if (selected >= 0) parts.top = std::clamp(parts.top, selected - listRows + 1, selected);
    const std::vector<OpenModel::Entry>& entries = model.Entries();
    const bool listFocus = focus == OpenFocus::List;
    for (int i = 0; i < listRows && parts.top + i < static_cast<int>(entries.size()); ++i) {
      const OpenModel::Entry& e = entries[static_cast<size_t>(parts.top + i)];
      const bool at = parts.top + i == selected;
      const COLORREF fg = at && listFocus ? kWhite : kBlack;
      // Without the list focus the selected row keeps a quieter background, so it can still be
      // told from the others.
      const COLORREF bg = at ? (listFocus ? kSelection : kFace) : kField;
      grid.Fill(parts.list.column, parts.list.row + i, parts.list.width, 1, fg, bg);
      // The slash is only drawn; the entry's name stays without it, as Accept needs it.
      grid.Text(parts.list.column + 1, parts.list.row + i, e.folder ? e.name + "/" : e.name, fg, bg,
                0, parts.list.width - 2);
    }
    row += listRows;
    // COLORREF keeps red in the low byte, so this is a dark red. The row is counted even when
    // there is no problem, which keeps the last line in place.
    if (!model.Problem().empty()) grid.Text(left, row, model.Problem(), 0x0000C0, kFace, 0, inner);
    ++row;
    // The last line: the file type, then OK and Cancel at the right.
    Label(&grid, left, row, "Files of type:", 9);
    // The last line is laid out from the right: in a box at column 5, 70 wide, Cancel (10 wide)
    // starts at 63 and OK (6 wide) at 56. The type field then runs from 23 for 31 columns, leaving
    // two blanks before OK.
    const int cancelColumn = box.column + box.width - 2 - ButtonWidth("Cancel");
    const int okColumn = cancelColumn - 1 - ButtonWidth("OK");
    const int typeColumn = left + 16;
    parts.type = CellRect{typeColumn, row, std::max(10, okColumn - 2 - typeColumn), 1};
    const bool typeFocus = focus == OpenFocus::Type;
    const COLORREF typeFg = typeFocus ? kWhite : kBlack, typeBg = typeFocus ? kSelection : kField;
    grid.Fill(parts.type.column, row, parts.type.width, 1, typeFg, typeBg);
    // Three columns are held back: the margin at the left, a blank, and the arrow at the right
    // end.
    grid.Text(parts.type.column + 1, row, model.TypeLabel(), typeFg, typeBg, 0,
              parts.type.width - 3);
    grid.Put(parts.type.column + parts.type.width - 1, row, Draw(U'▼', unicode_), kBlack, kFace);
    parts.ok =
        CellRect{okColumn, row, Button(&grid, okColumn, row, "OK", focus == OpenFocus::Ok), 1};
    parts.cancel =
        CellRect{cancelColumn, row,
                 Button(&grid, cancelColumn, row, "Cancel", focus == OpenFocus::Cancel), 1};
  };
  bool ok = false;
  // Answers true when the dialog ends (ok says whether a file was chosen).
  const auto choose = [&](bool chosen) {
    ok = chosen;
    return chosen;
  };
  const auto handle = [&](const InputEvent& e) {
    if (e.type == InputEvent::Type::Mouse) {
      const MouseEvent& m = e.mouse;
      if (m.kind == MouseKind::WheelUp || m.kind == MouseKind::WheelDown) {
        // The wheel moves the selection, not just the view, wherever the pointer is, so a file
        // reached this way also fills the name.
        model.Move(m.kind == MouseKind::WheelDown ? 3 : -3);
        return false;
      }
      if (!IsPress(e)) return false;
      const bool dbl = DoubleClick(m);
      if (parts.list.Contains(m.column, m.row)) {
        focus = OpenFocus::List;
        // Turns the screen row into an entry index: with the list at row 4 and top 6, a click on
        // row 7 is entry 9. Rows below the last entry are blank, hence the upper bound check.
        const int i = parts.top + m.row - parts.list.row;
        if (i < static_cast<int>(model.Entries().size())) {
          model.Select(i);
          // Accept answers false for a folder after entering it, so a double click there keeps the
          // dialog open.
          if (dbl) return choose(model.Accept(model.Entries()[static_cast<size_t>(i)].name));
        }
      } else if (parts.name.Contains(m.column, m.row)) {
        focus = OpenFocus::Name;
      } else if (parts.type.Contains(m.column, m.row)) {
        focus = OpenFocus::Type;
        model.NextFilter(1);
      } else if (parts.ok.Contains(m.column, m.row)) {
        return choose(model.Accept(model.Name()));
      } else if (parts.cancel.Contains(m.column, m.row)) {
        // ok is still false here, so ending this way counts as cancelling; Escape and Cancel by
        // key do the same.
        return true;
      }
      return false;
    }
    const KeyEvent& k = e.key;
    if (k.virtualKey == VK_ESCAPE) return true;
    if (k.virtualKey == VK_TAB) {
      focus = Step(focus, k.shift);
      return false;
    }
    if (k.alt && (k.virtualKey == 'N' || k.virtualKey == 'T')) {
      focus = k.virtualKey == 'N' ? OpenFocus::Name : OpenFocus::Type;
      return false;
    }
    if (k.virtualKey == VK_RETURN) {
      if (focus == OpenFocus::Cancel) return true;
      // With the focus on Name, Type or OK, Enter takes the name field.
      return choose(focus == OpenFocus::List ? model.AcceptSelection()
                                             : model.Accept(model.Name()));
    }
    const int count = static_cast<int>(model.Entries().size());
    const bool listKey = k.virtualKey == VK_UP || k.virtualKey == VK_DOWN ||
                         k.virtualKey == VK_PRIOR || k.virtualKey == VK_NEXT;
    // The arrow and page keys work from the name field too. Home, End and Backspace reach the
    // switch only when the list has the focus.
    if (focus == OpenFocus::List || (focus == OpenFocus::Name && listKey)) {
      int step = 0;
      switch (k.virtualKey) {
        case VK_UP:
          step = -1;
          break;
        case VK_DOWN:
          step = 1;
          break;
        case VK_PRIOR:
          step = -10;
          break;
        case VK_NEXT:
          step = 10;
          break;
        case VK_HOME:
          // A step of the whole count overshoots on purpose and Move clamps it: with 40 entries
          // and entry 10 selected, Home aims at -30 and lands on 0, End aims at 50 and lands on
          // 39.
          step = -count;
          break;
        case VK_END:
          step = count;
          break;
        case VK_BACK:
          if (focus == OpenFocus::List) {
            model.Up();
            // Returning here keeps Backspace from also deleting a character of the name in
            // EditKey.
            return false;
          }
          break;
        default:
          break;
      }
      if (step != 0 && count > 0) {
        focus = OpenFocus::List;
        model.Move(step);
        return false;
      }
    }
    if (focus == OpenFocus::Type &&
        (k.virtualKey == VK_UP || k.virtualKey == VK_DOWN || k.virtualKey == VK_SPACE)) {
      model.NextFilter(k.virtualKey == VK_UP ? -1 : 1);
      return false;
    }
    // Space must press the buttons before EditKey sees it, or it would be typed into the name.
    if (k.virtualKey == VK_SPACE && focus == OpenFocus::Ok)
      return choose(model.Accept(model.Name()));
    if (k.virtualKey == VK_SPACE && focus == OpenFocus::Cancel) return true;
    // Typing with the list or a button focused goes into the name and takes the focus there.
    if (focus != OpenFocus::Type && EditKey(&model.Name(), k, 4096)) focus = OpenFocus::Name;
    return false;
  };
  RunPiece(paint, handle);
  if (!ok || answer == nullptr) return false;
  answer->path = model.Chosen();
  answer->filter = model.AnswerFilter();
  return true;
}

}  // namespace platform::terminal
