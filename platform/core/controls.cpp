// Dialog controls with their built-in behaviour: statics, frames and icons, push buttons,
// radio buttons and check boxes, single-line edit fields, drop-down lists and scroll bars.
// Controls notify their dialog with WM_COMMAND (id, MAKELPARAM(id, code)).
#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "platform/core/core.h"

namespace platform::core {

namespace {

// One slot of the table that turns a text's address into a number that fits lParam. Only the
// address is kept, so the text must outlive the message that carries its token.
struct TextToken {
  uint32_t serial = 0;
  const void* address = nullptr;
};

// A token is this tag plus a 24-bit serial. A value whose upper eight bits are anything else is
// refused by TextAddress.
constexpr uint32_t kTokenTag = 0x40000000;
constexpr uint32_t kTokenMask = 0x00FFFFFF;

// A ring: serial modulo 256 picks the slot, so a token stops resolving once 256 newer ones have
// been made. Serial 300 sits in slot 44 until serial 556 takes that slot.
std::array<TextToken, 256>& Tokens() {
  static std::array<TextToken, 256> tokens;
  return tokens;
}

uint32_t& TokenSerial() {
  static uint32_t serial = 0;
  return serial;
}

// Cuts the text to leave room for the terminator and answers the length without it: "Hello" into a
// size of 4 stores "Hel" and answers 3. A null buffer or a size below 1 is left untouched and
// answers 0.
int CopyOut(const std::string& text, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  const int n = std::min<int>(static_cast<int>(text.size()), size - 1);
  std::memcpy(buffer, text.data(), static_cast<size_t>(n));
  buffer[n] = '\0';
  return n;
}

// Compares byte by byte, and an empty prefix matches every item. The casts keep bytes above 0x7F
// from reaching tolower as negative values, which it does not accept.
bool StartsWithNoCase(const std::string& item, const char* prefix) {
  const size_t n = std::strlen(prefix);
  if (item.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(item[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

// Adds or removes one byte at the end of the text. Input that changes nothing returns early, so
// neither the changed flag nor EN_CHANGE follows from it.
void TypeChar(HWND c, int ch) {
  if (ch == VK_BACK) {
    if (c->text.empty()) return;
    c->text.pop_back();
  } else {
    if (ch < 0x20 || ch > 0xFF || ch == 0x7F) return;
    if (c->textLimit > 0 && static_cast<int>(c->text.size()) >= c->textLimit) return;
    c->text.push_back(static_cast<char>(ch));
  }
  // The parent is told last, because its handler runs at once and should find the new text and
  // flag in place, and may even destroy the control.
  c->modified = true;
  Notify(c, Change::Text);
  Notify(c, Change::Control);
  NotifyParent(c, EN_CHANGE);
}

}  // namespace

// Group boxes are left out although templates declare them as buttons: they take no focus and send
// no BN_CLICKED.
bool IsButton(ControlKind k) {
  return k == ControlKind::PushButton || k == ControlKind::DefPushButton ||
         k == ControlKind::RadioButton || k == ControlKind::AutoRadioButton ||
         k == ControlKind::CheckBox || k == ControlKind::AutoCheckBox;
}

// The controls of the group holding c: from the WS_GROUP control at or before it up to the
// next WS_GROUP control.
std::vector<HWND> GroupOf(HWND c) {
  std::vector<HWND> group;
  // Without a live parent there are no siblings to search, so the control is a group of its own.
  if (!Alive(c->parent)) return {c};
  const std::vector<HWND>& all = c->parent->children;
  auto at = std::find(all.begin(), all.end(), c);
  if (at == all.end()) return {c};
  // If no earlier control has WS_GROUP, the walk back stops at the parent's first child, which
  // then begins the group.
  auto first = at;
  while (first != all.begin() && ((*first)->style & WS_GROUP) == 0) --first;
  for (auto it = first; it != all.end(); ++it) {
    if (it != first && ((*it)->style & WS_GROUP) != 0) break;
    group.push_back(*it);
  }
  return group;
}

// Answers null unless the slot still holds this very serial, so a token whose slot was reused does
// not yield another text's address.
const void* TextAddress(LPARAM token) {
  const auto value = static_cast<uint32_t>(token);
  if ((value & ~kTokenMask) != kTokenTag) return nullptr;
  const uint32_t serial = value & kTokenMask;
  const TextToken& t = Tokens()[serial % Tokens().size()];
  return t.serial == serial ? t.address : nullptr;
}

bool TakesFocus(HWND c) {
  return Alive(c) && c->isControl &&
         (IsButton(c->kind) || c->kind == ControlKind::Edit || c->kind == ControlKind::ComboBox);
}

// Runs the parent's handler before returning, so callers that touch the control afterwards must
// check that it is still alive. The id travels in wParam and again in the low word of lParam.
void NotifyParent(HWND c, WORD code) {
  if (!Alive(c) || !Alive(c->parent)) return;
  const auto id = static_cast<WORD>(c->id);
  SendMessage(c->parent, WM_COMMAND, id, MAKELPARAM(id, code));
}

// Typed text obeys the limit, sets the changed flag and sends EN_CHANGE. Text set by the program
// is not cut, clears the flag and sends nothing to the parent.
void SetControlText(HWND c, const std::string& text, bool typed) {
  std::string t = text;
  if (typed && c->kind == ControlKind::Edit && c->textLimit > 0 &&
      static_cast<int>(t.size()) > c->textLimit) {
    // With a limit of 4, "abcé" is five bytes; byte 4 is the second half of "é", so a UTF-8 field
    // moves the cut back to 3 and keeps "abc".
    size_t keep = static_cast<size_t>(c->textLimit);
    // A UTF-8 field keeps whole characters: the cut moves back to a character's first byte.
    if (c->utf8Text) {
      while (keep > 0 && (static_cast<uint8_t>(t[keep]) & 0xC0) == 0x80) --keep;
    }
    t.resize(keep);
  }
  c->text = t;
  if (c->kind == ControlKind::Edit) c->modified = typed;
  Notify(c, Change::Text);
  Notify(c, Change::Control);
  if (typed && c->kind == ControlKind::Edit) NotifyParent(c, EN_CHANGE);
}

// An index outside the list becomes -1, meaning no selection. With notify false the parent hears
// nothing, which is how the CB_ messages select.
void SelectItem(HWND c, int index, bool notify) {
  c->selection = index >= 0 && index < static_cast<int>(c->items.size()) ? index : -1;
  Notify(c, Change::Control);
  if (notify) NotifyParent(c, CBN_SELCHANGE);
}

// What a click does once the focus has moved: a state change as the control makes it, then
// the notification.
void ClickControl(HWND c) {
  if (!AcceptsInput(c)) return;
  if (TakesFocus(c)) SetFocus(c);
  // Moving the focus sends messages whose handlers may destroy the control.
  if (!Alive(c)) return;
  switch (c->kind) {
    case ControlKind::AutoRadioButton:
      // Only automatic radio buttons of the same group are cleared; plain ones keep their state.
      for (HWND other : GroupOf(c)) {
        if (other != c && other->kind == ControlKind::AutoRadioButton && other->checked) {
          other->checked = false;
          Notify(other, Change::Control);
        }
      }
      c->checked = true;
      Notify(c, Change::Control);
      break;
    case ControlKind::AutoCheckBox:
      c->checked = !c->checked;
      Notify(c, Change::Control);
      break;
    // Plain radio buttons and check boxes do not change here; their dialog sets the check when it
    // gets BN_CLICKED.
    default:
      break;
  }
  // Sent after the state change, so a handler that asks for the check gets the new one.
  if (IsButton(c->kind)) NotifyParent(c, BN_CLICKED);
}

// What every control answers the same: its text, its focus shown, and keys it does not use.
// Answers false for a message the control leaves to DefWindowProc.
bool CommonControlMessage(HWND c, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  *result = 0;
  switch (message) {
    case WM_SETTEXT:
      // A null or expired token sets an empty text.
      SetControlText(
          c, TextAddress(lParam) != nullptr ? static_cast<const char*>(TextAddress(lParam)) : "",
          false);
      *result = TRUE;
      return true;
    case WM_GETTEXT:
      *result =
          CopyOut(c->text, static_cast<char*>(const_cast<void*>(TextAddress(lParam))), wParam);
      return true;
    case WM_GETTEXTLENGTH:
      *result = static_cast<LRESULT>(c->text.size());
      return true;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Notify(c, Change::Control);
      return true;
    // Swallowed with an answer of 0, so unused keys do not reach DefWindowProc.
    case WM_CHAR:
    case WM_KEYDOWN:
      return true;
    default:
      return false;
  }
}

LRESULT CommonControlProc(HWND c, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (CommonControlMessage(c, message, wParam, lParam, &result)) return result;
  return DefWindowProc(c, message, wParam, lParam);
}

// Static texts, group boxes, frames, icons and scroll bars; a focused scroll bar moves by the
// arrows, the page keys, Home and End, as the mouse would move it.
LRESULT StaticProc(HWND c, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN && c->kind == ControlKind::ScrollBar && Alive(c->parent)) {
    WPARAM code = SB_ENDSCROLL;
    switch (wParam) {
      case VK_LEFT:
      case VK_UP:
        code = SB_LINEUP;
        break;
      case VK_RIGHT:
      case VK_DOWN:
        code = SB_LINEDOWN;
        break;
      case VK_PRIOR:
        code = SB_PAGEUP;
        break;
      case VK_NEXT:
        code = SB_PAGEDOWN;
        break;
      case VK_HOME:
        code = SB_TOP;
        break;
      case VK_END:
        code = SB_BOTTOM;
        break;
      default:
        return 0;
    }
    const LPARAM id = MAKELPARAM(0, static_cast<WORD>(c->id));
    SendMessage(c->parent, WM_HSCROLL, code, id);
    if (Alive(c) && Alive(c->parent)) SendMessage(c->parent, WM_HSCROLL, SB_ENDSCROLL, id);
    return 0;
  }
  return CommonControlProc(c, message, wParam, lParam);
}

// Push buttons, radio buttons and check boxes: Space clicks, and the check state.
LRESULT ButtonProc(HWND c, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CHAR:
      if (wParam == ' ') ClickControl(c);
      return 0;
    case BM_GETCHECK:
      return c->checked ? 1 : 0;
    case BM_SETCHECK:
      // Sets only this button: the rest of its group is not cleared and no BN_CLICKED is sent.
      c->checked = wParam != 0;
      Notify(c, Change::Control);
      return 0;
    default:
      return CommonControlProc(c, message, wParam, lParam);
  }
}

// Edit fields: typing, the focus told to the dialog, the changed flag and the text limit.
LRESULT EditProc(HWND c, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Notify(c, Change::Control);
      NotifyParent(c, message == WM_SETFOCUS ? EN_SETFOCUS : EN_KILLFOCUS);
      return 0;
    case WM_CHAR:
      TypeChar(c, wParam);
      return 0;
    case EM_GETMODIFY:
      return c->modified ? 1 : 0;
    case EM_SETMODIFY:
      c->modified = wParam != 0;
      Notify(c, Change::Control);
      return 0;
    case EM_LIMITTEXT:
      // Zero removes the limit. Text already in the field is not shortened.
      c->textLimit = wParam;
      Notify(c, Change::Control);
      return 0;
    case EM_SETUTF8:
      c->utf8Text = wParam != 0;
      Notify(c, Change::Control);
      return 0;
    default:
      return CommonControlProc(c, message, wParam, lParam);
  }
}

// Drop-down lists: Up and Down move the selection, and the item calls.
LRESULT ComboBoxProc(HWND c, UINT message, WPARAM wParam, LPARAM lParam) {
  const int count = static_cast<int>(c->items.size());
  switch (message) {
    case WM_KEYDOWN:
      if ((wParam == VK_DOWN || wParam == VK_UP) && count > 0) {
        // From no selection (-1) either key lands on item 0. At either end the clamp gives the
        // same index, so no CBN_SELCHANGE is sent.
        const int next = std::clamp(c->selection + (wParam == VK_DOWN ? 1 : -1), 0, count - 1);
        if (next != c->selection) SelectItem(c, next, true);
      }
      return 0;
    case CB_ADDSTRING: {
      const auto* text = static_cast<const char*>(TextAddress(lParam));
      if (text == nullptr || count >= 0x7FFF) return CB_ERR;
      c->items.emplace_back(text);
      Notify(c, Change::Control);
      // The count taken before the insertion is the new item's index.
      return count;
    }
    case CB_GETCOUNT:
      return count;
    case CB_GETCURSEL:
      return c->selection >= 0 ? c->selection : CB_ERR;
    case CB_GETLBTEXT: {
      auto* buffer = static_cast<char*>(const_cast<void*>(TextAddress(lParam)));
      if (wParam >= count || buffer == nullptr) return CB_ERR;
      const std::string& item = c->items[wParam];
      std::memcpy(buffer, item.c_str(), item.size() + 1);
      return static_cast<LRESULT>(item.size());
    }
    case CB_SELECTSTRING: {
      const auto* text = static_cast<const char*>(TextAddress(lParam));
      if (text == nullptr || count == 0) return CB_ERR;
      // Searches after the start item, wrapping; 0xFFFF starts from the top.
      const int start = wParam == 0xFFFF || wParam >= count ? -1 : wParam;
      for (int k = 1; k <= count; ++k) {
        // With three items and start 1 the order is 2, 0, 1, so the start item is tried last;
        // start -1 gives 0, 1, 2.
        const int i = (start + k) % count;
        if (StartsWithNoCase(c->items[static_cast<size_t>(i)], text)) {
          SelectItem(c, i, false);
          return i;
        }
      }
      return CB_ERR;
    }
    case CB_SETCURSEL:
      // An index past the end clears the selection, and CB_ERR is the answer even though that
      // worked.
      if (wParam >= count) {
        SelectItem(c, -1, false);
        return CB_ERR;
      }
      SelectItem(c, wParam, false);
      return wParam;
    default:
      return CommonControlProc(c, message, wParam, lParam);
  }
}

WNDPROC ControlProcOf(ControlKind kind) {
  if (IsButton(kind)) return ButtonProc;
  if (kind == ControlKind::Edit) return EditProc;
  if (kind == ControlKind::ComboBox) return ComboBoxProc;
  return StaticProc;
}

}  // namespace platform::core

using namespace platform::core;
using platform::Change;

// Null gives 0, which lacks the tag and so resolves to null again. Each call uses up a slot, so a
// token is meant for a message sent right away, not for keeping.
LPARAM TextParam(const void* text) {
  if (text == nullptr) return 0;
  uint32_t& serial = TokenSerial();
  serial = (serial + 1) & kTokenMask;
  Tokens()[serial % Tokens().size()] = TextToken{serial, text};
  return static_cast<LPARAM>(kTokenTag | serial);
}
