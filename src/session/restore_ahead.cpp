#include "session/restore_ahead.h"

#include <chrono>
#include <string>
#include <utility>

#include "credential_entry.h"
#include "session_check.h"
#include "session_texts.h"
#include "shell/crypto.h"

namespace murel {
namespace {

// The check sent ahead answers only a session check that the page asks for this soon after it; later,
// the page's check goes out itself.
constexpr auto kCheckAheadLifetime = std::chrono::seconds(10);
// Past the client's own time-outs (8 s to connect, 60 s in all) the check sent ahead has failed.
constexpr auto kCheckAheadWait = std::chrono::seconds(70);

std::optional<std::string> stored_token(const shell::AppHandle& app) {
  auto entry = credential_entry(app);
  if (!entry) return std::nullopt;
  auto token = (*entry)->read();
  if (!token || !*token) return std::nullopt;
  return std::move(**token);
}

}  // namespace

void start_restore_ahead(const shell::AppHandle& app) {
  app.spawn([app] {
    auto& ahead = app.state<RestoreAhead>();
    std::optional<std::string> token = stored_token(app);
    // The check is in its slot before anything else is started, so that a page that asks at once
    // finds it.
    shell::OneshotSender<std::optional<shell::Result<shell::Json>>> sender;
    bool check_ahead = false;
    if (token) {
      auto channel = shell::oneshot_channel<std::optional<shell::Result<shell::Json>>>();
      std::lock_guard lock(ahead.mutex);
      if (!ahead.ended) {
        ahead.check = RestoreAhead::Check{shell::crypto::sha256(*token), shell::MonotonicClock::now(),
                                          std::move(channel.receiver)};
        sender = std::move(channel.sender);
        check_ahead = true;
      }
    }
    // Decided on the main thread, in order with the end of a session check posted there.
    (void)app.run_on_main([app, stored = token.has_value()] {
      auto& ahead = app.state<RestoreAhead>();
      ahead.looked = true;
      bool ended;
      {
        std::lock_guard lock(ahead.mutex);
        ended = ahead.ended;
      }
      if (stored && !ended) (void)app.prestart_ephemeral_webview();
    });
    if (check_ahead) (void)sender.send(send_session_check(app, app.state<State>(), *token));
  });
}

std::optional<shell::Result<shell::Json>> take_check_ahead(const shell::AppHandle& app,
                                                           const std::string& token) {
  auto& ahead = app.state<RestoreAhead>();
  std::optional<RestoreAhead::Check> check;
  {
    std::lock_guard lock(ahead.mutex);
    if (!ahead.ended) check = std::exchange(ahead.check, std::nullopt);
  }
  if (!check || check->token_digest != shell::crypto::sha256(token) ||
      shell::MonotonicClock::now() - check->sent > kCheckAheadLifetime) {
    return std::nullopt;
  }
  std::optional<shell::Result<shell::Json>> answer;
  if (check->answer.recv_until(check->sent + kCheckAheadWait, answer) != shell::RecvStatus::value ||
      !answer) {
    return shell::Result<shell::Json>(shell::fail(kNoConnection));  // it was sent: it is not sent again
  }
  return answer;
}

void end_restore_ahead(const shell::AppHandle& app) {
  auto& ahead = app.state<RestoreAhead>();
  {
    std::lock_guard lock(ahead.mutex);
    ahead.ended = true;
    ahead.check.reset();
  }
  (void)app.release_prestarted_webview();
}

}  // namespace murel
