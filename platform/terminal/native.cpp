// The native pieces in the terminal: message boxes, the Open dialog, the print dialog, the
// clipboard and help.
#include <dirent.h>
#include <fnmatch.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/terminal/backend.h"
#include "platform/terminal/glyphs.h"
#include "platform/terminal/printer.h"

// Runs modal dialogs drawn in character cells, picks the print destination and hands the terminal
// to a pager for help. Each dialog keeps its state in local variables shared by two lambdas given
// to RunPiece: paint lays everything out from the current grid and records the rectangles of what
// can be clicked, and handle tests presses against those rectangles, changes the state and answers
// true to close. The Open dialog reads the file system again whenever the folder or the patterns
// change. The print dialog leaves its choice in printer_ and pdfPath_, which OpenPrinter later
// consults.
extern char** environ;

namespace platform::terminal {
namespace {

// Counts the text as it is drawn, the same string Button puts on the grid, so that widths reckoned
// ahead agree with the cells used.
int LabelWidth(const char* text) {
  return static_cast<int>(ShownText(text).size());
}

// How a message box's icon shows: a letter in its colour (none without an icon).
std::pair<const char*, COLORREF> IconMark(MessageIcon icon) {
  // COLORREF holds red in its lowest byte, so 0x0000C0 is a dark red and 0x0080C0 an orange.
  switch (icon) {
    case MessageIcon::Stop:
      return {"X", 0x0000C0};
    case MessageIcon::Question:
      return {"?", kSelection};
    case MessageIcon::Exclamation:
      return {"!", 0x0080C0};
    case MessageIcon::Information:
      return {"i", kSelection};
    case MessageIcon::None:
      break;
  }
  // A null mark means no icon; MessageBox tests the pointer, so the text then starts without the
  // four cells of the icon.
  return {nullptr, kBlack};
}

// A box of width x height centred on the terminal, with its caption in the top line.
CellRect CentredBox(Grid* grid, int width, int height, const std::string& caption, bool unicode) {
  // A box larger than the terminal is cut to its size and starts at 0, so callers must place
  // things by the rectangle returned, not by the size they asked for. On 80 columns a width of 70
  // starts at (80 - 70) / 2 = 5.
  CellRect r{std::max(0, (grid->Columns() - width) / 2), std::max(0, (grid->Rows() - height) / 2),
             std::min(width, grid->Columns()), std::min(height, grid->Rows())};
  grid->Fill(r.column, r.row, r.width, r.height, kBlack, kFace);
  DrawBox(grid, r, kBlack, kFace, unicode);
  if (!caption.empty()) {
    const std::string text = " " + caption + " ";
    // Two cells less than the box, so that a long caption leaves the corners of the frame alone.
    const int n = std::min<int>(static_cast<int>(text.size()), r.width - 2);
    grid->Text(r.column + (r.width - n) / 2, r.row, text, kBlack, kFace, kBold, n);
  }
  return r;
}

// A button "[ text ]" at (column, row); answers its width.
int Button(Grid* grid, int column, int row, const char* text, bool focused) {
  const COLORREF fg = focused ? kWhite : kBlack, bg = focused ? kSelection : kFace;
  // The four extra cells are a bracket and a blank at each end: "OK" takes 6 cells and "Cancel"
  // 10, widths that the dialogs below count on when they place the two.
  const int width = LabelWidth(text) + 4;
  grid->Fill(column, row, width, 1, fg, bg);
  grid->Put(column, row, U'[', fg, bg);
  grid->Put(column + width - 1, row, U']', fg, bg);
  size_t mnemonic = 0;
  const std::string shown = ShownText(text, &mnemonic);
  for (size_t i = 0; i < shown.size(); ++i)
    grid->Put(column + 2 + static_cast<int>(i), row, static_cast<unsigned char>(shown[i]), fg, bg,
              i == mnemonic ? kUnderline : 0);
  return width;
}

// A one-row text field showing the end of text; answers the caret's column.
int Field(Grid* grid, int column, int row, int width, const std::string& text, bool unicode) {
  grid->Fill(column, row, width, 1, kBlack, kField);
  // A field squeezed to nothing by a narrow terminal shows nothing (the caret at its start).
  const int shown = std::clamp<int>(static_cast<int>(text.size()), 0, std::max(0, width - 1));
  const std::string tail = text.substr(text.size() - static_cast<size_t>(shown));
  for (int i = 0; i < shown; ++i)
    grid->Put(column + i, row, Glyph(static_cast<uint8_t>(tail[static_cast<size_t>(i)]), unicode),
              kBlack, kField);
  return column + shown;
}

// Typing into a field: printable bytes, Backspace; answers true when the key was taken.
bool EditKey(std::string* text, const KeyEvent& key, size_t limit) {
  // Keys with Alt or Ctrl are left to the caller, so shortcuts do not type into the field.
  if (key.alt || key.control) return false;
  if (key.virtualKey == VK_BACK) {
    if (!text->empty()) text->pop_back();
    return true;
  }
  if (key.character >= 0x20 && key.character != 0x7F && key.virtualKey != VK_RETURN &&
      key.virtualKey != VK_TAB && key.virtualKey != VK_ESCAPE) {
    // At the limit the byte is dropped but the key still counts as taken, just as Backspace does
    // on an empty text.
    if (text->size() < limit) text->push_back(static_cast<char>(key.character));
    return true;
  }
  return false;
}

bool IsPress(const InputEvent& e) {
  return e.type == InputEvent::Type::Mouse && e.mouse.kind == MouseKind::Press &&
         e.mouse.button == 0;
}

// Lines of a message wrapped at width.
std::vector<std::string> MessageLines(const std::string& text, int width) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\n', start);
    std::string line =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    while (static_cast<int>(line.size()) > width) {
      // A blank at index width counts too, as the text before it fills the line exactly: "abcd
      // efgh" at width 4 breaks into "abcd" and "efgh". Without a usable blank the word itself is
      // cut at width, which must be above 0 for the loop to advance; MessageBox passes at least
      // 10.
      size_t cut = line.rfind(' ', static_cast<size_t>(width));
      if (cut == std::string::npos || cut == 0) cut = static_cast<size_t>(width);
      lines.push_back(line.substr(0, cut));
      // The blank at the break is dropped, while a break inside a word loses no character.
      line = line.substr(cut + (line[cut] == ' ' ? 1 : 0));
    }
    lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace

// Message boxes ------------------------------------------------------------------------------

int TerminalBackend::MessageBox(HWND, const MessageBoxRequest& request) {
  const std::string& text = request.text;
  const std::string& caption = request.caption;
  const std::vector<MessageButton>& choices = request.buttons;
  if (choices.empty()) return 0;
  int focus = 0;
  const std::pair<const char*, COLORREF> mark = IconMark(request.icon);
  const char* const icon = mark.first;
  const COLORREF iconColor = mark.second;
  // -1 stands for undecided, since 0 is already the answer of a box closed with Esc.
  int answer = -1;
  // Empty rectangles until the first paint, and an empty CellRect contains no cell, so no press
  // can hit a button before it is drawn.
  std::vector<CellRect> buttons(choices.size());
  const auto paint = [&](Grid& grid, int*, int*) {
    // Wrapping is done at each paint, for the terminal's width at that moment: 80 columns give
    // lines of up to 70, 40 columns give 32, and it never goes below 10.
    const int maxWidth = std::max(10, std::min(70, grid.Columns() - 8));
    const std::vector<std::string> lines = MessageLines(text, maxWidth);
    int textWidth = 0;
    for (const std::string& l : lines)
      textWidth = std::max<int>(textWidth, static_cast<int>(l.size()));
    int buttonsWidth = 0;
    for (const MessageButton& c : choices) buttonsWidth += LabelWidth(c.label) + 5;
    const int iconWidth = icon ? 4 : 0;
    const int width = std::max(
        {textWidth + iconWidth + 4, buttonsWidth + 3, static_cast<int>(caption.size()) + 6});
    // The five rows besides the text are the two of the frame, a blank one above and one below the
    // text, and the buttons' row.
    const int height = static_cast<int>(lines.size()) + 5;
    const CellRect box = CentredBox(&grid, width, height, caption, unicode_);
    if (icon) grid.Text(box.column + 2, box.row + 2, icon, kWhite, iconColor, kBold);
    for (size_t i = 0; i < lines.size(); ++i)
      grid.Text(box.column + 2 + iconWidth, box.row + 2 + static_cast<int>(i), lines[i], kBlack,
                kFace, 0, box.width - 4 - iconWidth);
    // buttonsWidth has a gap after the last button, which the 1 discounts so that the visible
    // buttons are centred.
    int column = box.column + (box.width - buttonsWidth + 1) / 2;
    const int row = box.row + box.height - 2;
    for (size_t i = 0; i < choices.size(); ++i) {
      const int w = Button(&grid, column, row, choices[i].label, static_cast<int>(i) == focus);
      buttons[i] = CellRect{column, row, w, 1};
      column += w + 1;
    }
  };
  const auto handle = [&](const InputEvent& e) {
    if (IsPress(e)) {
      for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].Contains(e.mouse.column, e.mouse.row)) {
          answer = choices[i].id;
          return true;
        }
      return false;
    }
    if (e.type != InputEvent::Type::Key) return false;
    // focus is passed by address because arrow or Tab keys may only move it; the box then stays
    // open on a negative result and is painted with the new focus.
    const int pressed =
        MessageBoxKey(request, &focus, e.key.virtualKey, e.key.character, Modifiers(e.key));
    if (pressed < 0) return false;
    answer = pressed;  // 0 for Esc: closed without a button, the core answers the box's Esc
    return true;
  };
  // The terminal went away: closed without a button.
  if (!RunPiece(paint, handle) || answer < 0) return 0;
  return answer;
}

