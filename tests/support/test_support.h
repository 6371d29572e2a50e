// Helpers shared by the tests of the HTTPS client and the web application client.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <future>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "session/http_settings.h"
#include "shell/http.h"
#include "tls_server.h"

namespace shell::http {

// How a failure kind shows in a test's message.
inline std::ostream& operator<<(std::ostream& out, Failure failure) {
  return out << "failure kind " << static_cast<int>(failure);
}

}  // namespace shell::http

namespace murel::testing {

inline std::string certs_dir() { return MUREL_TEST_CERTS_DIR; }

inline shell::http::Client make_client(shell::http::ClientSettings settings = web_client_settings()) {
  auto client = shell::http::Client::create(std::move(settings));
  if (!client) throw std::runtime_error(client.error());
  return std::move(client).value();
}

// The head of a recorded request, split into its request line and (lower-case name, value) pairs.
struct RequestHead {
  std::string line;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  std::vector<std::string> values(std::string_view name) const {
    std::vector<std::string> found;
    for (const auto& [n, v] : headers)
      if (n == name) found.push_back(v);
    return found;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> all;
    for (const auto& header : headers) all.push_back(header.first);
    std::sort(all.begin(), all.end());
    return all;
  }
};

inline RequestHead parse_request(const std::string& raw) {
  RequestHead head;
  size_t end = raw.find("\r\n\r\n");
  head.body = raw.substr(end + 4);
  size_t at = raw.find("\r\n");
  head.line = raw.substr(0, at);
  while (at < end) {
    size_t next = raw.find("\r\n", at + 2);
    std::string field = raw.substr(at + 2, next - at - 2);
    size_t colon = field.find(':');
    std::string name = field.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t value_begin = field.find_first_not_of(' ', colon + 1);
    head.headers.emplace_back(name, value_begin == std::string::npos ? "" : field.substr(value_begin));
    at = next;
  }
  return head;
}

// Reads a whole answer body.
inline std::string read_all(shell::http::Response& response) {
  std::string body;
  for (;;) {
    auto chunk = response.next_chunk();
    if (!chunk) throw std::runtime_error("failure kind " + std::to_string(static_cast<int>(chunk.error())));
    if (!chunk->has_value()) return body;
    body += **chunk;
  }
}

// A handler that answers every request with the same bytes.
inline Handler answer_with(std::string bytes) {
  return [bytes = std::move(bytes)](Exchange& exchange) { exchange.send(bytes); };
}

// How much an endless body sends at most before it gives up on a reader that never stops.
inline constexpr size_t kEndlessBodyCap = 256u << 20;

// A server handler that answers 200 with a chunked body that never ends: `first` right after the
// head, then chunks of `chunk_size` bytes until a write fails or kEndlessBodyCap went out. `outcome`
// then gets whether the writes failed (the client stopped reading) and how many bytes went out.
inline Handler endless_chunked_body(std::promise<std::pair<bool, size_t>>& outcome, std::string first,
                                    size_t chunk_size) {
  return [&outcome, first = std::move(first), chunk_size](Exchange& exchange) {
    exchange.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + first);
    char size_line[24];
    std::snprintf(size_line, sizeof size_line, "%zx\r\n", chunk_size);
    const std::string chunk = size_line + std::string(chunk_size, 'x') + "\r\n";
    size_t sent = 0;
    bool failed = false;
    while (sent < kEndlessBodyCap && !(failed = !exchange.send(chunk))) sent += chunk.size();
    outcome.set_value({failed, sent});
  };
}
}  // namespace murel::testing
