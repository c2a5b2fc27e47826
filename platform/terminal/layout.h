// What fits where on a terminal of a given size: the menu bar's titles, and a dialog's box with
// its controls. Pure arithmetic on cells, so that every size can be checked without a terminal.
#pragma once

#include <string>
#include <vector>

#include "platform/core/backend.h"

namespace platform::terminal {

// Where a cell is, as the composed screen places things.
struct CellRect {
  int column = 0, row = 0, width = 0, height = 0;
  bool Contains(int c, int r) const {
    return c >= column && r >= row && c < column + width && r < row + height;
  }
  bool operator==(const CellRect&) const = default;
};

// A title of the menu bar: its first column (its blank before the text) and its text with the
// mnemonic's mark, shortened where the bar is narrow; column -1 when it is not shown.
struct BarTitle {
  int column = -1;
  std::string text;
};
// Cells a title takes on the bar: its text with a blank on each side.
int BarTitleWidth(const std::string& text);
// The titles laid out from column 1 within columns: whole while they fit; then each cut to the
// same length (never before its mnemonic); where even that does not fit, the titles from one
// that keeps `open` (a popup's index, or -1) in view, with the cut-off ones not shown.
std::vector<BarTitle> LayOutMenuBar(const std::vector<std::string>& titles, int columns, int open);

// A control of a dialog as the layout sees it: its cells from the client area's origin
// (CellsOfControl), and the cells its drawing needs across (a label's text runs past a rect
// narrower than the text).
struct LaidControl {
  ControlKind kind = ControlKind::Static;
  CellRect cells;
  int drawnWidth = 0;
  int drawnRow = 0, drawnRows = 1;  // the rows it draws on, from cells.row (a group box: all)
};
// The cells a control draws across: its text with what the kind draws around it.
int DrawnWidth(ControlKind kind, const CellRect& cells, const std::string& text);

struct DialogFit {
  CellRect box;  // the frame, on the terminal
  // In the order given, on the terminal: a group box's frame; of the other kinds, the rows
  // they draw on and their cells across.
  std::vector<CellRect> controls;
  // A box still taller than the terminal scrolls, and its push buttons stand on a bar at the
  // terminal's foot: this row (the frame's foot below it), or -1 without a bar.
  int barRow = -1;
};
// A dialog of clientColumns x clientRows cells on a terminal of columns x rows: a control that
// would run into or touch the next one on its row moves that one's column (and all right of
// it) along, a group box widens to hold what it groups (what stands right of it moves along),
// a label keeps a blank before a border or the frame; a box larger than the
// terminal loses rows and columns that nothing is drawn on, the widest gaps first, until it
// fits; the box is centred. A box that still does not fit starts at the terminal's edge; one
// still taller than the terminal puts its push buttons side by side on a bar at the foot and
// scrolls the rest above it so that the control `focused` (an index, or -1) shows.
DialogFit FitDialog(int clientColumns, int clientRows, const std::vector<LaidControl>& controls,
                    int columns, int rows, int focused);

}  // namespace platform::terminal
