// The proxy for one request: the standard proxy variables when any is set (libcurl reads them itself),
// otherwise the system's proxy settings through GLib's proxy resolver.
#pragma once

#include <optional>
#include <string>

namespace shell::http {

// std::nullopt: leave the choice to libcurl's reading of the variables. Otherwise the proxy address to
// use, or an empty text for a direct connection.
std::optional<std::string> system_proxy_for(const std::string& url);

}  // namespace shell::http
