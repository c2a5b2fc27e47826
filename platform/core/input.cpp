// Input state (capture, focus, enabled windows) and the input entry points that turn user
// actions into the messages a real window would get.
#include <cstdlib>

#include "platform/core/core.h"

namespace platform::core {

// Tries the focus, then the topmost modal window, then the active window, and last the main
// window. Stored handles may outlive their windows, so each is tested; the main window is not, and
// callers have to check the result.
HWND KeyTarget() {
  Core& g = G();
  if (Alive(g.focus)) return g.focus;
  if (!g.modalStack.empty() && Alive(g.modalStack.back())) return g.modalStack.back();
  if (Alive(g.active)) return g.active;
  return platform::MainWindow();
}

namespace {

// Each coordinate keeps its low 16 bits: (-1, 5) becomes 0x0005FFFF. Negative values occur when a
// captured window gets the mouse outside its area, and the receiver must read the words as signed.
LPARAM Point(int x, int y) {
  return MAKELPARAM(static_cast<WORD>(static_cast<int16_t>(x)),
                    static_cast<WORD>(static_cast<int16_t>(y)));
}

}  // namespace
}  // namespace platform::core

using namespace platform::core;
using platform::Change;

HWND SetCapture(HWND w) {
  HWND old = G().capture;
  // A null or dead handle releases the capture.
  G().capture = Alive(w) ? w : nullptr;
  return Alive(old) ? old : nullptr;
}

void ReleaseCapture() {
  G().capture = nullptr;
}

HWND GetCapture() {
  return Alive(G().capture) ? G().capture : nullptr;
}

// The answer is the former state, not success: TRUE means that the window was disabled before the
// call.
BOOL EnableWindow(HWND w, BOOL enable) {
  if (!Alive(w)) return FALSE;
  const BOOL wasDisabled = w->enabled ? FALSE : TRUE;
  const bool now = enable != FALSE;
  if (w->enabled == now) return wasDisabled;
  w->enabled = now;
  // Otherwise InputMouse would keep choosing the disabled window over the one under the pointer.
  if (!now && G().capture == w) G().capture = nullptr;
  Notify(w, Change::Enabled);
  // The handler may destroy the window, so it is not touched after this and the answer was worked
  // out earlier.
  SendMessage(w, WM_ENABLE, now ? 1 : 0, 0);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND w) {
  return Alive(w) && w->enabled ? TRUE : FALSE;
}

HWND SetFocus(HWND w) {
  Core& g = G();
  HWND old = Alive(g.focus) ? g.focus : nullptr;
  // Null is a valid argument and takes the focus away; a dead handle changes nothing.
  if (w != nullptr && !Alive(w)) return nullptr;
  if (w == old) return old;
  // The focus moves before either message, so GetFocus inside WM_KILLFOCUS already answers the new
  // window.
  g.focus = w;
  if (old != nullptr) CallProc(old, WM_KILLFOCUS, 0, 0);
  // The WM_KILLFOCUS handler may have destroyed the new window or moved the focus on; then
  // WM_SETFOCUS would be wrong here.
  if (Alive(w) && g.focus == w) CallProc(w, WM_SETFOCUS, 0, 0);
  return old;
}

HWND GetFocus() {
  return Alive(G().focus) ? G().focus : nullptr;
}

// Answers for Control and Shift only. A held key sets the top bit, which makes the 16-bit result
// negative; other keys answer 0.
int16_t GetKeyState(int virtualKey) {
  const UINT held = G().keyModifiers;
  if (virtualKey == VK_CONTROL && (held & platform::kKeyControl) != 0)
    return static_cast<int16_t>(0x8000);
  if (virtualKey == VK_SHIFT && (held & platform::kKeyShift) != 0)
    return static_cast<int16_t>(0x8000);
  return 0;
}

HWND GetActiveWindow() {
  return Alive(G().active) ? G().active : nullptr;
}

