// The one way into the web application: the workspace window, opened for a session token.
#pragma once

#include <string>

#include "shell/app.h"
#include "shell/result.h"

namespace murel {

// Opens the workspace window for `token` (its session cookie, then the web application's "/app"), or
// only shows and focuses it when it exists already. Runs on a worker; every window operation is a
// message to the main thread. A failure carries one text fit to show to the user unchanged, and leaves
// no workspace window behind that this call built.
shell::Status open_workspace(const shell::AppHandle& app, const std::string& token);

}  // namespace murel
