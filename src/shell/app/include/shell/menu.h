// The application menu: items, submenus and the events of chosen items.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/result.h"

namespace shell {

class AppHandle;

struct MenuItem {
  std::string id;
  std::string text;
  bool enabled = true;
  std::optional<std::string> accelerator;  // "CmdOrCtrl+Q" form; unparseable: no accelerator
};

struct Submenu {
  std::string title;
  bool enabled = true;
  std::vector<MenuItem> items;
};

struct Menu {
  std::vector<Submenu> submenus;
};

struct MenuEvent {
  std::string id;
};

// Menu building steps; each fails with a text when the platform refuses.
Result<MenuItem> menu_item_new(const AppHandle& app, std::string id, std::string text, bool enabled,
                               std::optional<std::string> accelerator);
Result<Submenu> submenu_create(const AppHandle& app, std::string title, bool enabled);
Status submenu_append(Submenu& submenu, MenuItem item);
Result<Menu> menu_with_items(const AppHandle& app, std::vector<Submenu> submenus);

}  // namespace shell
