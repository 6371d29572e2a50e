// The proxy for one request: the standard proxy variables when any is set (libcurl reads them itself),
// otherwise the system's proxy settings through GLib's proxy resolver. The resolver may take long or
// never answer (a configuration script on a silent server), so its lookups run asynchronously on a
// thread of their own and each caller waits only until its own deadline.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "shell/oneshot.h"
#include "shell/result.h"

namespace shell::http {

class ProxyChooser {
 public:
  ProxyChooser();
  ~ProxyChooser();  // ends the lookup thread; lookups still running are abandoned
  ProxyChooser(const ProxyChooser&) = delete;
  ProxyChooser& operator=(const ProxyChooser&) = delete;

  // std::nullopt: leave the choice to libcurl's reading of the variables. Otherwise the proxy address
  // to use, or an empty text for a direct connection. Fails when the system gave no answer by
  // `deadline`. Safe to call from many threads at once.
  Result<std::optional<std::string>> choose(const std::string& url,
                                            MonotonicClock::time_point deadline) const;

 private:
  struct Loop;
  const Loop& loop() const;
  mutable std::once_flag started_;
  mutable std::unique_ptr<Loop> loop_;
};

}  // namespace shell::http
