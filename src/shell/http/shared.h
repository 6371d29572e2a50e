// What every request of one client shares: its settings, a curl share for DNS answers and TLS sessions
// (guarded by one mutex per kind of shared data), its roots (compiled-in or the system's) and the chooser
// of system proxies.
#pragma once

#include <array>
#include <mutex>

#include "curl_handles.h"
#include "proxy.h"
#include "roots_store.h"
#include "shell/http.h"

namespace shell::http {

struct Client::Shared {
  ClientSettings settings;
  mutable std::once_flag share_made;
  mutable detail::SharePtr share;  // made by the first request
  std::unique_ptr<const detail::RootsOnDemand> roots;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
  ProxyChooser proxies;
};

}  // namespace shell::http
