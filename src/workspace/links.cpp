#include "links.h"

#include <algorithm>
#include <array>

#include "model/product.h"
#include "shell/app.h"

namespace murel {
namespace {

// The paths of the web application, each list matched byte for byte: no case folding, no trailing "/",
// no prefixes. The pages the workspace window shows:
constexpr std::array<std::string_view, 2> kWorkspacePages = {"/app", kDevicesPath};

// Its document and export endpoints:
constexpr std::array<std::string_view, 10> kDownloadPaths = {
    "/api/tax-dec",           "/api/document",
    "/api/tax-export",        "/api/book-export",
    "/api/tax-document",      "/api/tax-full-dec",
    "/api/library-document",  "/api/pending-document",
    "/api/tax-full-document", "/api/tax-archive-document",
};

// Its own pages that open in the system browser:
constexpr std::array<std::string_view, 5> kBrowserPages = {
    "/", "/conta", "/welcome", "/oauth/authorize", "/desktop/connect",
};

template <size_t N>
bool listed(const std::array<std::string_view, N>& table, std::string_view path) {
  return std::find(table.begin(), table.end(), path) != table.end();
}

bool has_credentials(const shell::Url& url) { return !url.username().empty() || !url.password().empty(); }

}  // namespace

bool is_local_blank_page(const shell::Url& url) {
  return url.scheme() == shell::kLocalScheme && url.has_host() && url.host() == shell::kLocalHost &&
         !has_credentials(url) && !url.port() && url.path() == "/blank.html";
}

bool is_workspace_page(const shell::Url& url, std::string_view web_origin) {
  return url.origin() == web_origin && !has_credentials(url) && listed(kWorkspacePages, url.path());
}

bool is_api_download(const shell::Url& url, std::string_view web_origin) {
  return url.origin() == web_origin && !has_credentials(url) && listed(kDownloadPaths, url.path());
}

bool is_browser_link(const shell::Url& url, std::string_view web_origin) {
  if (url.scheme() != "https" || !url.has_host() || has_credentials(url) || url.port()) return false;
  return url.origin() != web_origin || listed(kBrowserPages, url.path());
}

}  // namespace murel
