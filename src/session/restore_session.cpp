#include "session/restore_session.h"

#include <optional>
#include <string>
#include <utility>

#include "credential_entry.h"
#include "model/product.h"
#include "model/settings.h"
#include "session_texts.h"
#include "sign_in_formats.h"
#include "web_client.h"
#include "workspace/open_workspace.h"

namespace murel {
namespace {

// The stored token, std::nullopt when none is stored.
shell::Result<std::optional<std::string>> stored_token(const shell::AppHandle& app) {
  auto entry = credential_entry(app);
  if (!entry) return std::move(entry).take_error();
  auto token = (*entry)->read();
  if (!token) return shell::fail(kReadFailed);
  return token;
}

shell::Result<shell::OrderedJson> forget_token(const shell::AppHandle& app) {
  auto entry = credential_entry(app);
  if (!entry) return std::move(entry).take_error();
  // Deleted, or already gone (another program removed it): either way nothing is stored any more.
  if (!(*entry)->remove()) return shell::fail(kDeleteFailed);
  return shell::OrderedJson("login");
}

}  // namespace

shell::Result<shell::OrderedJson> restore_session(const shell::AppHandle& app, State& state) {
  auto token = stored_token(app);
  if (!token) return std::move(token).take_error();
  if (!*token) return shell::OrderedJson("login");

  shell::http::Request request;
  request.url = app.state<Settings>().web_origin + "/api/session";
  request.headers = {{"Cookie", std::string(kSessionCookie) + "=" + **token}};
  // A token that cannot be a header value (a line break in it) makes the request unsendable.
  auto response = state.client.send(request);
  if (!response) return shell::fail(kNoConnection);
  auto answer = read_api_response(std::move(response).value());
  if (!answer) return std::move(answer).take_error();

  const shell::Json* authenticated = member(*answer, "authenticated");
  if (authenticated && authenticated->is_boolean() && authenticated->get<bool>()) {
    if (auto opened = open_workspace(app, **token); !opened) return std::move(opened).take_error();
    return shell::OrderedJson("connected");
  }
  return forget_token(app);
}

}  // namespace murel