// The Open dialog ------------------------------------------------------------------------------

namespace {

using Filter = OpenFileRequest::Filter;

// Patterns typed into the name field: "*.log;*.txt" or "*.c *.h".
std::vector<Filter> FiltersOf(const char* list) {
  // The list is pairs of strings, a name and its patterns, each ended by a NUL, with an empty name
  // closing the list. Patterns are split at semicolons and blanks, so "*.c *.h" gives two.
  std::vector<Filter> filters;
  if (list == nullptr) return filters;
  const char* p = list;
  while (*p) {
    Filter f;
    f.name = p;
    p += std::strlen(p) + 1;
    std::string patterns = p;
    // Steps over the NUL after the patterns, but stays on it when they are empty, so that the loop
    // ends there.
    p += std::strlen(p) + (*p ? 1 : 0);
    size_t start = 0;
    while (start <= patterns.size()) {
      size_t end = patterns.find_first_of("; ", start);
      if (end == std::string::npos) end = patterns.size();
      std::string one = patterns.substr(start, end - start);
      // fnmatch wants a dot in the name for "*.*", which would hide files without an extension;
      // "*" takes them too.
      if (one == "*.*") one = "*";
      if (!one.empty()) f.patterns.push_back(one);
      start = end + 1;
    }
    filters.push_back(f);
    if (!*p) break;
  }
  return filters;
}

struct Entry {
  std::string name;
  bool folder = false;
};

// Without patterns every name matches. Case is ignored, so "*.txt" also finds README.TXT.
bool Matches(const std::string& name, const std::vector<std::string>& patterns) {
  if (patterns.empty()) return true;
  for (const std::string& p : patterns)
    if (fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
  return false;
}

// Folders come first and are not filtered, so that one can always move on whatever the patterns
// are. A folder that cannot be opened still yields "..", the way out; only "/" has no such entry.
std::vector<Entry> ReadFolder(const std::string& folder, const std::vector<std::string>& patterns) {
  std::vector<Entry> folders, files;
  if (folder != "/") folders.push_back(Entry{"..", true});
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      // Names that start with a dot are left out, the real "." and ".." among them; the ".." shown
      // was added above.
      if (name == "." || name == ".." || name.empty() || name[0] == '.') continue;
      struct stat st {};
      // stat follows symbolic links, so a link to a folder is listed as a folder, and a link that
      // leads nowhere is skipped.
      if (stat((folder + "/" + name).c_str(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode)) {
        folders.push_back(Entry{name, true});
      } else if (Matches(name, patterns)) {
        files.push_back(Entry{name, false});
      }
    }
    closedir(dir);
  }
  const auto byName = [](const Entry& a, const Entry& b) {
    // Keeps ".." ahead of the other folders. Compared with itself it must answer false, as
    // std::sort needs a strict order. The rest sort by byte value, capitals before small letters.
    if (a.name == "..") return b.name != "..";
    if (b.name == "..") return false;
    return a.name < b.name;
  };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  folders.insert(folders.end(), files.begin(), files.end());
  return folders;
}

// Puts the current folder before a relative path, and answers that folder itself for an empty one.
// It does not resolve ".." or links, and gives the path back unchanged when the current folder
// cannot be read.
std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char cwd[4096] = {};
  if (getcwd(cwd, sizeof cwd) == nullptr) return path;
  return path.empty() ? std::string(cwd) : std::string(cwd) + "/" + path;
}

