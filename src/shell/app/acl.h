// The permission rules for commands invoked from pages.
#pragma once

#include <string_view>

#include "shell/context.h"

namespace shell {

// Whether `pattern` matches `text`; "*" matches any run of characters, everything else itself.
bool pattern_matches(std::string_view pattern, std::string_view text);

// The page that invoked: whether it is served by the local application origin, and its address.
struct Caller {
  bool local = false;
  std::string_view label;     // the calling webview's window
  std::string_view page_url;  // empty when it could not be read
};

// Whether the grant covers this caller: its context (local page, or a remote page matching one of
// its address patterns) and one of its window or webview label patterns.
bool grant_matches(const Grant& grant, const Caller& caller);

// Whether `key` may run for the caller: some allowing grant matches and no denying one does.
bool acl_allows(const Permissions& permissions, std::string_view key, const Caller& caller);

}  // namespace shell
