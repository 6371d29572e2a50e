// The two custom schemes of every webview: `shell` serves the local application pages and `ipc`
// carries the pages' command invocations to the shell.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "host.h"

namespace shell::gtk {

// Registers both schemes and their security flags on `context`; before the first view is made.
void register_schemes(WebKitWebContext* context, std::shared_ptr<Host> host);

// The label a webview is known by in IPC requests.
void set_webview_label(WebKitWebView* view, const std::string& label);

}  // namespace shell::gtk
