// Timers, dropped files and menu items added at run time, as the viewer relies on them: a
// timer's message comes after everything else and once however often it elapsed, dies with its
// window; a drop reaches only a window that takes it; items go in and out where they are told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/core_support.h"
#include "tests/platform/core_window_support.h"

namespace core_test {
namespace {

class CoreTimersDrops : public ShownWindowTest {
 protected:
  // The messages of interest in the order the window got them.
  std::vector<UINT> Order() {
    core.Pump();
    std::vector<UINT> out;
    for (const MSG& m : Log().raw) {
      if (m.message == WM_TIMER || m.message == WM_PAINT || m.message == WM_USER ||
          m.message == WM_DROPFILES) {
        out.push_back(m.message);
      }
    }
    Log().raw.clear();
    return out;
  }
};

TEST_F(CoreTimersDrops, TimerComesAfterPostedMessagesAndPaintsAndOnceHoweverOftenItElapsed) {
  EXPECT_EQ(SetTimer(w, 7, 250), 7);
  EXPECT_TRUE(platform::IsIdle());  // set, not yet elapsed
  platform::InputTimers();
  platform::InputTimer(w, 7);
  EXPECT_FALSE(platform::IsIdle());
  InvalidateRect(w, nullptr, TRUE);
  PostMessage(w, WM_USER, 0, 0);
  EXPECT_EQ(Order(), (std::vector<UINT>{WM_USER, WM_PAINT, WM_TIMER}));
  EXPECT_TRUE(platform::IsIdle());
  platform::InputTimers();
  core.Pump();
  ASSERT_FALSE(Log().raw.empty());
  EXPECT_EQ(Log().raw.back().message, WM_TIMER);
  EXPECT_EQ(Log().raw.back().wParam, 7);
}

TEST_F(CoreTimersDrops, KilledTimersAndTimersOfDestroyedWindowsNeverCome) {
  EXPECT_EQ(SetTimer(w, 0, 250), 0);  // id 0 is no timer
  EXPECT_EQ(SetTimer(nullptr, 3, 250), 0);
  ASSERT_EQ(SetTimer(w, 3, 250), 3);
  ASSERT_EQ(SetTimer(w, 3, 100), 3);  // set again: still one timer, the new period
  ASSERT_EQ(platform::GetTimers().size(), 1u);
  EXPECT_EQ(platform::GetTimers()[0].elapse, 100);
  platform::InputTimers();
  EXPECT_EQ(KillTimer(w, 3), TRUE);
  EXPECT_EQ(KillTimer(w, 3), FALSE);
  EXPECT_TRUE(Order().empty());  // elapsed before it was killed: still nothing

  SetTimer(w, 4, 250);
  platform::InputTimers();
  DestroyWindow(w);
  EXPECT_TRUE(platform::GetTimers().empty());
  EXPECT_TRUE(platform::IsIdle());
}

TEST_F(CoreTimersDrops, DropReachesOnlyAWindowThatTakesFilesAndInput) {
  const std::vector<std::string> paths = {"/tmp/first.txt", "/tmp/second name.txt"};
  EXPECT_FALSE(platform::AcceptsDroppedFiles(w));
  EXPECT_FALSE(platform::InputDropFiles(w, paths));
  DragAcceptFiles(w, TRUE);
  EXPECT_FALSE(platform::InputDropFiles(w, {}));
  EnableWindow(w, FALSE);
  EXPECT_FALSE(platform::InputDropFiles(w, paths));
  EnableWindow(w, TRUE);
  ASSERT_TRUE(platform::InputDropFiles(w, paths));
  core.Pump();
  MSG drop{};
  for (const MSG& m : Log().raw) {
    if (m.message == WM_DROPFILES) drop = m;
  }
  ASSERT_EQ(drop.message, WM_DROPFILES);
  const HDROP handle = drop.wParam;
  EXPECT_EQ(DragQueryFile(handle, 0xFFFF, nullptr, 0), 2);
  EXPECT_EQ(DragQueryFile(handle, 1, nullptr, 0), 20);
  char buffer[64];
  EXPECT_EQ(DragQueryFile(handle, 1, buffer, sizeof buffer), 20);
  EXPECT_STREQ(buffer, "/tmp/second name.txt");
  char small[5];
  EXPECT_EQ(DragQueryFile(handle, 0, small, sizeof small), 4);  // cut to the buffer, ended
  EXPECT_STREQ(small, "/tmp");
  EXPECT_EQ(DragQueryFile(handle, 2, buffer, sizeof buffer), 0);
  DragFinish(handle);
  EXPECT_EQ(DragQueryFile(handle, 0xFFFF, nullptr, 0), 0);
  DragAcceptFiles(w, FALSE);
  EXPECT_FALSE(platform::InputDropFiles(w, paths));
}

std::vector<std::string> Items(HMENU menu) {
  std::vector<std::string> out;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    const UINT id = GetMenuItemID(menu, i);
    out.push_back(id == 0 ? "-" : std::to_string(id));
  }
  return out;
}

TEST_F(CoreTimersDrops, MenuItemsGoInAndOutWhereTheyAreTold) {
  HMENU popup = GetSubMenu(GetMenu(w), 0);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(Items(popup), (std::vector<std::string>{"101", "-", "102"}));
  EXPECT_EQ(InsertMenu(popup, kCmdGrayed, MF_BYCOMMAND, 150, "&1 a&&b"), TRUE);
  EXPECT_EQ(InsertMenu(popup, kCmdGrayed, MF_BYCOMMAND | MF_SEPARATOR, 0, nullptr), TRUE);
  EXPECT_EQ(InsertMenu(popup, 0xFFFF, MF_BYPOSITION | MF_GRAYED, 151, "&2 last"), TRUE);
  EXPECT_EQ(InsertMenu(popup, 999, MF_BYCOMMAND, 152, "nowhere"), FALSE);
  EXPECT_EQ(Items(popup), (std::vector<std::string>{"101", "-", "150", "-", "102", "151"}));
  EXPECT_EQ(GetMenuItemID(GetMenu(w), 0), 0xFFFF);  // a popup has no command
  EXPECT_EQ(GetMenuState(popup, 151, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  const std::vector<platform::PopupInfo> menus = platform::GetMenuInfo(w);
  ASSERT_EQ(menus[0].items.size(), 6u);
  EXPECT_EQ(menus[0].items[2].text, "&1 a&&b");
  // Chosen from the menu, the new item posts its command.
  EXPECT_TRUE(platform::InputMenuCommand(w, 150));
  EXPECT_FALSE(platform::InputMenuCommand(w, 151));

  EXPECT_EQ(DeleteMenu(popup, 150, MF_BYCOMMAND), TRUE);
  EXPECT_EQ(DeleteMenu(popup, 150, MF_BYCOMMAND), FALSE);
  EXPECT_EQ(DeleteMenu(popup, 2, MF_BYPOSITION), TRUE);
  EXPECT_EQ(DeleteMenu(popup, 9, MF_BYPOSITION), FALSE);
  EXPECT_EQ(Items(popup), (std::vector<std::string>{"101", "-", "102", "151"}));
  EXPECT_EQ(GetMenuItemCount(nullptr), -1);
  EXPECT_EQ(GetMenuItemID(popup, 4), 0xFFFF);
}

}  // namespace
}  // namespace core_test
