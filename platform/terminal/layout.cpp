// Menu-bar titles and dialog boxes fitted to the terminal.
#include "platform/terminal/layout.h"

#include <algorithm>

namespace platform::terminal {
namespace {

// A title cut to length shown characters, its mark kept when the mnemonic is among them.
std::string Shortened(const std::string& text, size_t length) {
  size_t at = 0;
  const std::string shown = ShownText(text, &at);
  std::string out;
  for (size_t i = 0; i < shown.size() && i < length; ++i) {
    if (i == at) out.push_back('&');
    if (shown[i] == '&') out.push_back('&');  // a literal one stays literal
    out.push_back(shown[i]);
  }
  return out;
}

// The least a title keeps: up to and including its mnemonic (its first character without one).
size_t Least(const std::string& text) {
  size_t at = 0;
  const std::string shown = ShownText(text, &at);
  if (shown.empty()) return 0;
  return at == std::string::npos ? 1 : at + 1;
}

bool IsGroupBox(const LaidControl& c) {
  return c.kind == ControlKind::GroupBox;
}

bool Inside(const CellRect& inner, const CellRect& group) {
  return inner.row > group.row && inner.row < group.row + group.height - 1 &&
         inner.column > group.column && inner.column < group.column + group.width - 1;
}

// Lines from first, count long, of which `needed` says which hold something: takes away free
// ones, a line of the longest free run each time, until excess are gone or none is free.
// Answers each line's new place (its offset from first), -1 for one taken away.
std::vector<int> Squeeze(const std::vector<bool>& needed, int excess) {
  std::vector<bool> gone(needed.size(), false);
  while (excess > 0) {
    size_t bestStart = 0, bestLength = 0;
    for (size_t i = 0; i < needed.size();) {
      if (needed[i] || gone[i]) {
        ++i;
        continue;
      }
      size_t j = i;
      size_t length = 0;
      while (j < needed.size() && !needed[j]) {
        if (!gone[j]) ++length;
        ++j;
      }
      if (length > bestLength) {
        bestStart = i;
        bestLength = length;
      }
      i = j;
    }
    if (bestLength == 0) break;
    // The last line of the run that is still there.
    size_t at = bestStart;
    for (size_t k = bestStart; k < needed.size() && !needed[k]; ++k)
      if (!gone[k]) at = k;
    gone[at] = true;
    --excess;
  }
  std::vector<int> place(needed.size(), -1);
  int next = 0;
  for (size_t i = 0; i < needed.size(); ++i)
    if (!gone[i]) place[i] = next++;
  return place;
}

// The new place of line (from first) after Squeeze: a line taken away goes to the next kept
// one (the last one, past the end).
int Placed(const std::vector<int>& place, int line) {
  if (place.empty()) return line;
  for (size_t i = static_cast<size_t>(std::clamp<int>(line, 0, static_cast<int>(place.size()) - 1));
       i < place.size(); ++i)
    if (place[i] >= 0) return place[i];
  for (size_t i = place.size(); i-- > 0;)
    if (place[i] >= 0) return place[i];
  return 0;
}

// How many lines of [from, from + count) Squeeze kept (at least one).
int Kept(const std::vector<int>& place, int from, int count) {
  int n = 0;
  for (int i = from; i < from + count; ++i)
    if (i >= 0 && i < static_cast<int>(place.size()) && place[static_cast<size_t>(i)] >= 0) ++n;
  return std::max(1, n);
}

// A control whose text is what it draws: a static, a radio button, a check box.
bool IsLabelled(const LaidControl& c) {
  switch (c.kind) {
    case ControlKind::Static:
    case ControlKind::RadioButton:
    case ControlKind::AutoRadioButton:
    case ControlKind::CheckBox:
    case ControlKind::AutoCheckBox:
      return true;
    default:
      return false;
  }
}

bool ShareARow(const LaidControl& a, const LaidControl& b) {
  const int aRow = a.cells.row + a.drawnRow, bRow = b.cells.row + b.drawnRow;
  return aRow < bRow + b.drawnRows && bRow < aRow + a.drawnRows;
}

// One blank between what a control draws and the next control to its right on a row it
// shares (group boxes are widened on their own, after this).
void PushApartOnRows(std::vector<LaidControl>* controls) {
  std::vector<LaidControl>& all = *controls;
  // Each push moves a column right and none left: a pass without one is the end.
  for (size_t pass = 0; pass <= all.size(); ++pass) {
    bool pushed = false;
    for (size_t i = 0; i < all.size() && !pushed; ++i) {
      if (IsGroupBox(all[i])) continue;
      const int end = all[i].cells.column + std::max(1, all[i].drawnWidth);  // its first free
      for (size_t j = 0; j < all.size() && !pushed; ++j) {
        if (j == i || IsGroupBox(all[j]) || all[j].cells.column <= all[i].cells.column ||
            !ShareARow(all[i], all[j]))
          continue;
        const int need = end + 1 - all[j].cells.column;
        if (need <= 0) continue;
        const int from = all[j].cells.column;
        for (LaidControl& c : all) {
          if (c.cells.column >= from) {
            c.cells.column += need;
          } else if (IsGroupBox(c) && c.cells.column + c.cells.width > from) {
            c.cells.width += need;  // a frame across the column holds what moved
          }
        }
        pushed = true;
      }
    }
    if (!pushed) return;
  }
}

}  // namespace

int BarTitleWidth(const std::string& text) {
  return static_cast<int>(ShownText(text).size()) + 2;
}

std::vector<BarTitle> LayOutMenuBar(const std::vector<std::string>& titles, int columns, int open) {
  std::vector<BarTitle> out(titles.size());
  const auto total = [&](size_t length) {
    int sum = 1;
    for (const std::string& t : titles)
      sum += static_cast<int>(std::max(Least(t), std::min(length, ShownText(t).size()))) + 2;
    return sum;
  };
  size_t longest = 0;
  for (const std::string& t : titles) longest = std::max(longest, ShownText(t).size());
  size_t length = longest;
  while (length > 1 && total(length) > columns) --length;
  for (size_t i = 0; i < titles.size(); ++i)
    out[i].text = Shortened(titles[i], std::max(Least(titles[i]), length));
  // Still too wide: the titles from the first that keeps the open one in view.
  size_t first = 0;
  const auto fits = [&](size_t from) {
    int column = 1;
    for (size_t i = from; i < titles.size(); ++i) {
      column += BarTitleWidth(out[i].text);
      if (open >= 0 && i == static_cast<size_t>(open)) return column <= columns;
    }
    return open < 0;
  };
  if (total(length) > columns && open >= 0)
    while (first < titles.size() && !fits(first)) ++first;
  int column = 1;
  for (size_t i = 0; i < titles.size(); ++i) {
    if (i < first) continue;
    const int width = BarTitleWidth(out[i].text);
    if (column + width > columns && i != first) break;
    out[i].column = column;
    column += width;
  }
  return out;
}

int DrawnWidth(ControlKind kind, const CellRect& cells, const std::string& text) {
  const int shown = static_cast<int>(ShownText(text).size());
  switch (kind) {
    case ControlKind::Static:
      return text.find('\n') == std::string::npos && cells.height == 1
                 ? std::max(cells.width, shown)
                 : cells.width;
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
      return std::max(cells.width, shown + 4);
    case ControlKind::RadioButton:
    case ControlKind::AutoRadioButton:
    case ControlKind::CheckBox:
    case ControlKind::AutoCheckBox:
      return std::max(cells.width, shown + 4);
    case ControlKind::ComboBox:
      return std::max(4, cells.width);
    case ControlKind::ScrollBar:
      return std::max(3, cells.width);
    default:
      return std::max(1, cells.width);
  }
}

DialogFit FitDialog(int clientColumns, int clientRows, const std::vector<LaidControl>& given,
                    int columns, int rows, int focused) {
  std::vector<LaidControl> controls = given;
  // A button's mark takes more cells than the desktop's, and cells round: a control that
  // would run into the next one on its row, or touch it, moves that one and everything from
  // its column on to the right, so that a column stays a column.
  PushApartOnRows(&controls);
  // A group box widens to hold what it groups, with a blank before its border; what stands
  // right of it moves along.
  std::vector<size_t> groups;
  for (size_t i = 0; i < controls.size(); ++i)
    if (IsGroupBox(controls[i])) groups.push_back(i);
  std::stable_sort(groups.begin(), groups.end(), [&](size_t a, size_t b) {
    return controls[a].cells.column < controls[b].cells.column;
  });
  for (size_t g : groups) {
    const CellRect frame = controls[g].cells;
    const int border = frame.column + frame.width - 1;
    int need = 0;
    for (size_t i = 0; i < controls.size(); ++i)
      if (i != g && Inside(controls[i].cells, frame))
        need = std::max(need, controls[i].cells.column + controls[i].drawnWidth + 1 - border);
    if (need <= 0) continue;
    for (size_t i = 0; i < controls.size(); ++i)
      if (i != g && controls[i].cells.column > border) controls[i].cells.column += need;
    controls[g].cells.width += need;
  }
  // The frame around the client area and everything drawn in it, from the client's origin.
  int right = clientColumns, bottom = clientRows;  // the frame's far column and row
  for (const LaidControl& c : controls) {
    const int across = IsGroupBox(c) ? c.cells.width : std::max(c.cells.width, c.drawnWidth);
    // A label that reaches the client area's edge keeps a blank before the frame (a field drawn to
    // its edge stays there).
    const int end = c.cells.column + across;
    right = std::max(right, end >= clientColumns && IsLabelled(c) ? end + 1 : end);
    bottom =
        std::max(bottom, c.cells.row + (IsGroupBox(c) ? c.cells.height : c.drawnRow + c.drawnRows));
  }
  const int width = right + 2, height = bottom + 2;  // lines -1 .. right, -1 .. bottom
  // Lines that nothing is drawn on go while the box is larger than the terminal.
  std::vector<bool> neededRows(static_cast<size_t>(height), false);
  std::vector<bool> neededColumns(static_cast<size_t>(width), false);
  const auto mark = [](std::vector<bool>* lines, int from, int count) {
    for (int i = from; i < from + count; ++i)
      if (i + 1 >= 0 && i + 1 < static_cast<int>(lines->size()))
        (*lines)[static_cast<size_t>(i + 1)] = true;
  };
  mark(&neededRows, -1, 1);
  mark(&neededRows, bottom, 1);
  mark(&neededColumns, -1, 1);
  mark(&neededColumns, right, 1);
  for (const LaidControl& c : controls) {
    if (IsGroupBox(c)) {
      mark(&neededRows, c.cells.row, 1);
      mark(&neededRows, c.cells.row + c.cells.height - 1, 1);
      mark(&neededColumns, c.cells.column, 1);
      mark(&neededColumns, c.cells.column + c.cells.width - 1, 1);
    } else {
      mark(&neededRows, c.cells.row + c.drawnRow, c.drawnRows);
      mark(&neededColumns, c.cells.column, std::max(1, c.drawnWidth));
    }
  }
  const std::vector<int> rowPlace = Squeeze(neededRows, height - rows);
  const std::vector<int> columnPlace = Squeeze(neededColumns, width - columns);
  // Lines from the frame (-1) on, as placed.
  const auto row = [&](int r) { return Placed(rowPlace, r + 1) - 1; };
  const auto column = [&](int c) { return Placed(columnPlace, c + 1) - 1; };
  DialogFit fit;
  fit.box.width = column(right) + 2;
  fit.box.height = row(bottom) + 2;
  fit.box.column = std::max(0, (columns - fit.box.width) / 2);
  fit.box.row = std::max(0, (rows - fit.box.height) / 2);
  std::vector<CellRect> placed;
  for (const LaidControl& c : controls) {
    CellRect r;
    r.column = column(c.cells.column);
    if (IsGroupBox(c)) {
      r.row = row(c.cells.row);
      r.height = row(c.cells.row + c.cells.height - 1) - r.row + 1;
      r.width = column(c.cells.column + c.cells.width - 1) - r.column + 1;
    } else {
      r.row = row(c.cells.row + c.drawnRow);
      r.height = Kept(rowPlace, c.cells.row + c.drawnRow + 1, c.drawnRows);
      r.width = Kept(columnPlace, c.cells.column + 1, c.cells.width);
    }
    placed.push_back(r);
  }
  const auto isButton = [&](size_t i) {
    return controls[i].kind == ControlKind::PushButton ||
           controls[i].kind == ControlKind::DefPushButton;
  };
  // Still taller than the terminal: the rest scrolls in the rows above the bar (from the
  // frame's top row on), so that the focused control shows.
  const bool bar = fit.box.height > rows && rows >= 4;
  if (bar) {
    const int above = rows - 2;  // the rows the scrolled part shows, the frame's top among them
    int inside = 0;              // the focused control's row in the box
    if (focused >= 0 && static_cast<size_t>(focused) < placed.size() &&
        !isButton(static_cast<size_t>(focused)))
      inside = placed[static_cast<size_t>(focused)].row + 1;
    fit.box.row = -std::clamp(inside - above / 2, 0, std::max(0, fit.box.height - above));
    fit.barRow = rows - 2;
  }
  for (CellRect r : placed) {
    r.column += fit.box.column + 1;
    r.row += fit.box.row + 1;
    fit.controls.push_back(r);
  }
  if (bar) {
    // The buttons side by side from the box's right edge, in their order.
    int buttons = 0;
    for (size_t i = 0; i < controls.size(); ++i)
      if (isButton(i)) buttons += controls[i].drawnWidth + 1;
    int at = std::max(fit.box.column + 1, fit.box.column + fit.box.width - 1 - buttons);
    for (size_t i = 0; i < controls.size(); ++i) {
      if (!isButton(i)) continue;
      fit.controls[i] = CellRect{at, fit.barRow, controls[i].drawnWidth, 1};
      at += controls[i].drawnWidth + 1;
    }
  }
  return fit;
}

}  // namespace platform::terminal
