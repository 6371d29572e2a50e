// Serving the embedded pages under the local application origin.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/context.h"
#include "shell/platform.h"

namespace shell {

// The media type that belongs to the path's file extension ("application/octet-stream" when unknown).
std::string media_type_for(std::string_view path);

// The policy with the hash sources added to its script-src and style-src directives; a directive that
// is missing is added with the hashes alone. Empty lists leave the policy as written.
std::string policy_with_hashes(std::string_view policy, const std::vector<std::string>& script_hashes,
                               const std::vector<std::string>& style_hashes);

// The answer for one request path: the page's bytes and media type, the policy header on HTML pages,
// or 404 when no entry has exactly this path.
LocalResponse serve_local_page(const PageTable& pages, std::string_view policy, std::string_view path);

}  // namespace shell
