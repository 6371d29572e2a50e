// The session check of restore_session, sent ahead at start-up or by the command itself.
#pragma once

#include <optional>
#include <string>

#include "model/state.h"
#include "shell/app.h"
#include "shell/json.h"
#include "shell/result.h"

namespace murel {

// GET WEB_ORIGIN + "/api/session" with the token's cookie, and the answer as read_api_response reads
// it. A token that cannot be a header value makes the request unsendable.
shell::Result<shell::Json> send_session_check(const shell::AppHandle& app, State& state,
                                              const std::string& token);

// The answer of the check sent ahead with this same token, waiting for it while it is under way;
// std::nullopt when there is none to take (none sent, another token, too old, or taken already).
std::optional<shell::Result<shell::Json>> take_check_ahead(const shell::AppHandle& app,
                                                           const std::string& token);

// The end of a session check: nothing more is taken or started ahead, and a prestarted web process
// that no workspace took goes.
void end_restore_ahead(const shell::AppHandle& app);

}  // namespace murel
