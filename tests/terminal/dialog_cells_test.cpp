// Where a dialog's controls land in cells: a label and the bar or field beside it share a row
// although their pixel rectangles start a few pixels apart.
#include <gtest/gtest.h>

#include "platform/terminal/backend.h"

namespace {

using platform::terminal::CellsOfControl;

struct Beside {
  const char* what;
  RECT label, control;  // pixels from the dialog's origin (dialog units times two)
};

// The colour dialog's labels and their bars.
constexpr Beside kBeside[] = {
    {"Red", {38, 48, 70, 64}, {94, 50, 302, 68}},
    {"Green", {26, 70, 70, 86}, {94, 72, 302, 90}},
    {"Blue", {38, 92, 70, 108}, {94, 94, 302, 112}},
};

TEST(TerminalDialogCells, LabelAndTheControlBesideItShareARow) {
  for (const Beside& b : kBeside) {
    const auto label = CellsOfControl(b.label), control = CellsOfControl(b.control);
    EXPECT_EQ(label.row, control.row) << b.what;
    EXPECT_LT(label.column + label.width, control.column + 1) << b.what;
  }
}

TEST(TerminalDialogCells, TallControlStartsAtTheFirstRowItCovers) {
  // A list of several rows: from the first cell whose top it covers, as many rows as it covers.
  const auto list = CellsOfControl(RECT{16, 30, 116, 90});
  EXPECT_EQ(list.column, 2);
  EXPECT_EQ(list.row, 3);
  EXPECT_EQ(list.width, 13);
  EXPECT_EQ(list.height, 5);
}

}  // namespace
