// Read-only queries for the backends: windows, bars, menus, dialogs and their controls.
#include "platform/core/core.h"

using namespace platform::core;
using platform::Change;

namespace platform {

// Walks the windows in list order and returns the first that is neither a dialog, a control nor a
// WS_CHILD window and that has a class. The answer is null when none fits.
HWND MainWindow() {
  for (HWND w : G().windows) {
    if (!w->isDialog && !w->isControl && w->cls != nullptr && (w->style & WS_CHILD) == 0) return w;
  }
  return nullptr;
}

// Searches from the newest entry down and skips windows that are no longer alive, so a dead entry
// on top does not hide a live modal beneath it.
HWND ActiveModal() {
  for (auto it = G().modalStack.rbegin(); it != G().modalStack.rend(); ++it) {
    if (Alive(*it)) return *it;
  }
  return nullptr;
}

std::vector<HWND> Dialogs() {
  std::vector<HWND> out;
  for (HWND w : G().windows) {
    if (w->isDialog) out.push_back(w);
  }
  return out;
}

bool IsIdle() {
  return G().queue.empty() && G().idleQueue.empty() && !G().quitPosted &&
         PendingPaint() == nullptr && !AnyTimerDue();
}

bool ProgramEnded() {
  return G().programEnded;
}

int ExitCode() {
  return G().exitCode;
}

WindowInfo GetWindowInfo(HWND w) {
  WindowInfo info;
  // A dead handle gets the default-built record, so callers need no check of their own.
  if (!Alive(w)) return info;
  info.outer = w->outer;
  info.clientWidth = w->clientWidth;
  info.clientHeight = w->clientHeight;
  info.shown = w->shown;
  info.enabled = w->enabled;
  info.isDialog = w->isDialog;
  info.state = w->state;
  info.text = w->text;
  info.className = w->isDialog ? w->dialogName : w->cls != nullptr ? w->cls->name : "";
  info.style = w->style;
  // A parent that is gone is reported as null, so no stale handle leaves this function.
  info.parent = Alive(w->parent) ? w->parent : nullptr;
  return info;
}

// Every bar but SB_VERT yields the horizontal one. That covers SB_CTL too, since a scroll-bar
// control keeps its range in hbar.
ScrollInfo GetScrollInfo(HWND w, int bar) {
  if (!Alive(w)) return ScrollInfo{};
  return bar == SB_VERT ? w->vbar : w->hbar;
}

// The items of a popup, each submenu's with it.
static std::vector<MenuItemInfo> ItemsInfo(const MenuRec* menu) {
  std::vector<MenuItemInfo> out;
  for (const MenuItem& item : menu->items) {
    MenuItemInfo info;
    info.id = item.id;
    info.text = item.text;
    info.separator = (item.flags & MF_SEPARATOR) != 0;
    info.grayed = (item.flags & (MF_GRAYED | MF_DISABLED)) != 0;
    info.checked = (item.flags & MF_CHECKED) != 0;
    if (item.popup != nullptr) {
      info.popup = true;
      info.items = ItemsInfo(item.popup);
    }
    out.push_back(info);
  }
  return out;
}

std::vector<PopupInfo> GetMenuInfo(HWND w) {
  std::vector<PopupInfo> out;
  if (!Alive(w) || w->menu == nullptr) return out;
  for (const MenuItem& entry : w->menu->items) {
    PopupInfo popup;
    popup.text = entry.text;
    if (entry.popup != nullptr) popup.items = ItemsInfo(entry.popup);
    out.push_back(popup);
  }
  return out;
}

ControlInfo GetControl(HWND c) {
  ControlInfo info;
  if (!Alive(c) || !c->isControl) return info;
  info.window = c;
  info.id = c->id;
  info.kind = c->kind;
  info.text = c->text;
  // A drop-down list shows the selected item as its text.
  if (c->kind == platform::ControlKind::ComboBox) {
    // With three items, selection 2 shows the last one, while -1 or 3 falls outside the list and
    // gives an empty text.
    info.text = c->selection >= 0 && c->selection < static_cast<int>(c->items.size())
                    ? c->items[static_cast<size_t>(c->selection)]
                    : std::string();
  }
  info.rect = c->outer;
  info.checked = c->checked;
  info.focused = G().focus == c;
  info.modified = c->modified;
  info.enabled = c->enabled;
  info.rangeMin = c->hbar.minimum;
  info.rangeMax = c->hbar.maximum;
  info.position = c->hbar.position;
  info.items = c->items;
  info.selection = c->selection;
  info.textLimit = c->textLimit;
  info.utf8Text = c->utf8Text;
  return info;
}

std::vector<ControlInfo> GetControls(HWND dialog) {
  std::vector<ControlInfo> out;
  if (!Alive(dialog)) return out;
  for (HWND c : dialog->children) {
    if (c->isControl) out.push_back(GetControl(c));
  }
  return out;
}

HCURSOR CurrentCursor() {
  return G().cursor;
}

// The window keeps ownership of the surface, so the pointer must not be deleted or held after the
// window lets go of it.
Surface* GetSurface(HWND w) {
  return Alive(w) ? w->surface.get() : nullptr;
}

}  // namespace platform