namespace platform {

// Keys typed ahead wait in the queue; each goes to the window that has the focus when it is
// handled, as a dialog that an earlier key opened takes the keys after it.
void InputKey(WPARAM virtualKey, int character, UINT modifiers) {
  // With Alt the keys are the system's: lParam carries the context bit as the system sets it.
  const bool alt = (modifiers & kKeyAlt) != 0;
  // Bit 29 is the context bit, so with Alt the value is 0x20000001: that bit and a repeat count of
  // 1.
  const LPARAM lParam = alt ? (1 | (1 << 29)) : 1;
  PostTyped(alt ? WM_SYSKEYDOWN : WM_KEYDOWN, virtualKey, lParam, character >= 0, false, modifiers);
  // A negative character means that the key produces none. Otherwise the character follows its key
  // in the queue.
  if (character >= 0) {
    PostTyped(alt ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(character & 0xFF), lParam, false,
              true, modifiers);
  }
}

void InputChar(int character) {
  PostTyped(WM_CHAR, static_cast<WPARAM>(character & 0xFF), 1, false, false);
}

void InputType(const std::string& text) {
  HWND target = KeyTarget();
  // Both the target and its top-level window must accept input, since a control can be enabled
  // inside a disabled window.
  if (!AcceptsInput(target) || !AcceptsInput(TopLevelOf(target))) return;
  if (target->isControl && target->kind == ControlKind::Edit) {
    // Reading the bytes as unsigned keeps those above 0x7F positive. An edit control gets each one
    // directly, without the queue, and may be destroyed by one, so it is tested before the next.
    for (unsigned char ch : text) {
      if (!Alive(target)) return;
      target->proc(target, WM_CHAR, ch, 1);
    }
    return;
  }
  for (unsigned char ch : text) PostTyped(WM_CHAR, ch, 1, false, false);
}

void InputMouse(HWND window, MouseAction action, MouseButton button, int x, int y, bool shift) {
  Core& g = G();
  const WPARAM flag = button == MouseButton::Left    ? MK_LBUTTON
                      : button == MouseButton::Right ? MK_RBUTTON
                                                     : 0;
  // The held buttons are updated before a target is looked for, so a release outside any window
  // still clears its bit. A press carries its own flag in its message; a release no longer does.
  if (action == MouseAction::Down || action == MouseAction::DoubleClick) g.buttons |= flag;
  if (action == MouseAction::Up) g.buttons &= static_cast<WPARAM>(~flag);
  HWND target = nullptr;
  // A captured window gets the mouse wherever it is. Without capture the point must lie in the
  // client area: a width of 100 takes x from 0 to 99.
  if (Alive(g.capture)) {
    target = g.capture;
  } else if (Alive(window) && x >= 0 && y >= 0 && x < window->clientWidth &&
             y < window->clientHeight) {
    target = window;
  }
  if (target == nullptr || !AcceptsInput(target) || !AcceptsInput(TopLevelOf(target))) return;
  const bool left = button == MouseButton::Left;
  UINT message = WM_MOUSEMOVE;
  switch (action) {
    case MouseAction::Down:
      message = left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
      break;
    case MouseAction::Up:
      message = left ? WM_LBUTTONUP : WM_RBUTTONUP;
      break;
    case MouseAction::DoubleClick: {
      // Without CS_DBLCLKS the second press arrives as a plain press.
      const bool dbl = target->cls != nullptr && (target->cls->style & CS_DBLCLKS) != 0;
      message = dbl ? (left ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK)
                    : (left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN);
      break;
    }
    case MouseAction::Move:
      message = WM_MOUSEMOVE;
      break;
  }
  // A press or release without a button would otherwise pass for the right one, as the choice
  // above only asks about the left.
  if (message != WM_MOUSEMOVE && button == MouseButton::None) return;
  Post(target, message, g.buttons | (shift ? MK_SHIFT : 0), Point(x, y));
}

void InputScroll(HWND window, int bar, WPARAM code, int position) {
  if (!AcceptsInput(window)) return;
  // The message carries just 16 bits of the position, so 70000 would arrive as 4464. The full
  // value is stored first, for the handler to find.
  if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) SetScrollTrackPos(window, bar, position);
  SendMessage(window, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, code,
              MAKELPARAM(static_cast<WORD>(position), 0));
}

void InputWheel(HWND window, int notches, bool sideways, bool control) {
  // The limit also keeps the negation and the multiplication by 3 below from running over.
  if (!AcceptsInput(window) || notches < -kMaxWheelNotches || notches > kMaxWheelNotches) return;
  if (control) {
    // With Control the whole turn goes as one message, with the signed number of notches in
    // lParam.
    SendMessage(window, WM_MOUSEWHEEL, MK_CONTROL, notches);
    return;
  }
  // SB_LINERIGHT and SB_LINELEFT are the same codes as SB_LINEDOWN and SB_LINEUP.
  const WPARAM code = notches > 0 ? SB_LINEDOWN : SB_LINEUP;
  // Each notch is three lines, so -2 notches send SB_LINEUP six times. A handler may close or
  // disable the window, so that is asked before each line.
  for (int i = 0; i < 3 * std::abs(notches) && AcceptsInput(window); ++i) {
    SendMessage(window, sideways ? WM_HSCROLL : WM_VSCROLL, code, 0);
  }
}

