// Downloads of every webview of a web context, reported to the shell under the label of the webview
// that started them. A download with no known webview is cancelled.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "host.h"

namespace shell::gtk {

void connect_downloads(WebKitWebContext* context, std::shared_ptr<Host> host);

}  // namespace shell::gtk
