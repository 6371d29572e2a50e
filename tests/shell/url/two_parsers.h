// The two parsers behind Url::parse, each on its own, and what differs between two parsed URLs: every
// component and where it sits in the address, so that two parsers that build the same address with
// different offsets are told apart too. Shared by the fast path's tests and its differential fuzzer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fast_path.h"
#include "parser.h"
#include "shell/url.h"

namespace url_test {

// Nothing when the fast path does not take the input.
inline std::optional<shell::Url> fast_path(std::string_view input) {
  shell::Url url;
  if (!shell::url_detail::parse_normal_web_address(input, url)) return std::nullopt;
  return url;
}

// Nothing when the state machine fails.
inline std::optional<shell::Url> state_machine(std::string_view input, const shell::Url* base) {
  shell::Url url;
  if (!shell::url_detail::parse_with_state_machine(input, base, url)) return std::nullopt;
  return url;
}

inline std::string describe(std::optional<std::string_view> part) {
  return part ? "\"" + std::string(*part) + "\"" : std::string("null");
}

// Empty when `a` and `b` are the same URL, else one line per difference.
inline std::string url_difference(const shell::Url& a, const shell::Url& b) {
  std::string out;
  auto compare = [&](const char* name, std::optional<std::string_view> x, std::optional<std::string_view> y,
                     const shell::Url& ux, const shell::Url& uy) {
    const bool same_text = x.has_value() == y.has_value() && (!x || *x == *y);
    const bool same_place = !x || !y || (x->data() - ux.href().data()) == (y->data() - uy.href().data());
    if (!same_text || !same_place) out += std::string(name) + ": " + describe(x) + " / " + describe(y) + "\n";
  };
  compare("href", a.href(), b.href(), a, b);
  compare("scheme", a.scheme(), b.scheme(), a, b);
  compare("username", a.username(), b.username(), a, b);
  compare("password", a.password(), b.password(), a, b);
  compare("host", a.has_host() ? std::optional(a.host()) : std::nullopt,
          b.has_host() ? std::optional(b.host()) : std::nullopt, a, b);
  compare("path", a.path(), b.path(), a, b);
  compare("query", a.query(), b.query(), a, b);
  compare("fragment", a.fragment(), b.fragment(), a, b);
  if (a.port() != b.port()) out += "port: " + a.port_text() + " / " + b.port_text() + "\n";
  if (a.has_opaque_path() != b.has_opaque_path()) out += "opaque path differs\n";
  if (a.origin() != b.origin()) out += "origin: " + a.origin() + " / " + b.origin() + "\n";
  return out;
}

}  // namespace url_test
