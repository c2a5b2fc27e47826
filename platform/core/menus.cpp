// Menus: a window's menu bar built from its MenuTemplate, its popups, and the item states
// that EnableMenuItem and CheckMenuItem change by command number or position.
#include "platform/core/core.h"

namespace platform::core {

// Zero is skipped because ResolveMenu reads it as no menu, and a token still in menuTokens is
// skipped so that a live menu never loses its number to a new one.
static HMENU NewMenu() {
  Core& g = G();
  HMENU menu = g.menus.insert(std::make_unique<MenuRec>());
  do {
    ++g.nextMenuToken;
  } while (g.nextMenuToken == 0 || g.menuTokens.count(g.nextMenuToken) != 0);
  menu->token = g.nextMenuToken;
  g.menuTokens[menu->token] = menu;
  return menu;
}

// Accepts either form of handle. A nonzero value below 0x10000 is looked up as a token, so 5 means
// the menu with token 5; a larger one must be a pointer in the live set. The pointer is compared
// but not followed, so a freed menu answers null.
HMENU ResolveMenu(HMENU menu) {
  const auto value = reinterpret_cast<uintptr_t>(menu);
  if (value != 0 && value < 0x10000) {
    auto it = G().menuTokens.find(static_cast<WORD>(value));
    return it != G().menuTokens.end() ? it->second : nullptr;
  }
  return G().menus.count(menu) != 0 ? menu : nullptr;
}

// A popup of count items, each submenu a popup of its own.
static HMENU BuildPopup(const MenuItemTemplate* items, int count) {
  HMENU popup = NewMenu();
  for (int i = 0; i < count; ++i) {
    const MenuItemTemplate& it = items[i];
    MenuItem item;
    item.id = it.id;
    item.text = it.text != nullptr ? it.text : "";
    item.flags = it.flags;
    if (it.text == nullptr) item.flags |= MF_SEPARATOR;
    // An item flagged as a popup but given no item list stays an ordinary entry and keeps its id.
    if ((it.flags & MF_POPUP) != 0 && it.items != nullptr) {
      item.id = 0;
      item.popup = BuildPopup(it.items, it.itemCount);
    }
    popup->items.push_back(item);
  }
  return popup;
}

HMENU BuildMenu(const MenuTemplate* tmpl) {
  HMENU bar = NewMenu();
  bar->isBar = true;
  for (int p = 0; p < tmpl->popupCount; ++p) {
    const PopupTemplate& pt = tmpl->popups[p];
    HMENU popup = BuildPopup(pt.items, pt.itemCount);
    MenuItem entry;
    entry.text = pt.text != nullptr ? pt.text : "";
    entry.flags = MF_POPUP;
    entry.popup = popup;
    bar->items.push_back(entry);
  }
  return bar;
}

// Takes the pointer form only; a token is not resolved here. The entry that held this menu still
// points at it afterwards, so the caller must drop that entry, as DeleteMenu does.
void FreeMenu(HMENU menu) {
  if (G().menus.count(menu) == 0) return;
  for (MenuItem& item : menu->items) {
    if (item.popup != nullptr) FreeMenu(item.popup);
  }
  // The token goes first, while the record it is read from still exists.
  G().menuTokens.erase(menu->token);
  G().menus.erase(menu);
}

// By position only this menu is looked at; by command the search goes depth first through the
// popups, so the first of two equal ids wins. owner and index are set only on success and name the
// menu that really holds the item. The answer points into that menu's items, so an insertion or
// removal there makes it stale.
MenuItem* FindItem(HMENU menu, UINT id, UINT flags, HMENU* owner, int* index) {
  menu = ResolveMenu(menu);
  if (menu == nullptr) return nullptr;
  if ((flags & MF_BYPOSITION) != 0) {
    if (id >= menu->items.size()) return nullptr;
    if (owner != nullptr) *owner = menu;
    if (index != nullptr) *index = id;
    return &menu->items[id];
  }
  for (size_t i = 0; i < menu->items.size(); ++i) {
    MenuItem& item = menu->items[i];
    if (item.popup != nullptr) {
      if (MenuItem* inner = FindItem(item.popup, id, flags, owner, index)) return inner;
    } else if ((item.flags & MF_SEPARATOR) == 0 && item.id == id) {
      if (owner != nullptr) *owner = menu;
      if (index != nullptr) *index = static_cast<int>(i);
      return &item;
    }
  }
  return nullptr;
}

}  // namespace platform::core

