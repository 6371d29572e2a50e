// One poll of a browser sign-in: the proof-key exchange at the web application, and once it yields a
// session token, the token stored and the workspace opened.
#pragma once

#include "model/state.h"
#include "shell/app.h"
#include "shell/json.h"
#include "shell/result.h"

namespace murel {

// Runs on a worker after the caller check. Answers "pending" or "connected". Only a call that comes
// before the next poll is due and an answer with `pending` true put the pending sign-in back.
shell::Result<shell::OrderedJson> login_poll(const shell::AppHandle& app, State& state);

}  // namespace murel
