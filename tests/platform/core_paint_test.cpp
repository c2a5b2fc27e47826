// Windows, the queue and painting as the viewer relies on them: placement and sizes, paints
// only when the queue is empty, erasing only when asked, synchronous UpdateWindow, and
// ScrollWindow moving cells and the pending region.
#include <gtest/gtest.h>

#include "tests/platform/core_support.h"
#include "tests/platform/core_window_support.h"

namespace core_test {
namespace {

class CorePaint : public ::testing::Test {
 protected:
  CoreFixture core;

  // A shown window whose client area is exactly columns x rows cells, painted and idle.
  HWND SmallWindow(int columns, int rows) {
    HWND w = MakeTestWindow();
    ShowWindow(w, SW_SHOWNORMAL);
    platform::InputResize(w, columns * 8, rows * 12);
    core.Pump();
    Log().messages.clear();
    return w;
  }

  void WriteRows(HWND w, int rows) {
    HDC dc = GetDC(w);
    for (int r = 0; r < rows; ++r) {
      const std::string text = "row" + std::to_string(r);
      TextOut(dc, 0, r * 12, text.c_str(), static_cast<int>(text.size()));
    }
    ReleaseDC(w, dc);
  }

  std::string Cells(HWND w, int row, int count = 4) {
    return core.SurfaceOf(w)->Row(row).substr(0, static_cast<size_t>(count));
  }
};

TEST_F(CorePaint, PlacementAndWindowStates) {
  HWND w = MakeTestWindow();
  ASSERT_NE(w, nullptr);
  // Created hidden: WM_CREATE only; the first size comes when it shows.
  EXPECT_EQ(Log().messages, std::vector<std::string>{"create"});
  ShowWindow(w, SW_SHOWNORMAL);
  EXPECT_TRUE(Logged("size 604x375"));
  RECT outer;
  GetWindowRect(w, &outer);
  EXPECT_EQ(outer.left, 10);
  EXPECT_EQ(outer.right - outer.left, 628);
  EXPECT_EQ(outer.bottom - outer.top, 437);

  struct Step {
    platform::WindowState state;
    const char* size;
    bool iconic, zoomed;
  };
  const Step steps[] = {{platform::WindowState::Maximized, "size 616x418", false, true},
                        {platform::WindowState::Minimized, "size 0x0", true, false},
                        {platform::WindowState::Normal, "size 604x375", false, false}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.size);
    Log().messages.clear();
    platform::InputWindowState(w, s.state);
    EXPECT_TRUE(Logged(s.size));
    EXPECT_EQ(IsIconic(w), s.iconic ? TRUE : FALSE);
    EXPECT_EQ(IsZoomed(w), s.zoomed ? TRUE : FALSE);
  }
  // Back from the icon the whole client area is painted again.
  Log().messages.clear();
  core.Pump();
  EXPECT_TRUE(Logged("paint 0,0-604,375"));
}

TEST_F(CorePaint, PaintComesOnlyWhenTheQueueIsEmpty) {
  HWND w = SmallWindow(10, 5);
  PostMessage(w, WM_USER + 5, 0, 0);
  InvalidateRect(w, nullptr, FALSE);
  EXPECT_FALSE(platform::IsIdle());
  MSG msg;
  ASSERT_EQ(GetMessage(&msg, nullptr, 0, 0), 1);
  EXPECT_EQ(msg.message, WM_USER + 5);
  ASSERT_EQ(GetMessage(&msg, nullptr, 0, 0), 1);
  EXPECT_EQ(msg.message, WM_PAINT);
  DispatchMessage(&msg);
  EXPECT_TRUE(platform::IsIdle());
  // With nothing at all, GetMessage asks the backend for input and looks again.
  core.backend.steps.push_back([w] { PostMessage(w, WM_USER + 6, 0, 0); });
  ASSERT_EQ(GetMessage(&msg, nullptr, 0, 0), 1);
  EXPECT_EQ(msg.message, WM_USER + 6);
  PostQuitMessage(7);
  EXPECT_EQ(GetMessage(&msg, nullptr, 0, 0), 0);
  EXPECT_EQ(msg.wParam, 7);
}

TEST_F(CorePaint, EraseOnlyWhenAnInvalidationAskedForIt) {
  struct Case {
    BOOL first, second;
    bool erased;
  };
  const Case cases[] = {{FALSE, FALSE, false}, {TRUE, FALSE, true}, {FALSE, TRUE, true}};
  HWND w = SmallWindow(10, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << c.second);
    WriteRows(w, 1);
    const RECT cell0{0, 0, 8, 12}, cell1{8, 0, 16, 12};
    InvalidateRect(w, &cell0, c.first);
    InvalidateRect(w, &cell1, c.second);
    Log().messages.clear();
    UpdateWindow(w);  // synchronous: the paint has run when it returns
    EXPECT_EQ(Log().messages, std::vector<std::string>{"paint 0,0-16,12"});
    const Cell& first = core.SurfaceOf(w)->At(0, 0);
    EXPECT_EQ(first.glyph, c.erased ? ' ' : 'r');
    EXPECT_EQ(first.back, c.erased ? RGB(0, 0, 255) : RGB(255, 255, 255));
    EXPECT_EQ(core.SurfaceOf(w)->At(2, 0).glyph, 'w');  // outside the region
    Log().messages.clear();
    UpdateWindow(w);  // nothing left to paint
    EXPECT_TRUE(Log().messages.empty());
  }
}

