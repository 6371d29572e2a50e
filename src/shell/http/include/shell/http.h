// The HTTPS client: libcurl with a root-certificate set compiled into the program, the standard proxy
// variables and GLib's proxy resolver. One client is shared by every thread; each request uses its own
// transfer, and its answer body is pulled chunk by chunk so that a reader can stop at any point.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/result.h"

namespace shell::http {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct ClientSettings {
  Headers default_headers;  // sent with every request (the user agent among them)
  bool follow_redirects = false;
  std::chrono::milliseconds connect_timeout{8000};
  std::chrono::milliseconds total_timeout{60000};
  bool https_only = true;
  // Trust the operating system's certificate store (OpenSSL's default locations) instead of the
  // root set compiled into the program.
  bool system_roots = false;
};

struct Request {
  std::string method = "GET";
  std::string url;
  Headers headers;
  std::string body;
};

// Limits of one request in place of the client's.
struct RequestLimits {
  std::optional<std::chrono::milliseconds> total_timeout;  // zero: no total limit
  std::chrono::seconds stall_timeout{0};  // fails when no byte arrives for this long; zero: no such limit
};

class Response {
 public:
  Response(Response&&) noexcept;
  Response& operator=(Response&&) noexcept;
  ~Response();  // drops the unread remainder of the body and closes the transfer

  int status() const;
  // The body's size as the answer head announced it, when it did.
  std::optional<uint64_t> content_length() const;
  // The next piece of the body: a chunk, std::nullopt at its end, or an error when reading fails
  // (the total time-out included). Trailers are skipped.
  Result<std::optional<std::string>> next_chunk();

  struct Transfer;
  explicit Response(std::unique_ptr<Transfer> transfer);

 private:
  std::unique_ptr<Transfer> transfer_;
};

class Client {
 public:
  // Fails with the library's description when the client cannot be set up.
  static Result<Client> create(ClientSettings settings);

  // Sends the request and waits for the answer head. Any other scheme than https fails before a
  // connection is made. Safe to call from many threads at once.
  Result<Response> send(const Request& request) const { return send(request, RequestLimits{}); }
  Result<Response> send(const Request& request, const RequestLimits& limits) const;

  struct Shared;

 private:
  explicit Client(std::shared_ptr<const Shared> shared) : shared_(std::move(shared)) {}
  std::shared_ptr<const Shared> shared_;
};

}  // namespace shell::http
