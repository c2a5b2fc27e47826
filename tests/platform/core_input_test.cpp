// Input as the viewer relies on it: capture and negative coordinates, disabled windows, the
// menu's popup initialisation and grayed items, the wheel, and the key translation rule.
#include <gtest/gtest.h>

#include "tests/platform/core_support.h"
#include "tests/platform/core_window_support.h"

namespace core_test {
namespace {

class CoreInput : public ShownWindowTest {
 protected:
  // Runs the queue first, so input queued just before the call is included. It doesn't clear the
  // log: counts cover everything since Log().raw was last cleared.
  std::vector<MSG> Delivered(UINT message) {
    core.Pump();
    std::vector<MSG> out;
    for (const MSG& m : Log().raw) {
      if (m.message == message) out.push_back(m);
    }
    return out;
  }
};

TEST_F(CoreInput, CaptureDeliversOutsideTheClientWithNegativeY) {
  platform::InputMouse(w, platform::MouseAction::Move, platform::MouseButton::None, 10, -20);
  EXPECT_TRUE(Delivered(WM_MOUSEMOVE).empty());  // outside, no capture: nobody gets it
  SetCapture(w);
  platform::InputMouse(w, platform::MouseAction::Move, platform::MouseButton::None, 10, -20);
  platform::InputMouse(w, platform::MouseAction::Up, platform::MouseButton::Left, 700, 5);
  const auto moves = Delivered(WM_MOUSEMOVE);
  // Two moves were sent, but the one before SetCapture was dropped, not kept for later.
  ASSERT_EQ(moves.size(), 1u);
  // The high word is unsigned, so -20 arrives as 65516; the cast to int16_t restores the sign.
  EXPECT_EQ(static_cast<int16_t>(HIWORD(static_cast<uint32_t>(moves[0].lParam))), -20);
  EXPECT_EQ(LOWORD(static_cast<uint32_t>(moves[0].lParam)), 10);
  EXPECT_EQ(Delivered(WM_LBUTTONUP).size(), 1u);
  ReleaseCapture();
  platform::InputMouse(w, platform::MouseAction::Down, platform::MouseButton::Left, 700, 5);
  EXPECT_TRUE(Delivered(WM_LBUTTONDOWN).empty());
}

TEST_F(CoreInput, DisabledWindowGetsNoInputButStillPaints) {
  EnableWindow(w, FALSE);
  EXPECT_EQ(IsWindowEnabled(w), FALSE);
  platform::InputKey(VK_DOWN, -1);
  platform::InputKey('A', 'a');
  platform::InputMouse(w, platform::MouseAction::Down, platform::MouseButton::Left, 5, 5);
  platform::InputScroll(w, SB_VERT, SB_LINEDOWN, 0);
  platform::InputWheel(w, 1);
  EXPECT_FALSE(platform::InputMenuCommand(w, kCmdOpen));
  // Painting is not input, so the disabled window must still get its WM_PAINT.
  InvalidateRect(w, nullptr, TRUE);
  core.Pump();
  for (UINT m : {WM_KEYDOWN, WM_CHAR, WM_LBUTTONDOWN, WM_VSCROLL, WM_INITMENUPOPUP, WM_COMMAND}) {
    EXPECT_TRUE(Delivered(m).empty()) << m;
  }
  EXPECT_EQ(Delivered(WM_PAINT).size(), 1u);
  EnableWindow(w, TRUE);
  platform::InputKey(VK_DOWN, -1);
  // One, not two: the key pressed while the window was disabled is lost.
  EXPECT_EQ(Delivered(WM_KEYDOWN).size(), 1u);
}

TEST_F(CoreInput, MenuCommandsOpenThePopupAndSkipGrayedItems) {
  // popup is the index of the popup expected to open, or -1 when no popup holds the ID and
  // WM_INITMENUPOPUP must not come.
  struct Case {
    UINT id;
    int popup;
    std::function<void()> onInit;  // what the popup handler does
    bool chosen;
  };
  // Whether an item can be chosen is decided after the popup's handler has run. The row that
  // enables kCmdGrayed there gets its command, and the row that grays kCmdOpen there does not.
  const Case cases[] = {
      {kCmdOpen, 0, nullptr, true},
      {kCmdGrayed, 0, nullptr, false},
      {kCmdOther, 1, nullptr, true},
      {kCmdGrayed, 0, [this] { EnableMenuItem(GetMenu(w), kCmdGrayed, MF_ENABLED); }, true},
      {kCmdOpen, 0, [this] { EnableMenuItem(GetMenu(w), kCmdOpen, MF_GRAYED); }, false},
      {999, -1, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // The handlers of some rows change the menu, so each row starts from the same item states.
    EnableMenuItem(GetMenu(w), kCmdGrayed, MF_GRAYED);
    EnableMenuItem(GetMenu(w), kCmdOpen, MF_ENABLED);
    Log().raw.clear();
    Log().onOther = [&c](HWND window, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
      if (m == WM_INITMENUPOPUP && c.onInit) c.onInit();
      return DefWindowProc(window, m, wp, lp);
    };
    EXPECT_EQ(platform::InputMenuCommand(w, c.id), c.chosen);
    const auto inits = Delivered(WM_INITMENUPOPUP);
    ASSERT_EQ(inits.size(), c.popup >= 0 ? 1u : 0u);
    if (c.popup >= 0) {
      EXPECT_EQ(LOWORD(static_cast<uint32_t>(inits[0].lParam)), c.popup);
      // The 16-bit wParam names the popup to the menu calls.
      HMENU popup = reinterpret_cast<HMENU>(static_cast<uintptr_t>(inits[0].wParam));
      // 0xFFFF is the answer for an item the popup does not have, so this shows that wParam named
      // the right popup.
      EXPECT_NE(GetMenuState(popup, c.id, MF_BYCOMMAND), 0xFFFF);
    }
    const auto commands = Delivered(WM_COMMAND);
    ASSERT_EQ(commands.size(), c.chosen ? 1u : 0u);
    if (c.chosen) {
      EXPECT_EQ(commands[0].wParam, c.id);
    }
  }
}

TEST_F(CoreInput, MenuItemStates) {
  HMENU menu = GetMenu(w);
  EXPECT_EQ(GetMenuState(menu, kCmdOther, MF_BYCOMMAND), MF_CHECKED);
  // Both CheckMenuItem and EnableMenuItem answer with the state before the change, and -1 for an
  // unknown ID.
  EXPECT_EQ(CheckMenuItem(menu, kCmdOther, MF_UNCHECKED), MF_CHECKED);
  EXPECT_EQ(EnableMenuItem(menu, kCmdGrayed, MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(menu, 999, MF_GRAYED), -1);
  EXPECT_EQ(GetMenuState(GetSubMenu(menu, 0), 1, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
  const auto info = platform::GetMenuInfo(w);
  ASSERT_EQ(info.size(), 2u);
  // The separator counts as an item, so the grayed command is at index 2.
  EXPECT_FALSE(info[0].items[2].grayed);
  EXPECT_FALSE(info[1].items[0].checked);
}

TEST_F(CoreInput, WheelSendsThreeLinesPerNotch) {
  struct Case {
    int notches;
    WPARAM code;
    size_t count;
  };
  // Positive notches scroll down here: 2 notches make 2 * 3 = 6 SB_LINEDOWN messages, and -1 makes
  // 3 SB_LINEUP.
  for (const Case& c : {Case{2, SB_LINEDOWN, 6}, Case{-1, SB_LINEUP, 3}}) {
    Log().raw.clear();
    platform::InputWheel(w, c.notches);
    const auto scrolls = Delivered(WM_VSCROLL);
    ASSERT_EQ(scrolls.size(), c.count);
    for (const MSG& m : scrolls) EXPECT_EQ(m.wParam, c.code);
  }
}

TEST_F(CoreInput, ScrollBarsClampTheirPosition) {
  SetScrollRange(w, SB_VERT, 0, 65534, FALSE);
  // The answer is the previous position, 0; the new one is cut from 70000 to 65534.
  EXPECT_EQ(SetScrollPos(w, SB_VERT, 70000, TRUE), 0);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 65534);
  SetScrollRange(w, SB_VERT, 0, 10, FALSE);
  // Narrowing the range pulls the stored position along, from 65534 to 10.
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 10);
  SetScrollPos(w, SB_VERT, -5, TRUE);
  EXPECT_EQ(platform::GetScrollInfo(w, SB_VERT).position, 0);
  EXPECT_EQ(GetScrollPos(w, SB_HORZ), 0);  // the bars are separate
  platform::InputScroll(w, SB_VERT, SB_THUMBTRACK, 40000);
  const auto scrolls = Delivered(WM_VSCROLL);
  ASSERT_EQ(scrolls.size(), 1u);
  // 40000 is above 32767, so the position must be read as an unsigned word. It also arrives uncut
  // although the range now ends at 10.
  EXPECT_EQ(LOWORD(static_cast<uint32_t>(scrolls[0].lParam)), 40000);
}

TEST_F(CoreInput, KeysMakeOneCharacterEach) {
  platform::InputKey('A', 'a');
  // The -1 stands for a key without a character, so this one gives WM_KEYDOWN alone.
  platform::InputKey(VK_NEXT, -1);
  core.Pump();  // the loop translates every key
  const auto chars = Delivered(WM_CHAR);
  // The loop calls TranslateMessage on a key whose character InputKey already supplied; a second
  // 'a' here would mean it was made twice.
  ASSERT_EQ(chars.size(), 1u);
  EXPECT_EQ(chars[0].wParam, 'a');
  EXPECT_EQ(Delivered(WM_KEYDOWN).size(), 2u);
  // A key posted by hand is translated by TranslateMessage.
  Log().raw.clear();
  PostMessage(w, WM_KEYDOWN, VK_RETURN, 0);
  const auto handmade = Delivered(WM_CHAR);
  ASSERT_EQ(handmade.size(), 1u);
  EXPECT_EQ(handmade[0].wParam, 13);
}

}  // namespace
}  // namespace core_test
