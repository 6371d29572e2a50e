#include "app_menu.h"

#include <optional>
#include <string>
#include <utility>

#include "control/control_window.h"
#include "core_texts.h"
#include "devices_page.h"
#include "shell/updater/updater.h"
#include "workspace/close_guard.h"
#include "workspace/page_dialogs.h"

namespace murel {
namespace {

struct ItemSpec {
  const char* id;
  const char* text;
  std::optional<std::string> accelerator;
};

const ItemSpec kItems[] = {
    {"show", kMenuShow, std::nullopt},
    {"devices", kMenuDevices, std::nullopt},
    {"quit", kMenuQuit, "CmdOrCtrl+Q"},
};

shell::Status install_panels_on_control_window(const shell::AppHandle& app) {
  auto control = control_window(app);
  if (!control) return shell::ok();  // no panels: the workspace window will refuse to open
  // On the main thread the shell runs the closure at once, before the hook goes on.
  return control->with_native_webview(
      [app](const shell::NativeWebview& webview) { install_page_dialogs(app, webview); });
}

shell::Status set_application_menu(const shell::AppHandle& app) {
  std::vector<shell::MenuItem> items;
  for (const auto& entry : kItems) {
    auto item = shell::menu_item_new(app, entry.id, entry.text, true, entry.accelerator);
    if (!item) return std::move(item).take_error();
    items.push_back(std::move(*item));
  }
  auto submenu = build_app_submenu(app, std::move(items));
  if (!submenu) return std::move(submenu).take_error();
  std::vector<shell::Submenu> entries;
  entries.push_back(std::move(*submenu));
  auto menu = shell::menu_with_items(app, std::move(entries));
  if (!menu) return std::move(menu).take_error();
  return app.set_menu(std::move(*menu));
}

void register_control_close_handler(const shell::AppHandle& app) {
  auto control = control_window(app);
  if (!control) return;
  control->on_window_event([app, window = *control](shell::WindowEvent& event) {
    on_control_close_requested(app, window, event);
  });
}

}  // namespace

shell::Status setup_app(const shell::AppHandle& app) {
  if (auto panels = install_panels_on_control_window(app); !panels) return panels;
  // The update client takes its feed and key from the context's updater section, and the name of each
  // release file from the release tool's naming (tools/make_release.sh).
  auto updater =
      shell::updater::updater_plugin(app, {.release_file = "murel-desktop-{{version}}-{{target}}-{{arch}}"});
  if (!updater) return std::move(updater).take_error();
  if (auto registered = app.register_plugin(std::move(*updater)); !registered) return registered;
  if (auto menu = set_application_menu(app); !menu) return menu;
  register_control_close_handler(app);
  return shell::ok();
}

shell::Result<shell::Submenu> build_app_submenu(const shell::AppHandle& app,
                                                std::vector<shell::MenuItem> items) {
  auto submenu = shell::submenu_create(app, kMenuTitle, true);
  if (!submenu) return submenu;
  for (auto& item : items) {
    if (auto appended = shell::submenu_append(*submenu, std::move(item)); !appended) {
      return std::move(appended).take_error();
    }
  }
  return submenu;
}

void handle_menu_event(const shell::AppHandle& app, const shell::MenuEvent& event) {
  if (event.id == "show") {
    show_control_window(app);
  } else if (event.id == "devices") {
    // Unlike the command `open_devices`, the menu has nobody to tell of a failure.
    (void)open_devices_page(app);
  } else if (event.id == "quit") {
    app.spawn([app] { confirm_and_quit(app); });
  }
}

}  // namespace murel
