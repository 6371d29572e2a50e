// The roads that end the application through the close guard of the workspace window.
#pragma once

#include "shell/app.h"

namespace murel {

// The quit task of the application menu (runs on a worker). With no workspace window the guard has
// nothing to ask and the application exits with code 0.
void confirm_and_quit(const shell::AppHandle& app);

}  // namespace murel