// The folder above path ("/" stays "/").
std::string Parent(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  // "/usr/lib" gives "/usr"; for "/usr" the only slash is at 0, and cutting there would leave an
  // empty string instead of the root.
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// Answers true only when a file was accepted; answer is left untouched otherwise. The lambdas work
// together: accept decides what an input means, enter changes the folder or reads it again, paint
// shows the result and handle turns keys and presses into calls of the two.
bool TerminalBackend::OpenFileDialog(HWND, const OpenFileRequest& request, OpenFileAnswer* answer) {
  // A copy, because "*.*" is rewritten to "*" here for the same reason as in FiltersOf.
  std::vector<Filter> filters = request.filters;
  for (Filter& f : filters)
    for (std::string& p : f.patterns)
      if (p == "*.*") p = "*";
  // A filter number out of range becomes 0. The filter list may still be empty, so each later use
  // checks that filter is below its size.
  size_t filter = request.filter >= 0 && static_cast<size_t>(request.filter) < filters.size()
                      ? static_cast<size_t>(request.filter)
                      : 0;
  // Start in the folder of the last chosen file, else the initial folder, else the current one.
  std::string folder = Absolute("");
  const std::string& last = request.file;
  // A last file with wildcards in it is a pattern and names no place, so the initial folder is
  // tried instead.
  if (!last.empty() && last.find_first_of("*?") == std::string::npos) {
    const std::string absolute = Absolute(last);
    // The last file need not exist any more: whatever is not a folder is taken as a file, and its
    // parent is opened.
    folder = IsFolder(absolute) ? absolute : Parent(absolute);
  } else if (!request.initialDir.empty()) {
    folder = Absolute(request.initialDir);
  }
  if (!IsFolder(folder)) folder = Absolute("");
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::string name;
  std::vector<std::string> typed;  // patterns typed into the name field
  const auto patterns = [&] {
    // Typed patterns override the chosen filter until another file type is picked, which clears
    // them.
    if (!typed.empty()) return typed;
    return filter < filters.size() ? filters[filter].patterns : std::vector<std::string>{};
  };
  std::vector<Entry> entries = ReadFolder(folder, patterns());
  // selected is a valid index into entries, or -1 when there are none; enter restores this after
  // each reading, since the old index may lie past the new end.
  int selected = entries.empty() ? -1 : 0, top = 0;
  int focus = 0;  // 0 the name, 1 the list, 2 the file type, 3 OK, 4 Cancel
  std::string chosen;
  std::string problem;
  const std::string title = request.title.empty() ? "Open" : request.title;
  CellRect listRect, typeRect, okRect, cancelRect, nameRect;
  // Also called with folder itself, to read the same folder again after the patterns have changed.
  const auto enter = [&](const std::string& to) {
    folder = to;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    entries = ReadFolder(folder, patterns());
    selected = entries.empty() ? -1 : 0;
    top = 0;
    problem.clear();
  };
  // Enter on the name or on an entry: a folder is entered, patterns filter, a file is chosen.
  const auto accept = [&](const std::string& input) {
    if (input.empty()) return false;
    std::string path = input[0] == '/' ? input : folder + "/" + input;
    // Only wildcards without a slash filter the list; with a slash the input is taken as a path.
    if (input.find_first_of("*?") != std::string::npos && input.find('/') == std::string::npos) {
      // Builds the list FiltersOf expects, with one pair and the closing empty name, to split the
      // input by the same rules. The pair always has a name, so element 0 exists.
      typed = FiltersOf((std::string("typed") + '\0' + input + '\0' + '\0').c_str())[0].patterns;
      enter(folder);
      name.clear();
      return false;
    }
    // Goes to the parent by name, so the folder shown does not grow a "/.." with each step up.
    if (input == "..") path = Parent(folder);
    if (IsFolder(path)) {
      enter(path == folder + "/.." ? Parent(folder) : path);
      name.clear();
      return false;
    }
    // Whatever is not a folder is taken as the file, without a test that it exists.
    chosen = path;
    return true;
  };
  const auto paint = [&](Grid& grid, int* cursorRow, int* cursorColumn) {
    const int width = std::min(grid.Columns(), 70);
    const int height = std::min(grid.Rows(), 22);
    const CellRect box = CentredBox(&grid, width, height, title, unicode_);
    const int inner = box.width - 4;
    int row = box.row + 1;
    grid.Text(box.column + 2, row, "File name:", kBlack, kFace);
    // Underlines the n of "name", five cells into the label that starts at column 2: the letter
    // that Alt+N answers to. The t of "type" further down is marked alike for Alt+T.
    grid.Put(box.column + 7, row, U'n', kBlack, kFace, kUnderline);
    nameRect = CellRect{box.column + 14, row, inner - 12, 1};
    const int caret = Field(&grid, nameRect.column, row, nameRect.width, name, unicode_);
    if (focus == 0) {
      *cursorRow = row;
      *cursorColumn = caret;
    }
    ++row;
    std::string shownFolder = "Folder: " + folder;
    if (static_cast<int>(shownFolder.size()) > inner) {
      // "Folder: ..." takes 11 cells, and the end of the path gets the rest, being the part that
      // tells folders apart. A box 70 wide has inner 66, so the last 55 bytes stay.
      const size_t keep = std::min(folder.size(), static_cast<size_t>(std::max(0, inner - 11)));
      shownFolder = "Folder: ..." + folder.substr(folder.size() - keep);
    }
    grid.Text(box.column + 2, row++, shownFolder, kBlack, kFace, 0, inner);
    // The seven other rows are the frame's two, the name, the folder, the message row, the file
    // type and a blank one. A box of 22 rows lists 15 entries.
    const int listRows = std::max(1, box.height - 7);
    listRect = CellRect{box.column + 2, row, inner, listRows};
    grid.Fill(listRect.column, listRect.row, listRect.width, listRect.height, kBlack, kField);
    if (selected >= 0) {
      // Scrolls no further than needed to show the selection. With 15 rows, top 0 and entry 20
      // selected, top becomes 6; moving up within the rows shown leaves it alone.
      top = std::min(top, selected);
      top = std::max(top, selected - listRows + 1);
    }
    for (int i = 0; i < listRows && top + i < static_cast<int>(entries.size()); ++i) {
      const Entry& e = entries[static_cast<size_t>(top + i)];
      const bool at = top + i == selected;
      const COLORREF fg = at && focus == 1 ? kWhite : kBlack;
      // The selected entry stays marked in the plain face colour while the focus is elsewhere.
      const COLORREF bg = at ? (focus == 1 ? kSelection : kFace) : kField;
      grid.Fill(listRect.column, listRect.row + i, listRect.width, 1, fg, bg);
      // The slash is only drawn; entry names stay without it, as accept builds paths from them.
      grid.Text(listRect.column + 1, listRect.row + i, e.folder ? e.name + "/" : e.name, fg, bg, 0,
                listRect.width - 2);
    }
    row += listRows;
    if (!problem.empty()) grid.Text(box.column + 2, row, problem, 0x0000C0, kFace, 0, inner);
    ++row;
    grid.Text(box.column + 2, row, "Files of type:", kBlack, kFace);
    grid.Put(box.column + 11, row, U't', kBlack, kFace, kUnderline);
    typeRect = CellRect{box.column + 18, row, std::max(10, inner - 38), 1};
    std::string type =
        typed.empty() ? (filter < filters.size() ? filters[filter].name : "All") : "typed";
    if (!typed.empty()) {
      type.clear();
      for (const std::string& p : typed) type += (type.empty() ? "" : ";") + p;
    }
    const bool typeFocus = focus == 2;
    grid.Fill(typeRect.column, row, typeRect.width, 1, typeFocus ? kWhite : kBlack,
              typeFocus ? kSelection : kField);
    grid.Text(typeRect.column + 1, row, type, typeFocus ? kWhite : kBlack,
              typeFocus ? kSelection : kField, 0, typeRect.width - 3);
    grid.Put(typeRect.column + typeRect.width - 1, row, Draw(U'▼', unicode_), kBlack, kFace);
    // Counts back from the right edge, leaving room for OK (6 cells), a gap and Cancel (10), which
    // starts 7 cells after OK. In a box 70 wide OK starts 49 cells in.
    const int okColumn = box.column + box.width - 2 - 8 - 1 - 10;
    okRect = CellRect{okColumn, row, Button(&grid, okColumn, row, "OK", focus == 3), 1};
    cancelRect =
        CellRect{okColumn + 7, row, Button(&grid, okColumn + 7, row, "Cancel", focus == 4), 1};
  };
  bool ok = false;
  const auto handle = [&](const InputEvent& e) {
    if (e.type == InputEvent::Type::Mouse) {
      const MouseEvent& m = e.mouse;
      if (m.kind == MouseKind::WheelUp || m.kind == MouseKind::WheelDown) {
        if (!entries.empty())
          selected = std::clamp(selected + (m.kind == MouseKind::WheelDown ? 3 : -3), 0,
                                static_cast<int>(entries.size()) - 1);
        return false;
      }
      if (!IsPress(e)) return false;
      const bool dbl = DoubleClick(m);
      if (listRect.Contains(m.column, m.row)) {
        focus = 1;
        // Uses the top that the last paint settled, so the row pressed maps to the entry seen
        // there. Rows below the last entry only give the list the focus.
        const int i = top + m.row - listRect.row;
        if (i < static_cast<int>(entries.size())) {
          selected = i;
          const Entry& entry = entries[static_cast<size_t>(i)];
          if (!entry.folder) name = entry.name;
          if (dbl && accept(entry.name)) {
            ok = true;
            return true;
          }
        }
      } else if (nameRect.Contains(m.column, m.row)) {
        focus = 0;
      } else if (typeRect.Contains(m.column, m.row)) {
        focus = 2;
        // A press on the file type moves to the next filter, wrapping at the end, and drops typed
        // patterns, which would otherwise still win over it.
        typed.clear();
        if (!filters.empty()) filter = (filter + 1) % filters.size();
        enter(folder);
      } else if (okRect.Contains(m.column, m.row)) {
        if (accept(name)) {
          ok = true;
          return true;
        }
      } else if (cancelRect.Contains(m.column, m.row)) {
        return true;
      }
      return false;
    }
    const KeyEvent& k = e.key;
    if (k.virtualKey == VK_ESCAPE) return true;
    if (k.virtualKey == VK_TAB) {
      // Adding 4 modulo 5 is one step back without going negative: from the name, 0, Shift+Tab
      // reaches Cancel, 4.
      focus = (focus + (k.shift ? 4 : 1)) % 5;
      return false;
    }
    if (k.alt && k.virtualKey == 'N') {
      focus = 0;
      return false;
    }
    if (k.alt && k.virtualKey == 'T') {
      focus = 2;
      return false;
    }
    if (k.virtualKey == VK_RETURN) {
      std::string input = name;
      if (focus == 4) return true;
      // A selected folder wins over the name field, which may still hold a file picked earlier;
      // otherwise Enter would choose that file instead of opening the folder. A selected file
      // counts only while the name is empty.
      if (focus == 1 && selected >= 0 &&
          (name.empty() || entries[static_cast<size_t>(selected)].folder))
        input = entries[static_cast<size_t>(selected)].name;
      if (accept(input)) {
        ok = true;
        return true;
      }
      return false;
    }
    const int count = static_cast<int>(entries.size());
    // Arrow and page keys work from the name field too and carry the focus to the list. Home and
    // End need the list to have the focus already.
    if (focus == 1 || (focus == 0 && (k.virtualKey == VK_UP || k.virtualKey == VK_DOWN ||
                                      k.virtualKey == VK_PRIOR || k.virtualKey == VK_NEXT))) {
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
          // A step of the whole count reaches the first or last entry from anywhere, as the clamp
          // below cuts it off.
          step = -count;
          break;
        case VK_END:
          step = count;
          break;
        case VK_BACK:
          if (focus == 1) {
            enter(Parent(folder));
            return false;
          }
          break;
        default:
          break;
      }
      if (step != 0 && count > 0) {
        focus = 1;
        selected = std::clamp(selected + step, 0, count - 1);
        const Entry& entry = entries[static_cast<size_t>(selected)];
        if (!entry.folder) name = entry.name;
        return false;
      }
    }
    if (focus == 2 && !filters.empty() &&
        (k.virtualKey == VK_UP || k.virtualKey == VK_DOWN || k.virtualKey == VK_SPACE)) {
      typed.clear();
      // Going back adds size - 1 because filter is unsigned: with three filters, from 0 it gives
      // (0 + 2) % 3 = 2.
      filter = (filter + (k.virtualKey == VK_UP ? filters.size() - 1 : 1)) % filters.size();
      enter(folder);
      return false;
    }
    if (focus == 3 && k.virtualKey == VK_SPACE) {
      if (accept(name)) {
        ok = true;
        return true;
      }
      return false;
    }
    if (focus == 4 && k.virtualKey == VK_SPACE) return true;
    // Typing while the list or a button has the focus goes to the name and moves the focus there.
    // This comes last, so that Space on a button has already been dealt with.
    if (focus != 2 && EditKey(&name, k, 4096)) focus = 0;
    return false;
  };
  RunPiece(paint, handle);
  if (!ok || answer == nullptr) return false;
  answer->path = chosen;
  // -1 tells the caller that no filter of its list applies, because patterns were typed or there
  // were none to choose from.
  answer->filter = typed.empty() && !filters.empty() ? static_cast<int>(filter) : -1;
  return true;
}

