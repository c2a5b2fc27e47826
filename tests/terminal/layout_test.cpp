// What fits where, without a terminal: the menu bar's titles at every width, and dialogs
// fitted to terminals smaller than they were drawn for.
#include "platform/terminal/layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace platform::terminal {
namespace {

const std::vector<std::string> kTitles = {"&File",      "&Options", "&Mark", "&Print",
                                          "&Clipboard", "&Search",  "&Help"};

TEST(TerminalMenuBar, WholeTitlesWhileTheyFit) {
  const std::vector<BarTitle> bar = LayOutMenuBar(kTitles, 80, -1);
  int column = 1;
  for (size_t i = 0; i < bar.size(); ++i) {
    EXPECT_EQ(bar[i].text, kTitles[i]);
    EXPECT_EQ(bar[i].column, column);
    column += BarTitleWidth(kTitles[i]);
  }
}

// At every width each title can be reached: the open one is shown whole within the bar, every
// title shown keeps its mnemonic, and shown titles do not overlap.
TEST(TerminalMenuBar, EveryTitleReachableAtEveryWidth) {
  for (int columns = 4; columns <= 80; ++columns) {
    for (int open = -1; open < static_cast<int>(kTitles.size()); ++open) {
      SCOPED_TRACE(std::to_string(columns) + " columns, open " + std::to_string(open));
      const std::vector<BarTitle> bar = LayOutMenuBar(kTitles, columns, open);
      ASSERT_EQ(bar.size(), kTitles.size());
      int end = 0;
      int shown = 0;
      for (size_t i = 0; i < bar.size(); ++i) {
        if (bar[i].column < 0) continue;
        ++shown;
        EXPECT_EQ(MnemonicOf(bar[i].text), MnemonicOf(kTitles[i]));
        EXPECT_GE(bar[i].column, std::max(1, end));
        end = bar[i].column + BarTitleWidth(bar[i].text);
        EXPECT_LE(end, columns);
      }
      EXPECT_GT(shown, 0);
      if (open >= 0) {
        EXPECT_GE(bar[static_cast<size_t>(open)].column, 1);
      }
      // The whole bar fits from 52 columns on, and shortened ones from 22.
      if (columns >= 22) {
        EXPECT_EQ(shown, 7);
      }
    }
  }
}

TEST(TerminalMenuBar, ShortenedTitlesKeepTheirMnemonicAndLiteralAmpersands) {
  const std::vector<std::string> titles = {"E&xit", "Fish && Chips", "&Tools"};
  const std::vector<BarTitle> bar = LayOutMenuBar(titles, 12, -1);
  EXPECT_EQ(bar[0].text, "E&x");  // never cut before the mnemonic
  EXPECT_EQ(ShownText(bar[1].text), "F");
  EXPECT_EQ(bar[2].text, "&T");
  const std::vector<BarTitle> wider = LayOutMenuBar(titles, 25, -1);
  EXPECT_EQ(wider[1].text, "Fish && Ch");  // a literal '&' stays one
}

LaidControl Control(ControlKind kind, int column, int row, int width, int height, int drawn = 0) {
  LaidControl c;
  c.kind = kind;
  c.cells = CellRect{column, row, width, height};
  c.drawnWidth = drawn > 0 ? drawn : width;
  if (kind == ControlKind::GroupBox) c.drawnRows = height;
  return c;
}

bool Within(const CellRect& inner, const CellRect& outer) {
  return inner.column >= outer.column && inner.row >= outer.row &&
         inner.column + inner.width <= outer.column + outer.width &&
         inner.row + inner.height <= outer.row + outer.height;
}

// A label wider than its group box's inside widens the box; what stands right of the box moves
// with its edge, what stands left stays.
TEST(TerminalDialogFit, GroupBoxesHoldTheirLabels) {
  const std::vector<LaidControl> controls = {
      Control(ControlKind::GroupBox, 2, 1, 12, 5),
      Control(ControlKind::AutoRadioButton, 4, 2, 8, 1, 16),  // "( ) Hex (binary)"
      Control(ControlKind::GroupBox, 16, 1, 10, 5),
      Control(ControlKind::AutoCheckBox, 17, 2, 8, 1, 16),
      Control(ControlKind::Edit, 0, 7, 20, 1),
  };
  const DialogFit fit = FitDialog(30, 9, controls, 80, 24, -1);
  const CellRect& first = fit.controls[0];
  const CellRect& label = fit.controls[1];
  EXPECT_LT(label.column + 16, first.column + first.width);  // inside the right border
  const CellRect& second = fit.controls[2];
  EXPECT_GT(second.column, first.column + first.width - 1);
  EXPECT_LT(fit.controls[3].column + 16, second.column + second.width);
  EXPECT_EQ(fit.controls[4].column, first.column - 2);  // left of both: unmoved
  EXPECT_TRUE(Within(second, fit.box));
  EXPECT_GE(fit.box.column + fit.box.width, fit.controls[3].column + 16 + 2);
}

// Two columns of radio buttons whose labels run past their cells (the Find dialog's): a label
// that would touch the next column moves that column, and all right of it, along, so that each
// row keeps a blank between its controls and the column stays one; what lies left of it or on
// rows it does not share stays; what then runs past the client keeps a blank before the frame.
TEST(TerminalDialogFit, ControlsOnARowKeepABlankBetweenThem) {
  const std::vector<LaidControl> controls = {
      Control(ControlKind::AutoRadioButton, 2, 3, 10, 1, 8),    // "( ) Text"
      Control(ControlKind::AutoRadioButton, 2, 4, 21, 1, 22),   // "( ) Regular expression"
      Control(ControlKind::AutoRadioButton, 24, 3, 13, 1, 13),  // "( ) Forward"
      Control(ControlKind::AutoRadioButton, 24, 4, 13, 1, 14),  // "( ) Backward"
      Control(ControlKind::AutoCheckBox, 24, 5, 15, 1, 15),     // "[ ] Ignore Case"
      Control(ControlKind::DefPushButton, 15, 7, 10, 1),
      Control(ControlKind::PushButton, 27, 7, 10, 1),
  };
  const DialogFit fit = FitDialog(39, 9, controls, 80, 24, -1);
  const auto end = [&](size_t i) { return fit.controls[i].column + controls[i].drawnWidth; };
  EXPECT_LT(end(1), fit.controls[3].column) << "a blank after \"Regular expression\"";
  for (size_t i : {3u, 4u}) EXPECT_EQ(fit.controls[i].column, fit.controls[2].column);
  EXPECT_EQ(fit.controls[0].column, fit.box.column + 1 + 2);
  EXPECT_EQ(fit.controls[5].column, fit.box.column + 1 + 15) << "left of the column: stays";
  EXPECT_EQ(fit.controls[6].column - fit.controls[2].column, 27 - 24) << "right of it: moves";
  EXPECT_LT(end(4), fit.box.column + fit.box.width - 1) << "a blank before the frame";
  // Where the template leaves a blank already, nothing moves; a field drawn to the client's
  // edge stays against the frame.
  const std::vector<LaidControl> apart = {Control(ControlKind::AutoRadioButton, 2, 3, 10, 1, 21),
                                          Control(ControlKind::AutoRadioButton, 24, 3, 13, 1),
                                          Control(ControlKind::Edit, 1, 5, 38, 1)};
  const DialogFit kept = FitDialog(39, 9, apart, 80, 24, -1);
  EXPECT_EQ(kept.controls[1].column - kept.controls[0].column, 22);
  EXPECT_EQ(kept.box.width, 41);
}

// A label that reaches its group box's border widens the box by one more cell, and a frame
// across a column that moves widens with it.
TEST(TerminalDialogFit, GroupBoxesKeepABlankBeforeTheirBorder) {
  const std::vector<LaidControl> controls = {
      Control(ControlKind::GroupBox, 1, 1, 20, 5),
      Control(ControlKind::AutoRadioButton, 3, 2, 8, 1, 12),
      Control(ControlKind::AutoRadioButton, 14, 2, 6, 1, 6),   // pushed from 14 to 16
      Control(ControlKind::AutoRadioButton, 3, 3, 17, 1, 17),  // ends on the border's column
  };
  const DialogFit fit = FitDialog(30, 7, controls, 80, 24, -1);
  const CellRect& group = fit.controls[0];
  const int border = group.column + group.width - 1;
  EXPECT_EQ(fit.controls[2].column - fit.controls[1].column, 13);
  for (size_t i = 1; i < controls.size(); ++i)
    EXPECT_LT(fit.controls[i].column + controls[i].drawnWidth, border) << i;
}

// A box taller than the terminal loses empty rows, widest gaps first, and keeps every control
// on a row of its own in the order it had, its buttons included.
TEST(TerminalDialogFit, TallBoxLosesEmptyRowsUntilItFits) {
  std::vector<LaidControl> controls;
  for (int row : {0, 1, 6, 7, 14, 30, 33})
    controls.push_back(Control(ControlKind::Static, 1, row, 10, 1));
  controls.push_back(Control(ControlKind::DefPushButton, 20, 36, 8, 3));  // drawn on its middle
  controls.back().drawnRow = 1;
  struct Case {
    int rows;
    bool fits;
  };
  for (const Case c : {Case{24, true}, Case{14, true}, Case{10, true}, Case{9, false}}) {
    SCOPED_TRACE(c.rows);
    const DialogFit fit = FitDialog(30, 40, controls, 80, c.rows, 7);
    EXPECT_EQ(fit.box.height <= c.rows, c.fits);
    for (size_t i = 1; i < fit.controls.size() - 1; ++i)
      EXPECT_LT(fit.controls[i - 1].row, fit.controls[i].row);
    if (!c.fits) {
      // The button stands on the bar at the foot, inside the box.
      EXPECT_EQ(fit.barRow, c.rows - 2);
      EXPECT_EQ(fit.controls[7].row, fit.barRow);
      EXPECT_TRUE(Within(fit.controls[7], CellRect{fit.box.column, 0, fit.box.width, c.rows}));
      continue;
    }
    EXPECT_EQ(fit.barRow, -1);
    for (const CellRect& r : fit.controls) EXPECT_TRUE(Within(r, fit.box));
    EXPECT_EQ(fit.box.row, (c.rows - fit.box.height) / 2);
  }
  // Where it fits as drawn, nothing moves but the box, which is centred.
  const DialogFit whole = FitDialog(30, 40, controls, 80, 60, -1);
  EXPECT_EQ(whole.box.height, 42);
  EXPECT_EQ(whole.controls[5].row - whole.controls[0].row, 30);
}

TEST(TerminalDialogFit, WideBoxLosesEmptyColumnsAndIsCentred) {
  const std::vector<LaidControl> controls = {
      Control(ControlKind::Static, 0, 0, 6, 1),
      Control(ControlKind::PushButton, 30, 0, 8, 1),
  };
  for (int columns : {80, 60}) {
    const DialogFit fit = FitDialog(40, 2, controls, columns, 24, -1);
    EXPECT_EQ(fit.box.width, 42);
    EXPECT_EQ(fit.box.column, (columns - 42) / 2);  // centred anew at each size
  }
  const DialogFit narrow = FitDialog(40, 2, controls, 20, 24, -1);
  EXPECT_LE(narrow.box.width, 20);
  EXPECT_EQ(narrow.box.column, 0);
  EXPECT_GT(narrow.controls[1].column, narrow.controls[0].column + 5);
  EXPECT_TRUE(Within(narrow.controls[1], narrow.box));
}

// Too tall even without its empty rows: the buttons stand side by side on a bar at the foot,
// and the rest scrolls above it so that the focused control shows, whichever it is.
TEST(TerminalDialogFit, TallestBoxScrollsAboveABarOfItsButtons) {
  std::vector<LaidControl> controls;
  for (int row = 0; row < 20; ++row) controls.push_back(Control(ControlKind::Edit, 1, row, 10, 1));
  controls.push_back(Control(ControlKind::DefPushButton, 14, 0, 6, 1));
  controls.push_back(Control(ControlKind::PushButton, 14, 2, 10, 1));
  constexpr int kRows = 8;
  for (int focused = 0; focused < 22; ++focused) {
    SCOPED_TRACE(focused);
    const DialogFit fit = FitDialog(26, 20, controls, 40, kRows, focused);
    ASSERT_EQ(fit.barRow, kRows - 2);
    const CellRect& ok = fit.controls[20];
    const CellRect& cancel = fit.controls[21];
    EXPECT_EQ(ok.row, fit.barRow);
    EXPECT_EQ(cancel.row, fit.barRow);
    EXPECT_EQ(cancel.column, ok.column + ok.width + 1);
    EXPECT_LT(cancel.column + cancel.width, fit.box.column + fit.box.width);
    if (focused < 20) {
      const int row = fit.controls[static_cast<size_t>(focused)].row;
      EXPECT_GE(row, 0);
      EXPECT_LT(row, fit.barRow - 1);  // above the bar's line
    }
  }
}

}  // namespace
}  // namespace platform::terminal
