/*
 * Builds the application menu bar as a GMenu with one application action per item, so that
 * activating an item hands the item's id to the host's event sink. set() first removes the
 * previous actions and their accelerators through clear_actions(). It then numbers the new actions
 * by how many names are recorded, so the names restart at menu-item-0 on each call. The destructor
 * clears the same actions.
 */
#include "app_menu.h"

#include "c_boundary.h"
#include "shell/accelerator.h"
#include "shell/glib/handle.h"

namespace shell::gtk {
namespace {

// Per-action data, owned by the activate handler and freed with it; it holds the host by
// shared_ptr so that the sink lookup stays valid.
struct ActionTarget {
  std::shared_ptr<Host> host;
  std::string item_id;
};

void on_activate(GSimpleAction* /*action*/, GVariant* /*parameter*/, gpointer data) {
  guarded([&] {
    auto* target = static_cast<ActionTarget*>(data);
    if (PlatformEvents* events = target->host->sink()) events->menu_activated(target->item_id);
  });
}

}  // namespace

std::optional<std::string> gtk_accelerator(const std::string& text) {
  auto accel = accelerator_to_gtk(text);
  if (!accel) return std::nullopt;
  guint key = 0;
  GdkModifierType mods{};
  gtk_accelerator_parse(accel->c_str(), &key, &mods);
  // gtk_accelerator_parse leaves key at 0 for text GTK cannot read, so such accelerators are
  // dropped rather than registered.
  if (key == 0) return std::nullopt;
  return accel;
}

AppMenu::AppMenu(GtkApplication* app, std::shared_ptr<Host> host) : app_(app), host_(std::move(host)) {}

AppMenu::~AppMenu() { clear_actions(); }

void AppMenu::clear_actions() {
  for (const auto& name : action_names_) {
    const std::string detailed = "app." + name;
    // An empty NULL-terminated list removes every accelerator of the action before the action
    // itself is removed.
    const char* none[] = {nullptr};
    gtk_application_set_accels_for_action(app_, detailed.c_str(), none);
    g_action_map_remove_action(G_ACTION_MAP(app_), name.c_str());
  }
  action_names_.clear();
}

void AppMenu::set(const Menu& menu) {
  clear_actions();
  auto bar = glib::adopt(g_menu_new());
  for (const auto& submenu : menu.submenus) {
    auto section = glib::adopt(g_menu_new());
    for (const auto& item : submenu.items) {
      // Item ids are the shell's own text; action names must be plain, so actions are numbered.
      const std::string name = "menu-item-" + std::to_string(action_names_.size());
      const std::string detailed = "app." + name;
      auto action = glib::adopt(g_simple_action_new(name.c_str(), nullptr));
      // An item is enabled only when both it and its submenu are.
      g_simple_action_set_enabled(action.get(), submenu.enabled && item.enabled);
      g_signal_connect_data(action.get(), "activate", G_CALLBACK(on_activate),
                            glib::to_user_data(std::make_unique<ActionTarget>(ActionTarget{host_, item.id})),
                            &glib::free_user_data<ActionTarget>, G_CONNECT_DEFAULT);
      // The adopted reference is dropped at the end of the iteration, while the action map keeps
      // its own.
      g_action_map_add_action(G_ACTION_MAP(app_), G_ACTION(action.get()));
      action_names_.push_back(name);
      if (item.accelerator) {
        if (auto accel = gtk_accelerator(*item.accelerator)) {
          const char* accels[] = {accel->c_str(), nullptr};
          gtk_application_set_accels_for_action(app_, detailed.c_str(), accels);
        }
      }
      g_menu_append(section.get(), item.text.c_str(), detailed.c_str());
    }
    g_menu_append_submenu(bar.get(), submenu.title.c_str(), G_MENU_MODEL(section.get()));
  }
  gtk_application_set_menubar(app_, G_MENU_MODEL(bar.get()));
  // Windows realised before the menu bar existed take the application's menu bar only when the
  // "shell shows menu bar" setting changes; announcing the setting makes them look again.
  g_object_notify(G_OBJECT(gtk_settings_get_default()), "gtk-shell-shows-menubar");
}

}  // namespace shell::gtk
