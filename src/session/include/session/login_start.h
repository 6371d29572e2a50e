// The start of a browser sign-in: a proof-key request at the web application, then its connect page
// in the system browser.
#pragma once

#include "model/state.h"
#include "shell/app.h"
#include "shell/json.h"
#include "shell/result.h"

namespace murel {

// Runs on a worker after the caller check. Drops any older pending sign-in, and on success leaves the
// new one in `state.pending_login` for 300 s and answers JSON null.
shell::Result<shell::OrderedJson> login_start(const shell::AppHandle& app, State& state);

}  // namespace murel
