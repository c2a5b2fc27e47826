// A second view of the document the main window shows, as a filtered view will be: a View of
// its own painted into a window of its own, while the main window's view goes on as before.
#include <gtest/gtest.h>

#include <string>

#include "platform/cells/cells.h"
#include "platform/core/backend.h"
#include "tests/display/display_support.h"
#include "tests/line_support.h"

namespace {

LRESULT PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}

class SecondView : public DisplayTest {
 protected:
  void TearDown() override {
    if (second_ != nullptr) DestroyWindow(second_);
    DisplayTest::TearDown();
  }
  // The second window, as large as the main one.
  void MakeWindow() {
    WNDCLASS wc;
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "QvSecondView";
    RegisterClass(&wc);
    RECT outer;
    GetWindowRect(window(), &outer);
    second_ =
        CreateWindow("QvSecondView", "second", WS_OVERLAPPEDWINDOW, 0, 0, outer.right - outer.left,
                     outer.bottom - outer.top, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(second_, nullptr);
    ShowWindow(second_, SW_SHOW);
  }
  // Paints the second view, then answers the text of its row r (from the second cell on, where
  // the text starts).
  std::string PaintedRow(View& view, int r) {
    InvalidateRect(second_, nullptr, TRUE);
    PaintTextView(second_, viewer.document, view, viewer.options, kNoLine);
    const auto* cells =
        dynamic_cast<const platform::headless::CellSurface*>(platform::GetSurface(second_));
    if (cells == nullptr) return "no cells";
    std::string text;
    for (int c = 1; c < 11 && c < cells->Columns(); ++c)
      text += static_cast<char>(cells->At(c, r).glyph);
    return text;
  }
  HWND second_ = nullptr;
};

TEST_F(SecondView, PaintsItsOwnLinesAndLeavesTheMainViewAsItWas) {
  Open("lines.txt", qvtest::NumberedLines(400));
  MakeWindow();
  View second = viewer.view;  // the same font and client size, a place of its own
  second.firstPaintDone = 0;
  second.targetTopLine = LineNumber(300);
  EXPECT_EQ(PaintedRow(second, 0), "line 00300");
  EXPECT_EQ(second.topLine, 300);
  EXPECT_EQ(viewer.view.topLine, 0);
  EXPECT_EQ(Text(0), " line 00000");

  // The main view moves on; the second stays where it was, whatever the window now holds.
  SendMessage(window(), WM_VSCROLL, SB_PAGEDOWN, 0);  // as Page Down does
  session_->Pump();
  const LineNumber mainTop = viewer.view.topLine;
  EXPECT_GT(mainTop, 0);
  EXPECT_EQ(PaintedRow(second, 1), "line 00301");
  EXPECT_EQ(second.topLine, 300);
  EXPECT_EQ(viewer.view.topLine, mainTop);
  EXPECT_EQ(Text(0), " line " + std::string(5 - std::to_string(mainTop.get()).size(), '0') +
                         std::to_string(mainTop.get()));
}

}  // namespace
