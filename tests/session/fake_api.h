// The web application's desktop interface as a loopback TLS server for the sign-in and session tests:
// one answer per path (settable while it runs), every request recorded.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "test_support.h"

namespace murel::testing {

inline constexpr char kRequestId[] = "0123456789abcdef0123456789ABCDEF";
inline constexpr char kToken[] = "TOKENtokenTOKENtokenTOKENtokenTOKENtoken-_9";  // 43 characters

class FakeApi {
 public:
  FakeApi();

  // The raw answer to every later request for `path` (the path of the request line, query included).
  void answer(const std::string& path, std::string raw);
  // Runs in the server's thread before a request for `path` is answered.
  void before_answer(const std::string& path, std::function<void()> hook);

  std::vector<RequestHead> requests() const;
  std::vector<RequestHead> requests_to(const std::string& path) const;
  std::string origin() const { return server_.origin(); }

 private:
  void handle(Exchange& exchange);

  mutable std::mutex mutex_;
  std::map<std::string, std::string> answers_;
  std::map<std::string, std::function<void()>> hooks_;
  std::vector<RequestHead> requests_;
  TlsServer server_;
};

// The path of a recorded request's line ("POST /api/desktop/start HTTP/1.1").
std::string request_path(const RequestHead& head);

// A start answer for this request id and authorize path.
std::string start_answer(const std::string& request_id, const std::string& authorize_path);

}  // namespace murel::testing
