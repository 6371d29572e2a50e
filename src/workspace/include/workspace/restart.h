// The preparation of a restart for an update: marks the update as in progress, checks that the program's
// folder can take the new program (the install's own check), then lets the close guard make sure the
// workspace page agrees and its window is gone. A failed check leaves the window open.
#pragma once

#include "shell/app.h"
#include "shell/result.h"

namespace murel {

// The body of the command `prepare_restart`, after the trusted-caller check. Runs on a worker.
shell::Status prepare_restart(const shell::AppHandle& app);

}  // namespace murel