TEST_F(CorePaint, PaintContextIsClippedToTheRegionAndFresh) {
  HWND w = SmallWindow(10, 5);
  WriteRows(w, 5);
  const RECT row2{0, 24, 80, 36};
  InvalidateRect(w, &row2, FALSE);
  Log().onPaint = [](HDC dc, const PAINTSTRUCT&) {
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    EXPECT_EQ(tm.tmHeight, 16);  // the default proportional font
    SelectObject(dc, GetStockObject(OEM_FIXED_FONT));
    GetTextMetrics(dc, &tm);
    EXPECT_EQ(tm.tmHeight, 12);
    for (int r = 0; r < 5; ++r) TextOut(dc, 0, r * 12, "PPPP", 4);
  };
  core.Pump();
  EXPECT_EQ(Cells(w, 1), "row1");
  EXPECT_EQ(Cells(w, 2), "PPPP");
  EXPECT_EQ(Cells(w, 3), "row3");
  EXPECT_EQ(core.SurfaceOf(w)->At(0, 2).text, RGB(0, 0, 0));
  EXPECT_EQ(core.SurfaceOf(w)->At(0, 2).back, RGB(255, 255, 255));
}

TEST_F(CorePaint, ScrollWindowMovesCellsAndLeavesOnlyTheStrip) {
  struct Case {
    int dy;
    std::vector<std::string> rows;  // after a paint that writes PPPP on every row
  };
  const Case cases[] = {
      {-12, {"row1", "row2", "row3", "row4", "PPPP"}},
      {24, {"PPPP", "PPPP", "row0", "row1", "row2"}},
      {-60, {"PPPP", "PPPP", "PPPP", "PPPP", "PPPP"}},  // the whole area is uncovered
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dy);
    HWND w = SmallWindow(10, 5);
    WriteRows(w, 5);
    ScrollWindow(w, 0, c.dy, nullptr, nullptr);
    Log().onPaint = [](HDC dc, const PAINTSTRUCT& ps) {
      EXPECT_EQ(ps.fErase, FALSE);  // the strip was erased already
      for (int r = 0; r < 5; ++r) TextOut(dc, 0, r * 12, "PPPP", 4);
    };
    core.Pump();
    for (int r = 0; r < 5; ++r) EXPECT_EQ(Cells(w, r), c.rows[static_cast<size_t>(r)]) << r;
    DestroyWindow(w);
  }
}

TEST_F(CorePaint, PendingRegionMovesWithThePixels) {
  HWND w = SmallWindow(10, 5);
  WriteRows(w, 5);
  const RECT row2{0, 24, 80, 36};
  InvalidateRect(w, &row2, FALSE);
  ScrollWindow(w, 0, -12, nullptr, nullptr);  // row 2 is now on row 1; row 4 is the strip
  Log().onPaint = [](HDC dc, const PAINTSTRUCT&) {
    for (int r = 0; r < 5; ++r) TextOut(dc, 0, r * 12, "PPPP", 4);
  };
  core.Pump();
  const std::vector<std::string> expected{"row1", "PPPP", "row3", "row4", "PPPP"};
  for (int r = 0; r < 5; ++r) EXPECT_EQ(Cells(w, r), expected[static_cast<size_t>(r)]) << r;
}

TEST_F(CorePaint, ResizeInvalidatesAsTheClassAsks) {
  for (UINT style : {UINT{0}, UINT(CS_HREDRAW | CS_VREDRAW)}) {
    SCOPED_TRACE(style);
    HWND w = MakeTestWindow(style);
    ShowWindow(w, SW_SHOWNORMAL);
    platform::InputResize(w, 80, 60);
    core.Pump();
    Log().messages.clear();
    platform::InputResize(w, 96, 60);
    EXPECT_TRUE(Logged("size 96x60"));
    core.Pump();
    EXPECT_TRUE(Logged(style == 0 ? "paint 80,0-96,60" : "paint 0,0-96,60"));
    DestroyWindow(w);
  }
}

}  // namespace
}  // namespace core_test
