/*
 * Starts a browser sign-in. A fresh verifier stays in memory while only its challenge goes to the
 * web application, and the answer is checked before the system browser opens the connect page. The
 * pending sign-in is stored for login_poll only after every step has succeeded.
 */
#include "session/login_start.h"

#include <chrono>
#include <string>
#include <utility>

#include "model/labels.h"
#include "model/settings.h"
#include "session_texts.h"
#include "sign_in_formats.h"
#include "web_client.h"
#include "workspace/random_token.h"

namespace murel {
namespace {

constexpr char kConnectPath[] = "/desktop/connect?request=";
constexpr auto kLifetime = std::chrono::seconds(300);

}  // namespace

shell::Result<shell::OrderedJson> login_start(const shell::AppHandle& app, State& state) {
  if (app.find_webview_window(kWorkspaceLabel)) return shell::fail(kWorkspaceOpen);
  // Whatever happens next, an older sign-in can no longer be exchanged.
  (void)state.pending_login.take();

  std::string verifier = random_token();
  const std::string& web_origin = app.state<Settings>().web_origin;
  auto answer = post_api(state, web_origin, "/api/desktop/start",
                         shell::Json{{"challenge", proof_key_challenge(verifier)}, {"platform", "macos"}});
  if (!answer) return std::move(answer).take_error();

  const shell::Json* request_id = member(*answer, "request_id");
  if (!request_id || !is_request_id(*request_id)) return shell::fail(kBadRequestId);
  const std::string expected_path = kConnectPath + request_id->get<std::string>();
  const shell::Json* authorize_path = member(*answer, "authorize_path");
  // The server's path must equal the one built from the checked request id, so the browser is sent
  // only to web_origin plus that path.
  if (!authorize_path || !authorize_path->is_string() ||
      authorize_path->get<std::string>() != expected_path) {
    return shell::fail(kBadAuthorizePath);
  }

  // A browser failure leaves nothing pending, since the older sign-in was already dropped.
  if (!app.open_in_browser(web_origin + expected_path)) return shell::fail(kBrowserFailed);

  PendingLogin pending{.request_id = request_id->get<std::string>(), .verifier = std::move(verifier)};
  pending.expires_at = shell::MonotonicClock::now() + kLifetime;
  // Due at once, so the first poll exchanges without waiting.
  pending.next_poll_at = shell::MonotonicClock::now();
  state.pending_login.put(std::move(pending));
  return shell::OrderedJson(nullptr);
}

}  // namespace murel