using namespace platform::core;
using platform::Change;

HMENU GetMenu(HWND w) {
  return Alive(w) ? w->menu : nullptr;
}

HMENU GetSubMenu(HMENU menu, int position) {
  menu = ResolveMenu(menu);
  if (menu == nullptr || position < 0 || position >= static_cast<int>(menu->items.size())) {
    return nullptr;
  }
  return menu->items[static_cast<size_t>(position)].popup;
}

// Both bits are replaced together, so flags with neither of them enables the item. The answer is
// the earlier state of those bits, or -1 when there is no such item.
int EnableMenuItem(HMENU menu, UINT id, UINT flags) {
  MenuItem* item = FindItem(menu, id, flags);
  if (item == nullptr) return -1;
  const int old = item->flags & (MF_GRAYED | MF_DISABLED);
  item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return old;
}

int CheckMenuItem(HMENU menu, UINT id, UINT flags) {
  MenuItem* item = FindItem(menu, id, flags);
  if (item == nullptr) return -1;
  const int old = item->flags & MF_CHECKED;
  item->flags = (item->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return old;
}

UINT GetMenuState(HMENU menu, UINT id, UINT flags) {
  MenuItem* item = FindItem(menu, id, flags);
  if (item == nullptr) return 0xFFFF;
  if (item->popup != nullptr) {
    // A popup answers its item count in the high byte.
    return static_cast<UINT>(((item->popup->items.size() & 0xFF) << 8) | (item->flags & 0xFF) |
                             MF_POPUP);
  }
  return item->flags;
}

namespace {

// The window whose menu bar is menu or holds it as a popup: it is told its items changed.
void NotifyMenuChanged(HMENU menu) {
  for (HWND w : G().windows) {
    if (w->menu == nullptr) continue;
    bool owns = w->menu == menu;
    for (const MenuItem& entry : w->menu->items) owns = owns || entry.popup == menu;
    if (owns) Notify(w, Change::Menu);
  }
}

}  // namespace

// By position, anything past the end appends: with 3 items, position 10 becomes index 3. By
// command, the new item goes in front of the one found, in whichever popup holds it.
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT id, const char* text) {
  HMENU owner = ResolveMenu(menu);
  int index = -1;
  if ((flags & MF_BYPOSITION) != 0) {
    if (owner == nullptr) return FALSE;
    index = position >= owner->items.size() ? static_cast<int>(owner->items.size())
                                            : static_cast<int>(position);
  } else if (FindItem(menu, position, MF_BYCOMMAND, &owner, &index) == nullptr) {
    return FALSE;
  }
  MenuItem item;
  // MF_POPUP is not carried over, since the new item has no popup to go with it.
  item.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR);
  const bool separator = (flags & MF_SEPARATOR) != 0 || text == nullptr;
  if (separator) item.flags |= MF_SEPARATOR;
  item.id = separator ? 0 : id;
  item.text = separator ? "" : text;
  owner->items.insert(owner->items.begin() + index, item);
  NotifyMenuChanged(owner);
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  HMENU owner = nullptr;
  int index = -1;
  MenuItem* item = FindItem(menu, position, flags, &owner, &index);
  if (item == nullptr) return FALSE;
  // The popup is freed before the erase, because item lies inside the vector and is the link to
  // it.
  if (item->popup != nullptr) FreeMenu(item->popup);
  owner->items.erase(owner->items.begin() + index);
  NotifyMenuChanged(owner);
  return TRUE;
}

int GetMenuItemCount(HMENU menu) {
  menu = ResolveMenu(menu);
  return menu != nullptr ? static_cast<int>(menu->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  menu = ResolveMenu(menu);
  if (menu == nullptr || position < 0 || position >= static_cast<int>(menu->items.size())) {
    return 0xFFFF;
  }
  const MenuItem& item = menu->items[static_cast<size_t>(position)];
  if (item.popup != nullptr) return 0xFFFF;
  // The id is checked against the flag because a separator built from a template keeps the
  // template's id.
  return (item.flags & MF_SEPARATOR) != 0 ? 0 : item.id;
}