// The print dialog -----------------------------------------------------------------------------

PrinterDevice* TerminalBackend::PrintDialog(bool setup) {
  std::vector<std::string> printers = SpoolerPrinters();
  // The destinations: the spooler's printers, then a PDF file.
  const int count = static_cast<int>(printers.size()) + 1;
  int selected = printer_.empty() ? 0 : count - 1;
  for (size_t i = 0; i < printers.size(); ++i)
    if (printers[i] == printer_) selected = static_cast<int>(i);
  if (printer_.empty() && !printers.empty()) selected = 0;
  if (printers.empty()) selected = 0;
  std::string path = pdfPath_.empty() ? Absolute("quilvane.pdf") : pdfPath_;
  int focus = 0;  // 0 the list, 1 the file name, 2 OK, 3 Cancel
  CellRect listRect, pathRect, okRect, cancelRect;
  bool ok = false;
  const auto paint = [&](Grid& grid, int* cursorRow, int* cursorColumn) {
    const int width = std::min(grid.Columns(), 60);
    const int listRows = std::min(count, std::max(1, grid.Rows() - 9));
    const CellRect box =
        CentredBox(&grid, width, listRows + 8, setup ? "Printer Setup" : "Print", unicode_);
    const int inner = box.width - 4;
    grid.Text(box.column + 2, box.row + 1, "Printer:", kBlack, kFace);
    listRect = CellRect{box.column + 2, box.row + 2, inner, listRows};
    grid.Fill(listRect.column, listRect.row, listRect.width, listRect.height, kBlack, kField);
    // top is not stored but follows from selected, and handle repeats the formula to turn a
    // pressed row into an entry; the two must stay the same.
    const int top = std::max(0, selected - listRows + 1);
    for (int i = 0; i < listRows && top + i < count; ++i) {
      const int index = top + i;
      const bool at = index == selected;
      const COLORREF fg = at && focus == 0 ? kWhite : kBlack;
      const COLORREF bg = at ? (focus == 0 ? kSelection : kFace) : kField;
      grid.Fill(listRect.column, listRect.row + i, listRect.width, 1, fg, bg);
      const std::string label = index < static_cast<int>(printers.size())
                                    ? printers[static_cast<size_t>(index)]
                                    : "PDF file";
      grid.Text(listRect.column + 1, listRect.row + i, label, fg, bg, 0, listRect.width - 2);
    }
    const int row = listRect.row + listRows + 1;
    grid.Text(box.column + 2, row, "PDF file:", selected == count - 1 ? kBlack : kGray, kFace);
    pathRect = CellRect{box.column + 12, row, inner - 10, 1};
    const int caret = Field(&grid, pathRect.column, row, pathRect.width, path, unicode_);
    if (focus == 1) {
      *cursorRow = row;
      *cursorColumn = caret;
    }
    const int buttons = box.row + box.height - 2;
    const int okColumn = box.column + box.width - 2 - 17;
    okRect = CellRect{okColumn, buttons, Button(&grid, okColumn, buttons, "OK", focus == 2), 1};
    cancelRect = CellRect{okColumn + 7, buttons,
                          Button(&grid, okColumn + 7, buttons, "Cancel", focus == 3), 1};
  };
  const auto handle = [&](const InputEvent& e) {
    if (e.type == InputEvent::Type::Mouse) {
      if (!IsPress(e)) return false;
      const MouseEvent& m = e.mouse;
      if (listRect.Contains(m.column, m.row)) {
        focus = 0;
        const int top = std::max(0, selected - listRect.height + 1);
        selected = std::min(count - 1, top + m.row - listRect.row);
      } else if (pathRect.Contains(m.column, m.row)) {
        focus = 1;
        // Going to the file name by mouse also selects the PDF entry, the only one that uses it.
        selected = count - 1;
      } else if (okRect.Contains(m.column, m.row)) {
        ok = true;
        return true;
      } else if (cancelRect.Contains(m.column, m.row)) {
        return true;
      }
      return false;
    }
    const KeyEvent& k = e.key;
    switch (k.virtualKey) {
      case VK_ESCAPE:
        return true;
      case VK_RETURN:
        // Enter accepts from wherever the focus is, except on Cancel.
        if (focus == 3) return true;
        ok = true;
        return true;
      case VK_TAB:
        focus = (focus + (k.shift ? 3 : 1)) % 4;
        return false;
      case VK_UP:
        if (focus == 0) selected = std::max(0, selected - 1);
        return false;
      case VK_DOWN:
        if (focus == 0) selected = std::min(count - 1, selected + 1);
        return false;
      case VK_SPACE:
        if (focus == 2) {
          ok = true;
          return true;
        }
        if (focus == 3) return true;
        // Not on a button, Space goes on to EditKey below, so a file name can contain blanks.
        break;
      default:
        break;
    }
    if (focus == 1) EditKey(&path, k, 4096);
    return false;
  };
  RunPiece(paint, handle);
  if (!ok) return nullptr;
  if (selected < static_cast<int>(printers.size())) {
    printer_ = printers[static_cast<size_t>(selected)];
    return MakeSpoolerPrinter(printer_, [this] { Poll(); }).release();
  }
  // An empty printer_ is what marks the PDF file as the choice, since OpenPrinter looks at
  // printer_ first. pdfPath_ is not cleared when a printer is chosen, so the dialog can offer the
  // path again.
  printer_.clear();
  pdfPath_ = Absolute(path);
  return MakePdfPrinter(pdfPath_, [this] { Poll(); }).release();
}

