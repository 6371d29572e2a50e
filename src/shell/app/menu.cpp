// The application menu's building steps.
#include "shell/menu.h"

#include "app_core.h"
#include "main_thread.h"

namespace shell {

Result<MenuItem> menu_item_new(const AppHandle& app, std::string id, std::string text, bool enabled,
                               std::optional<std::string> accelerator) {
  MenuItem item{std::move(id), std::move(text), enabled, std::nullopt};
  if (accelerator) {
    Platform& platform = core_of(app)->platform();
    auto parsed = call_on_main<std::optional<std::string>>(
        platform, [&platform, text = *accelerator]() -> Result<std::optional<std::string>> {
          return platform.parse_accelerator(text);
        });
    if (!parsed) return std::move(parsed).take_error();
    // An accelerator the platform cannot parse leaves the item without one; that is no error.
    if (*parsed) item.accelerator = std::move(accelerator);
  }
  return item;
}

Result<Submenu> submenu_create(const AppHandle& /*app*/, std::string title, bool enabled) {
  return Submenu{std::move(title), enabled, {}};
}

Status submenu_append(Submenu& submenu, MenuItem item) {
  submenu.items.push_back(std::move(item));
  return ok();
}

Result<Menu> menu_with_items(const AppHandle& /*app*/, std::vector<Submenu> submenus) {
  return Menu{std::move(submenus)};
}

}  // namespace shell
