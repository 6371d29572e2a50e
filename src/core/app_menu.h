// The set-up hook, which finishes the assembly once the event loop runs, and the application menu.
#pragma once

#include <vector>

#include "shell/app.h"
#include "shell/result.h"

namespace murel {

// Runs once on the main thread after the control window was created: native page panels, the update
// client, the application menu, the control window's close handler. The first failing step ends it.
shell::Status setup_app(const shell::AppHandle& app);

// The submenu "Murel" holding the given items (show, devices, quit) in order.
shell::Result<shell::Submenu> build_app_submenu(const shell::AppHandle& app,
                                                std::vector<shell::MenuItem> items);

// Acts on the ids "show", "devices" and "quit", compared byte for byte; every other id does nothing.
void handle_menu_event(const shell::AppHandle& app, const shell::MenuEvent& event);

}  // namespace murel