// Tries printer_, then pdfPath_, then a spooler printer named device, then the first one; null
// when nothing is left. The caller owns the device, and this backend must live as long as the
// device may call Poll.
PrinterDevice* TerminalBackend::OpenPrinter(const std::string& device) {
  // The destination chosen last in the print dialog; before any, the spooler's first printer.
  if (!printer_.empty()) return MakeSpoolerPrinter(printer_, [this] { Poll(); }).release();
  if (!pdfPath_.empty()) return MakePdfPrinter(pdfPath_, [this] { Poll(); }).release();
  const std::vector<std::string> printers = SpoolerPrinters();
  for (const std::string& p : printers)
    if (p == device) return MakeSpoolerPrinter(p, [this] { Poll(); }).release();
  if (!printers.empty()) return MakeSpoolerPrinter(printers.front(), [this] { Poll(); }).release();
  return nullptr;
}

// Help -------------------------------------------------------------------------------------------

void TerminalBackend::Help(HWND window, const std::string& path, UINT) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    ::MessageBox(window, ("The help file was not found:\n" + path).c_str(), ProgramName().c_str(),
                 MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The help file in the pager, with the terminal given back meanwhile.
  const char* pager = std::getenv("PAGER");
  const std::string program = pager != nullptr && *pager ? pager : "less";
  tty_->Suspend();
  pid_t pid = 0;
  // The argument list wants pointers to non-const char; program and path both stay alive until the
  // pager has ended.
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(path.c_str()),
                             nullptr};
  const bool ran = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
  if (ran) {
    int status = 0;
    // A signal can interrupt the wait while the pager still runs. Going on then would take the
    // terminal back from under it, so only EINTR repeats the call.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  tty_->Resume();
  // The pager has drawn over the terminal, so what was noted about its contents and title no
  // longer holds.
  screen_.Invalidate();
  titleWritten_ = false;
  // Reported only after Resume, because the message box needs the terminal back.
  if (!ran)
    ::MessageBox(window, ("No program could show the help file:\n" + path).c_str(),
                 ProgramName().c_str(), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace platform::terminal
