// Keeps a webview on the shell's own pages.
#pragma once

#include <webkit2/webkit2.h>

namespace shell::gtk {

// From now on every navigation of the view (main frame, frame or new window) to an address outside the
// local application origin is cancelled; an https address that the user chose (a click, a key) is
// handed to the system browser instead. Local navigations are left to the view's other handlers.
void confine_to_local_pages(WebKitWebView* view);

}  // namespace shell::gtk