void InputResize(HWND window, int clientWidth, int clientHeight) {
  if (!Alive(window) || clientWidth < 0 || clientHeight < 0 || clientWidth > kMaxClientSize ||
      clientHeight > kMaxClientSize) {
    return;
  }
  window->state = WindowState::Normal;
  int dx = 0, dy = 0;
  Decorations(window, &dx, &dy);
  // The top left corner stays; the decorations are added to the client size, so 640 wide with a dx
  // of 8 gives an outer width of 648.
  const RECT outer{window->outer.left, window->outer.top, window->outer.left + clientWidth + dx,
                   window->outer.top + clientHeight + dy};
  SetOuter(window, outer, false, SIZE_RESTORED);
  if (!Alive(window)) return;
  window->sized = true;
  // Sent even when the size is the same as before, with the client size the window now has rather
  // than the one asked for.
  SendMessage(
      window, WM_SIZE, SIZE_RESTORED,
      MAKELPARAM(static_cast<WORD>(window->clientWidth), static_cast<WORD>(window->clientHeight)));
}

void InputWindowState(HWND window, WindowState state) {
  if (!Alive(window)) return;
  switch (state) {
    case WindowState::Minimized:
      Minimize(window);
      break;
    case WindowState::Maximized:
      Maximize(window);
      break;
    case WindowState::Normal:
      Restore(window);
      break;
  }
}

void InputActivate(HWND window, bool active) {
  if (!Alive(window)) return;
  // Deactivating sends the message but leaves the stored active window as it is.
  if (active) G().active = window;
  SendMessage(window, WM_ACTIVATE, active ? 1 : 0, 0);
}

void InputClose(HWND window) {
  if (!AcceptsInput(window)) return;
  // Posted, not sent, so the window closes when the queue gets to it and not inside this call.
  Post(window, WM_CLOSE, 0, 0);
}

void InputMenuOpen(HWND window, int popupIndex) {
  if (!AcceptsInput(window)) return;
  HMENU popup = GetSubMenu(window->menu, popupIndex);
  if (popup == nullptr) return;
  // Sent, so the handler has updated the items by the time InputMenuCommand looks at them again.
  SendMessage(window, WM_INITMENUPOPUP, popup->token, MAKELPARAM(static_cast<WORD>(popupIndex), 0));
}

bool InputMenuCommand(HWND window, UINT id) {
  if (!AcceptsInput(window) || window->menu == nullptr) return false;
  HMENU bar = window->menu;
  int popupIndex = -1;
  for (size_t i = 0; i < bar->items.size() && popupIndex < 0; ++i) {
    // Only popups are searched, and the first that holds the id wins; an item directly on the bar
    // is not found and the command is refused.
    if (bar->items[i].popup != nullptr && FindItem(bar->items[i].popup, id, MF_BYCOMMAND)) {
      popupIndex = static_cast<int>(i);
    }
  }
  if (popupIndex < 0) return false;
  InputMenuOpen(window, popupIndex);
  // The popup handler may also have destroyed the window.
  if (!Alive(window)) return false;
  // The popup handler may have changed the item.
  core::MenuItem* item = FindItem(window->menu, id, MF_BYCOMMAND);
  if (item == nullptr || (item->flags & (MF_GRAYED | MF_DISABLED)) != 0) return false;
  // The command is only queued here, so true means that it was accepted, not that it has been
  // carried out.
  Post(window, WM_COMMAND, static_cast<WPARAM>(id), 0);
  return true;
}

void InputClick(HWND control) {
  if (!Alive(control) || !control->isControl) return;
  ClickControl(control);
}

void InputSetText(HWND control, const std::string& text) {
  if (!Alive(control) || !control->isControl || !AcceptsInput(control)) return;
  // The focus moves before the text changes, as it would for a user. Its messages may destroy the
  // control, hence the test that follows.
  if (TakesFocus(control)) SetFocus(control);
  if (!Alive(control)) return;
  SetControlText(control, text, true);
}

void InputFocus(HWND control) {
  if (!Alive(control) || !AcceptsInput(control)) return;
  SetFocus(control);
}

void InputSelect(HWND control, int index) {
  if (!Alive(control) || control->kind != ControlKind::ComboBox || !AcceptsInput(control)) return;
  SetFocus(control);
  if (!Alive(control)) return;
  SelectItem(control, index, true);
}

void InputControlScroll(HWND control, WPARAM code, int position) {
  if (!Alive(control) || control->kind != ControlKind::ScrollBar || !AcceptsInput(control)) {
    return;
  }
  if (!Alive(control->parent)) return;
  // The parent gets the message, with the control's id in the high word of lParam: id 12 at
  // position 40 gives 0x000C0028.
  SendMessage(control->parent, WM_HSCROLL, code,
              MAKELPARAM(static_cast<WORD>(position), static_cast<WORD>(control->id)));
}

}  // namespace platform
