// Menus: a window's menu bar built from its MenuTemplate, its popups, and the item states
// that EnableMenuItem and CheckMenuItem change by command number or position.
#include "platform/core/core.h"

namespace platform::core {

// Keeps menus as records owned by one global set, each also reachable through a small nonzero
// token. BuildMenu turns a template into a bar whose entries point at popups registered as menus
// in their own right, and FreeMenu takes that tree down again. The calls that find or change an
// item resolve the handle first, so a token works as well as a pointer.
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

// A value from 1 to 0xFFFF is looked up as a token, a larger one as a pointer in the live set, so
// a stale handle gives null without being followed.
HMENU ResolveMenu(HMENU menu) {
  const auto value = reinterpret_cast<uintptr_t>(menu);
  if (value != 0 && value < 0x10000) {
    auto it = G().menuTokens.find(static_cast<WORD>(value));
    return it != G().menuTokens.end() ? it->second : nullptr;
  }
  return G().menus.count(menu) != 0 ? menu : nullptr;
}

HMENU BuildMenu(const MenuTemplate* tmpl) {
  HMENU bar = NewMenu();
  bar->isBar = true;
  for (int p = 0; p < tmpl->popupCount; ++p) {
    const PopupTemplate& pt = tmpl->popups[p];
    HMENU popup = NewMenu();
    for (int i = 0; i < pt.itemCount; ++i) {
      const MenuItemTemplate& it = pt.items[i];
      MenuItem item;
      item.id = it.id;
      item.text = it.text != nullptr ? it.text : "";
      item.flags = it.flags;
      if (it.text == nullptr) item.flags |= MF_SEPARATOR;
      popup->items.push_back(item);
    }
    MenuItem entry;
    entry.text = pt.text != nullptr ? pt.text : "";
    entry.flags = MF_POPUP;
    entry.popup = popup;
    bar->items.push_back(entry);
  }
  return bar;
}

void FreeMenu(HMENU menu) {
  if (G().menus.count(menu) == 0) return;
  for (MenuItem& item : menu->items) {
    if (item.popup != nullptr) FreeMenu(item.popup);
  }
  // The token goes before the record, because erasing the record destroys the field it is read
  // from.
  G().menuTokens.erase(menu->token);
  G().menus.erase(menu);
}

// With MF_BYPOSITION, id is an index into this menu alone. Otherwise popups are searched depth
// first and the first command with that id wins; separators and popup entries never match. On
// failure owner and index stay untouched. The result points into the items vector, so it must not
// be kept across a change to that vector.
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

int EnableMenuItem(HMENU menu, UINT id, UINT flags) {
  MenuItem* item = FindItem(menu, id, flags);
  if (item == nullptr) return -1;
  const int old = item->flags & (MF_GRAYED | MF_DISABLED);
  // Both bits are replaced together: a grayed item given MF_DISABLED ends up with that bit alone,
  // and MF_GRAYED is returned.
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
  // Reached by position alone, since a search by command never returns a popup entry. Five items
  // give 0x0500 beside the flags; 256 would read as 0.
  if (item->popup != nullptr) {
    // A popup answers its item count in the high byte.
    return static_cast<UINT>(((item->popup->items.size() & 0xFF) << 8) | (item->flags & 0xFF) |
                             MF_POPUP);
  }
  return item->flags;
}
