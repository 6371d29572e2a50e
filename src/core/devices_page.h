// The web application's page of connected applications, opened in the system browser: the one body of
// the command `open_devices` and of the menu's item "devices".
#pragma once

#include "shell/app.h"
#include "shell/result.h"

namespace murel {

// Opens WEB_ORIGIN + "/desktop/devices" in the system browser and waits for the opener's result.
shell::Status open_devices_page(const shell::AppHandle& app);

}  // namespace murel
