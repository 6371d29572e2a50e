// Sorting of the workspace page's links against the web application's origin.
#include "links.h"

#include <gtest/gtest.h>

#include "shell/url.h"

namespace {

constexpr std::string_view kOrigin = "https://workspaces.murel-financas.example.com";

struct LinkCase {
  std::string address;
  bool download;
  bool browser;
};

std::string at_origin(std::string_view rest) { return std::string(kOrigin) + std::string(rest); }

TEST(Links, SortsAddressesIntoDownloadsAndBrowserLinks) {
  ASSERT_EQ(kOrigin.size(), 45u);
  const std::vector<LinkCase> cases = {
      // the ten download paths, with and without query or fragment
      {at_origin("/api/tax-dec"), true, false},
      {at_origin("/api/document"), true, false},
      {at_origin("/api/document?id=7&format=pdf"), true, false},
      {at_origin("/api/document#part"), true, false},
      {at_origin("/api/tax-export"), true, false},
      {at_origin("/api/book-export"), true, false},
      {at_origin("/api/tax-document"), true, false},
      {at_origin("/api/tax-full-dec"), true, false},
      {at_origin("/api/library-document"), true, false},
      {at_origin("/api/pending-document"), true, false},
      {at_origin("/api/tax-full-document"), true, false},
      {at_origin("/api/tax-archive-document"), true, false},
      // exact paths only
      {at_origin("/api/document/"), false, false},
      {at_origin("/api/document/1"), false, false},
      {at_origin("/api/Document"), false, false},
      {at_origin("/API/document"), false, false},
      {at_origin("/api/tax-de"), false, false},
      {at_origin("/api/tax-full-de"), false, false},
      {at_origin("/api/tax-full"), false, false},
      {at_origin("/api"), false, false},
      {at_origin("/api/%64ocument"), false, false},
      // origin and credentials
      {"http://workspaces.murel-financas.example.com/api/document", false, false},
      {"https://workspaces.murel-financas.example.com:8443/api/document", false, false},
      {"https://workspaces.murel-financas.example.com:443/api/document", true, false},
      {"https://WORKSPACES.Murel-Financas.example.com/api/document", true, false},
      {"https://user@workspaces.murel-financas.example.com/api/document", false, false},
      {"https://:secret@workspaces.murel-financas.example.com/api/document", false, false},
      {"https://user:secret@workspaces.murel-financas.example.com/api/document", false, false},
      {"https://other.murel-financas.example.com/api/document", false, true},
      // the web application's own browser pages
      {at_origin(""), false, true},
      {at_origin("/"), false, true},
      {at_origin("/?next=1"), false, true},
      {at_origin("/conta"), false, true},
      {at_origin("/conta?tab=plan"), false, true},
      {at_origin("/welcome"), false, true},
      {at_origin("/oauth/authorize?client_id=x#y"), false, true},
      {at_origin("/desktop/connect?request=0123"), false, true},
      {"https://workspaces.murel-financas.example.com:443/conta", false, true},
      {at_origin("/app"), false, false},
      {at_origin("/desktop/devices"), false, false},
      {at_origin("/conta/"), false, false},
      {at_origin("/welcome/"), false, false},
      {at_origin("/Conta"), false, false},
      {"https://user@workspaces.murel-financas.example.com/conta", false, false},
      {"https://workspaces.murel-financas.example.com:8443/conta", false, false},
      // other sites
      {"https://example.org/", false, true},
      {"https://example.org/any/path?q=1#f", false, true},
      {"https://93.184.216.34/x", false, true},
      {"https://[2001:db8::1]/x", false, true},
      {"https://example.org:443/", false, true},
      {"https://example.org:8443/", false, false},
      {"https://user@example.org/", false, false},
      {"https://user:pw@example.org/", false, false},
      {"http://example.org/", false, false},
      {"ftp://example.org/", false, false},
      {"mailto:someone@example.org", false, false},
      {"murel-desktop://updates", false, false},
      {"shell://localhost/index.html", false, false},
      {"about:blank", false, false},
  };
  for (const auto& c : cases) {
    auto url = shell::Url::parse(c.address);
    ASSERT_TRUE(url) << c.address;
    EXPECT_EQ(murel::is_api_download(*url, kOrigin), c.download) << c.address;
    EXPECT_EQ(murel::is_browser_link(*url, kOrigin), c.browser) << c.address;
  }
}

}  // namespace
