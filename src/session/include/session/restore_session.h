// The stored session, confirmed with the web application at start and whenever the user asks.
#pragma once

#include "model/state.h"
#include "shell/app.h"
#include "shell/json.h"
#include "shell/result.h"

namespace murel {

// Runs on a worker after the caller check. Answers "connected" (the workspace opened for the stored
// token) or "login" (nothing stored, or the web application's complete answer did not confirm the
// session, which removes the token). Every other failure keeps the token and answers a text.
shell::Result<shell::OrderedJson> restore_session(const shell::AppHandle& app, State& state);

}  // namespace murel
