// The HTTPS client: libcurl with a root-certificate set compiled into the program, the standard proxy
// variables and GLib's proxy resolver. One client is shared by every thread; each request uses its own
// transfer, and its answer body is pulled chunk by chunk so that a reader can stop at any point.
// A failed request reports only the kind of its failure: each caller says it in its own words.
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

// Why a request failed.
enum class Failure {
  not_https,           // the address is not https
  bad_request,         // the request cannot be formed (method, header or address)
  proxy,               // the system's proxy settings did not answer, or the proxy failed
  name_not_resolved,   // the server's name was not found
  connection_refused,  // no connection to the server could be made
  tls,                 // the TLS handshake or the server's certificate failed
  timed_out,           // the connect or the total time limit ran out
  stalled,             // no byte arrived within the stall limit
  connection_lost,     // the connection broke before the answer was complete
  bad_answer,          // the answer cannot be read: malformed, or of ambiguous length
  redirect_not_https,  // a redirect leads to an address that is not https
  too_many_redirects,  // more redirects than kMaxRedirects
  redirect_loop,       // a redirect leads back to an address already asked
  ending,              // the application is ending
  internal,            // the library could not run the request (memory, a setting it refused)
};

template <class T>
using HttpResult = Result<T, Failure>;

// A client that follows redirects follows at most this many for one request.
inline constexpr int kMaxRedirects = 5;

struct ClientSettings {
  Headers default_headers;  // sent with every request (the user agent among them)
  // GET and HEAD requests follow 301, 302, 303, 307 and 308 answers to https addresses, each hop a new
  // request checked as the first (https only, the same roots, the same headers, a connection of its
  // own); the total time limit covers all of them. Other methods never follow: their body is never sent
  // twice. Without it every answer is returned as it is.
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
  // The next piece of the body: a chunk, std::nullopt at its end, or the failure of the read (the total
  // time-out and the stall limit included). Trailers are skipped.
  HttpResult<std::optional<std::string>> next_chunk();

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
  HttpResult<Response> send(const Request& request) const { return send(request, RequestLimits{}); }
  HttpResult<Response> send(const Request& request, const RequestLimits& limits) const;

  struct Shared;

 private:
  explicit Client(std::shared_ptr<const Shared> shared) : shared_(std::move(shared)) {}
  std::shared_ptr<const Shared> shared_;
};

}  // namespace shell::http
