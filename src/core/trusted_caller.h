// The check that confines the system's own commands to the local control window.
#pragma once

#include "shell/app.h"
#include "shell/result.h"

namespace murel {

// Succeeds only for the webview labelled `control` showing a page of the local application origin.
// The address is read first, so a caller whose address cannot be read is refused as unavailable
// whatever its label. On a worker thread this waits until the event loop has answered.
shell::Status check_trusted_caller(const shell::Window& window);

}  // namespace murel
