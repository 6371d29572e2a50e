// What every request of one client shares: its settings and a curl share for DNS answers and TLS
// sessions, guarded by one mutex per kind of shared data.
#pragma once

#include <array>
#include <mutex>

#include "shell/http.h"
#include "shell/http_curl.h"
#include "shell/http_roots_store.h"

namespace shell::http {

struct Client::Shared {
  ClientSettings settings;
  detail::SharePtr share;
  std::shared_ptr<const detail::RootStore> roots;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
};

}  // namespace shell::http
