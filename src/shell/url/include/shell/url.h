// WHATWG URL parsing and serialisation (the URL Standard), the basic URL parser with and
// without a base URL. Hosts go through IDNA (UTS #46, via ICU) where the standard asks for it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.h"

namespace shell {

class Url {
 public:
  // Parses `input` (UTF-8; invalid sequences read as U+FFFD) against an optional base URL.
  // Fails with "Endereço inválido." when the standard's parser returns failure.
  static Result<Url> parse(std::string_view input, const Url* base = nullptr);

  // The URL serialiser: the whole address, query and fragment included.
  const std::string& href() const { return href_; }

  // Components as the standard holds them.
  std::string_view scheme() const;       // lower case, without ":"
  std::string_view username() const;     // percent-encoded; empty when none
  std::string_view password() const;     // percent-encoded; empty when none
  bool has_host() const;                 // false for a null host
  std::string_view host() const;         // the serialised host (IPv6 in brackets); empty for none
  std::optional<uint16_t> port() const;  // none when absent or equal to the scheme's default
  std::string_view path() const;         // the serialised path, without query or fragment
  bool has_opaque_path() const;
  std::optional<std::string_view> query() const;     // without "?"
  std::optional<std::string_view> fragment() const;  // without "#"

  // The ASCII serialisation of the URL's origin: scheme "://" host [":" port], or "null" for an opaque
  // origin. A blob: URL takes the origin of the URL inside its path when that is http(s).
  std::string origin() const;

  // The getters of the standard's URL class (as in the conformance data).
  std::string protocol() const;  // scheme + ":"
  std::string host_with_port() const;
  std::string hostname() const;
  std::string port_text() const;
  std::string pathname() const;
  std::string search() const;  // "?" + query, or empty when the query is null or empty
  std::string hash() const;    // "#" + fragment, or empty when the fragment is null or empty

 private:
  friend class UrlParser;
  friend class UrlFastPath;
  std::string href_;
  // Offsets of the components inside href_ (filled by the parser).
  uint32_t scheme_end_ = 0;  // index of ":"
  uint32_t username_begin_ = 0, username_end_ = 0;
  uint32_t password_begin_ = 0, password_end_ = 0;
  uint32_t host_begin_ = 0, host_end_ = 0;
  bool has_host_ = false;
  std::optional<uint16_t> port_;
  uint32_t path_begin_ = 0, path_end_ = 0;
  bool opaque_path_ = false;
  std::optional<uint32_t> query_begin_;     // index after "?"
  std::optional<uint32_t> fragment_begin_;  // index after "#"
};

}  // namespace shell
