// The application's own web context: its data and cache directories under the user's XDG homes,
// named after the application identifier, and the shell's two schemes.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/host.h"

namespace shell::gtk {

GObjectPtr<WebKitWebContext> make_web_context(const std::string& identifier, std::shared_ptr<Host> host);

}  // namespace shell::gtk
