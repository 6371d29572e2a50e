// Parsing, the component getters and the origin of a URL.
#include "shell/url.h"

#include <string>

#include "fast_path.h"
#include "parser.h"

namespace shell {

// Tries the fast path for ordinary web addresses first, then the full state machine with `base`. A
// failure from both becomes a failed Result with a user-facing message.
Result<Url> Url::parse(std::string_view input, const Url* base) {
  Url url;
  if (url_detail::parse_normal_web_address(input, url) ||
      url_detail::parse_with_state_machine(input, base, url))
    return url;
  return fail("Endereço inválido.");
}

// Each component is a view into href_ between stored offsets, so a view stays usable only while
// this Url lives unchanged.
std::string_view Url::scheme() const { return std::string_view(href_).substr(0, scheme_end_); }

std::string_view Url::username() const {
  return std::string_view(href_).substr(username_begin_, username_end_ - username_begin_);
}

std::string_view Url::password() const {
  return std::string_view(href_).substr(password_begin_, password_end_ - password_begin_);
}

bool Url::has_host() const { return has_host_; }

std::string_view Url::host() const {
  return std::string_view(href_).substr(host_begin_, host_end_ - host_begin_);
}

std::optional<uint16_t> Url::port() const { return port_; }

std::string_view Url::path() const {
  return std::string_view(href_).substr(path_begin_, path_end_ - path_begin_);
}

bool Url::has_opaque_path() const { return opaque_path_; }

std::optional<std::string_view> Url::query() const {
  if (!query_begin_) return std::nullopt;
  const size_t end = fragment_begin_ ? *fragment_begin_ - 1 : href_.size();
  return std::string_view(href_).substr(*query_begin_, end - *query_begin_);
}

std::optional<std::string_view> Url::fragment() const {
  if (!fragment_begin_) return std::nullopt;
  return std::string_view(href_).substr(*fragment_begin_);
}

std::string Url::origin() const {
  const std::string_view s = scheme();
  if (s == "blob") {
    // The origin of the URL the blob URL was made for, when that is a web (http or https) URL.
    auto inner = Url::parse(pathname());
    if (inner.ok() && (inner->scheme() == "http" || inner->scheme() == "https")) return inner->origin();
    return "null";
  }
  if (s == "http" || s == "https" || s == "ws" || s == "wss" || s == "ftp") {
    std::string out(s);
    out.append("://");
    out.append(host());
    if (port_) {
      out.push_back(':');
      out.append(std::to_string(*port_));
    }
    return out;
  }
  // Any other scheme has an opaque origin, which serializes as "null".
  return "null";
}

std::string Url::protocol() const {
  std::string out(scheme());
  out.push_back(':');
  return out;
}

std::string Url::host_with_port() const {
  // With no host the result is empty even if a port is stored.
  if (!has_host_) return {};
  std::string out(host());
  if (port_) {
    out.push_back(':');
    out.append(std::to_string(*port_));
  }
  return out;
}

std::string Url::hostname() const { return std::string(host()); }

std::string Url::port_text() const { return port_ ? std::to_string(*port_) : std::string(); }

std::string Url::pathname() const { return std::string(path()); }

std::string Url::search() const {
  const auto q = query();
  if (!q || q->empty()) return {};
  std::string out = "?";
  out.append(*q);
  return out;
}

std::string Url::hash() const {
  const auto f = fragment();
  // As with search(), an empty fragment and a missing one both give "".
  if (!f || f->empty()) return {};
  std::string out = "#";
  out.append(*f);
  return out;
}

}  // namespace shell
