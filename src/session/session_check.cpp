#include "session_check.h"

#include <utility>

#include "model/product.h"
#include "model/settings.h"
#include "session_texts.h"
#include "web_client.h"

namespace murel {

shell::Result<shell::Json> send_session_check(const shell::AppHandle& app, State& state,
                                              const std::string& token) {
  shell::http::Request request;
  request.url = app.state<Settings>().web_origin + "/api/session";
  request.headers = {{"Cookie", std::string(kSessionCookie) + "=" + token}};
  // A token that cannot be a header value (a line break in it) makes the request unsendable.
  auto response = state.client.send(request);
  if (!response) return shell::fail(kNoConnection);
  return read_api_response(std::move(response).value());
}

}  // namespace murel
