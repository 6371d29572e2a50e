// The pages' alert and confirm dialogs, answered by application-modal GTK message dialogs once the
// shell has installed its panels; text prompts and leave-page questions, answered at once with no
// dialog at all.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "host.h"

namespace shell::gtk {

// Connects the dialog handler to a webview. Until panels are installed in `host`, it leaves alerts and
// confirms to the engine.
void connect_dialog_panels(WebKitWebView* view, std::shared_ptr<Host> host);

}  // namespace shell::gtk
