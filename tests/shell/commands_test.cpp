// The menu, the dialog templates and the command table agree: every menu command reaches a
// handler, every handler is on the menu, and no number is used twice within its kind.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "resources/resources.h"
#include "shell/shell.h"

namespace {

// Compares the names as text, not as pointers, and gives nullptr when no menu has the name.
const MenuTemplate* FindMenu(const char* name) {
  for (int i = 0; i < kProgramResources.menuCount; ++i) {
    if (std::string(kProgramResources.menus[i].name) == name) return &kProgramResources.menus[i];
  }
  return nullptr;
}

// Counts how often each command number appears on FILEMENU. Without that menu the map is empty,
// which the test below treats as a failure.
std::map<UINT, int> MenuCommands() {
  std::map<UINT, int> uses;
  const MenuTemplate* menu = FindMenu("FILEMENU");
  if (menu == nullptr) return uses;
  // A submenu's items are the popup's as well.
  const auto count = [&](const auto& self, const MenuItemTemplate* items, int n) -> void {
    for (int i = 0; i < n; ++i) {
      // An item that opens a submenu has no command to count, so only its items are visited. The
      // lambda receives itself as an argument because it cannot call itself by name.
      if ((items[i].flags & MF_POPUP) != 0) {
        self(self, items[i].items, items[i].itemCount);
      } else if ((items[i].flags & MF_SEPARATOR) == 0) {
        ++uses[items[i].id];
      }
    }
  };
  for (int p = 0; p < menu->popupCount; ++p) {
    count(count, menu->popups[p].items, menu->popups[p].itemCount);
  }
  return uses;
}

TEST(CommandTable, EveryMenuCommandReachesAHandlerAndIsOnTheMenuOnce) {
  ASSERT_NE(FindMenu("FILEMENU"), nullptr);
  const std::map<UINT, int> menu = MenuCommands();
  ASSERT_FALSE(menu.empty());
  std::set<UINT> handled;
  for (int i = 0; i < kCommandTableSize; ++i) {
    EXPECT_NE(kCommandTable[i].handler, nullptr) << kCommandTable[i].command;
    // The insertion reports false when the number is already in the set, which reveals a second
    // handler.
    EXPECT_TRUE(handled.insert(kCommandTable[i].command).second)
        << "command " << kCommandTable[i].command << " has two handlers";
  }
  for (const auto& [command, uses] : menu) {
    EXPECT_EQ(uses, 1) << "command " << command << " is on the menu " << uses << " times";
    EXPECT_TRUE(handled.count(command)) << "menu command " << command << " has no handler";
  }
  // The loop above goes from menu to table; this one goes back, so a handler that no item can
  // reach also fails.
  for (UINT command : handled) {
    EXPECT_TRUE(menu.count(command)) << "handler for " << command << " is on no menu item";
  }
}

TEST(CommandTable, NoControlNumberTwiceWithinADialog) {
  ASSERT_GT(kProgramResources.dialogCount, 0);
  std::set<std::string> names;
  for (int d = 0; d < kProgramResources.dialogCount; ++d) {
    const DialogTemplate& dialog = kProgramResources.dialogs[d];
    EXPECT_TRUE(names.insert(dialog.name).second) << "dialog " << dialog.name << " twice";
    std::set<int> ids;
    for (int c = 0; c < dialog.controlCount; ++c) {
      const int id = dialog.controls[c].id;
      // Several controls of a dialog may share -1, so it is left out of the check for duplicates.
      if (id == -1) continue;
      EXPECT_TRUE(ids.insert(id).second) << dialog.name << ": control " << id << " twice";
    }
  }
  // These dialogs must exist by name; further ones are allowed.
  for (const char* name : {"ABOUTBX", "GETTEXT", "GOTOLINE", "PRNTACTV", "QVOPTION", "SETTINGS"}) {
    EXPECT_TRUE(names.count(name)) << name;
  }
}

}  // namespace
