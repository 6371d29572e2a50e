// The application menu bar: a GMenu built from the shell's Menu, one application action per item.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "host.h"
#include "shell/app.h"

namespace shell::gtk {

// The accelerator in GTK form when GTK accepts it.
std::optional<std::string> gtk_accelerator(const std::string& text);

class AppMenu {
 public:
  AppMenu(GtkApplication* app, std::shared_ptr<Host> host);
  ~AppMenu();
  AppMenu(const AppMenu&) = delete;
  AppMenu& operator=(const AppMenu&) = delete;

  // Replaces the menu bar and its actions.
  void set(const Menu& menu);

 private:
  void clear_actions();

  GtkApplication* app_;
  std::shared_ptr<Host> host_;
  std::vector<std::string> action_names_;
};

}  // namespace shell::gtk
