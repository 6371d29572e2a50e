#include "web_client.h"

#include <string>
#include <utility>

#include "session_texts.h"
#include "web_client_body.h"

namespace murel {

shell::Result<shell::Json> post_api(const State& state, std::string_view web_origin, std::string_view path,
                                    shell::Json body) {
  shell::http::Request request;
  request.method = "POST";
  request.url = std::string(web_origin) + std::string(path);
  request.headers = {
      {"Origin", std::string(web_origin)},
      {"X-Murel-Review", "1"},
      {"Content-Type", "application/json"},
  };
  try {
    request.body = body.dump();  // compact; shell::Json keeps its keys sorted
  } catch (const shell::Json::exception&) {
    // A text that is not UTF-8 cannot be written as JSON: the request cannot be formed.
    return shell::fail(std::string(kApiSendFailed));
  }
  auto response = state.client.send(request);
  if (!response) return shell::fail(std::string(kApiSendFailed));  // the client's own error is dropped
  return read_api_response(std::move(response).value());
}

shell::Result<shell::Json> read_api_response(shell::http::Response response) {
  const int status = response.status();
  ApiBody body;
  for (;;) {
    auto piece = response.next_chunk();
    if (!piece) return shell::fail(std::string(kApiReadFailed));
    if (!piece->has_value()) break;
    if (auto appended = body.append(**piece); !appended) return std::move(appended).take_error();
  }
  return body.judge(status);
}

}  // namespace murel
