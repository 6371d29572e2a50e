/*
 * Exchanges a pending browser sign-in for a session token. The pending entry is taken out of its
 * slot for the whole call, so a second poll meanwhile finds nothing, and it goes back only while
 * the sign-in still waits. Once a token of the right shape arrives, it is written to the
 * credential store and the workspace opens.
 */
#include "session/login_poll.h"

#include <chrono>
#include <string>
#include <utility>

#include "credential_entry.h"
#include "model/settings.h"
#include "session_texts.h"
#include "sign_in_formats.h"
#include "web_client.h"
#include "workspace/open_workspace.h"

namespace murel {
namespace {

// The wait before the exchange is asked again after an answer of pending true.
constexpr auto kPollInterval = std::chrono::seconds(4);

}  // namespace

shell::Result<shell::OrderedJson> login_poll(const shell::AppHandle& app, State& state) {
  auto pending = state.pending_login.take();
  if (!pending) return shell::fail(kNothingPending);
  // An expired sign-in is not put back, so later polls answer kNothingPending.
  if (shell::MonotonicClock::now() >= pending->expires_at) return shell::fail(kExpired);
  if (shell::MonotonicClock::now() < pending->next_poll_at) {
    state.pending_login.put(std::move(*pending));
    return shell::OrderedJson("pending");
  }

  auto answer = post_api(state, app.state<Settings>().web_origin, "/api/desktop/exchange",
                         shell::Json{{"request_id", pending->request_id}, {"verifier", pending->verifier}});
  // A failed exchange drops the pending sign-in, so a new one has to be started.
  if (!answer) return std::move(answer).take_error();

  const shell::Json* still_pending = member(*answer, "pending");
  if (still_pending && still_pending->is_boolean() && still_pending->get<bool>()) {
    pending->next_poll_at = shell::MonotonicClock::now() + kPollInterval;
    state.pending_login.put(std::move(*pending));
    return shell::OrderedJson("pending");
  }

  const shell::Json* token = member(*answer, "session_token");
  if (!token || !is_session_token(*token)) return shell::fail(kBadToken);
  const std::string session_token = token->get<std::string>();

  {
    auto entry = credential_entry(app);
    if (!entry) return std::move(entry).take_error();
    if (!(*entry)->write(session_token)) return shell::fail(std::string(session_store_error()));
  }  // the entry is released before the window opens

  // The token stays stored when the window cannot open: the next restore finds it.
  if (auto opened = open_workspace(app, session_token); !opened) return std::move(opened).take_error();
  return shell::OrderedJson("connected");
}

}  // namespace murel
