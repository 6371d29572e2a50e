// The page hooks of a webview, reported to the shell under a window label: every navigation decision,
// new-window requests (a plain window of the shell when allowed), permission requests and page loads,
// the loads the engine ended itself included.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "host.h"

namespace shell::gtk {

// Connects the hooks to `view`, reported under `label`. When a failed load or the end of the web
// process leaves the view without its page, it goes back to `first_page`. A plain window that a page of
// this view opens reports under the same label (so the same policy decides what it may do), without its
// page loads.
void connect_page_hooks(WebKitWebView* view, const std::string& label, const std::string& first_page,
                        std::shared_ptr<Host> host);

// The label under which a webview's hooks and downloads are reported; nullptr when it has none.
const char* page_hook_label(WebKitWebView* view);

}  // namespace shell::gtk
