#include "shell/http_proxy.h"

#include <gio/gio.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace shell::http {
namespace {

bool proxy_variable_set() {
  // no_proxy names exceptions, not a proxy; libcurl honours it in either case.
  constexpr std::array<const char*, 5> names = {"https_proxy", "HTTPS_PROXY", "http_proxy", "all_proxy",
                                                "ALL_PROXY"};
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

// Proxy kinds libcurl can speak; GLib may also name others (e.g. a bare "socks://").
bool usable_proxy(std::string_view uri) {
  constexpr std::array<std::string_view, 6> prefixes = {"http://",    "https://",  "socks4://",
                                                        "socks4a://", "socks5://", "socks5h://"};
  for (auto prefix : prefixes)
    if (uri.substr(0, prefix.size()) == prefix) return true;
  return false;
}

struct StrvDeleter {
  void operator()(gchar** strv) const { g_strfreev(strv); }
};
struct ErrorDeleter {
  void operator()(GError* error) const { g_error_free(error); }
};

}  // namespace

std::optional<std::string> system_proxy_for(const std::string& url) {
  if (proxy_variable_set()) return std::nullopt;
  GProxyResolver* resolver = g_proxy_resolver_get_default();  // not owned
  if (resolver == nullptr) return std::string();
  GError* raw_error = nullptr;
  std::unique_ptr<gchar*, StrvDeleter> proxies(
      g_proxy_resolver_lookup(resolver, url.c_str(), nullptr, &raw_error));
  std::unique_ptr<GError, ErrorDeleter> error(raw_error);
  // A failed lookup (a broken configuration script, say) goes direct, as browsers do.
  if (error || !proxies) return std::string();
  for (gchar** entry = proxies.get(); *entry != nullptr; ++entry) {
    std::string_view uri(*entry);
    if (uri == "direct://") return std::string();
    if (usable_proxy(uri)) return std::string(uri);
  }
  return std::string();
}

}  // namespace shell::http
