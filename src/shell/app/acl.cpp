/*
 * Decides whether a caller may use a permission key. A grant matches when its local or remote
 * context fits the caller and one of its label patterns matches; a key is allowed only when some
 * allowed grant matches and no denied grant does.
 */
#include "acl.h"

#include <algorithm>

namespace shell {

bool pattern_matches(std::string_view pattern, std::string_view text) {
  // Iterative glob match with backtracking to the last "*".
  size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  // '*' matches any run of characters and every other character matches only itself; on a mismatch
  // the last '*' takes one more character. For pattern "a*c" and text "abbc", the star takes
  // nothing, then "b", then "bb", and 'c' then ends both.
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool grant_matches(const Grant& grant, const Caller& caller) {
  bool context_matches =
      grant.local
          ? caller.local
          : !caller.local && !caller.page_url.empty() &&
                std::any_of(grant.remote_patterns.begin(), grant.remote_patterns.end(),
                            [&](const std::string& p) { return pattern_matches(p, caller.page_url); });
  if (!context_matches) return false;
  auto label_matches = [&](const std::string& p) { return pattern_matches(p, caller.label); };
  return std::any_of(grant.window_patterns.begin(), grant.window_patterns.end(), label_matches) ||
         std::any_of(grant.webview_patterns.begin(), grant.webview_patterns.end(), label_matches);
}

bool acl_allows(const Permissions& permissions, std::string_view key, const Caller& caller) {
  auto matches_any = [&](const std::map<std::string, std::vector<Grant>>& table) {
    auto it = table.find(std::string(key));
    if (it == table.end()) return false;
    return std::any_of(it->second.begin(), it->second.end(),
                       [&](const Grant& g) { return grant_matches(g, caller); });
  };
  return matches_any(permissions.allowed) && !matches_any(permissions.denied);
}

}  // namespace shell
