// What the product ships, pinned as data: the allow-list of the control window, the limits of its HTTPS
// client, and the page table as served with its policy.
#include <gtest/gtest.h>

#include <set>

#include "context_config.h"
#include "core_app.h"
#include "generated.h"
#include "session/http_settings.h"
#include "shell/crypto.h"
#include "shell/local_pages.h"

namespace murel {
namespace {

shell::Context product_context() { return build_context(test::test_settings(), generated::embedded_pages()); }

std::set<std::string> keys_under(const char* plugin, std::initializer_list<const char*> commands) {
  std::set<std::string> keys;
  for (const char* command : commands) keys.insert("plugin:" + std::string(plugin) + "|" + command);
  return keys;
}

TEST(ShippedPermissions, AllowExactlyTheNinetySevenCommandsToTheLocalControlWindowOnly) {
  std::set<std::string> expected;
  for (const auto& group : {
           keys_under("app", {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
                              "supports_multiple_windows", "shell_version", "version"}),
           keys_under("event", {"emit", "emit_to", "listen", "unlisten"}),
           keys_under("image", {"from_bytes", "from_path", "new", "rgba", "size"}),
           keys_under("menu", {"append",
                               "create_default",
                               "get",
                               "insert",
                               "is_checked",
                               "is_enabled",
                               "items",
                               "new",
                               "popup",
                               "prepend",
                               "remove",
                               "remove_at",
                               "set_accelerator",
                               "set_as_app_menu",
                               "set_as_help_menu_for_nsapp",
                               "set_as_window_menu",
                               "set_as_windows_menu_for_nsapp",
                               "set_checked",
                               "set_enabled",
                               "set_icon",
                               "set_text",
                               "text"}),
           keys_under("path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize",
                               "resolve", "resolve_directory"}),
           keys_under("process", {"restart"}),
           keys_under("resources", {"close"}),
           keys_under("tray", {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
                               "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
                               "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}),
           keys_under("updater", {"check", "download", "download_and_install", "install"}),
           keys_under("webview",
                      {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}),
           keys_under(
               "window",
               {"activity_name",      "available_monitors", "current_monitor", "cursor_position",
                "get_all_windows",    "inner_position",     "inner_size",      "internal_toggle_maximize",
                "is_always_on_top",   "is_closable",        "is_decorated",    "is_enabled",
                "is_focused",         "is_fullscreen",      "is_maximizable",  "is_maximized",
                "is_minimizable",     "is_minimized",       "is_resizable",    "is_visible",
                "monitor_from_point", "outer_position",     "outer_size",      "primary_monitor",
                "scale_factor",       "scene_identifier",   "theme",           "title"}),
       }) {
    expected.insert(group.begin(), group.end());
  }
  ASSERT_EQ(expected.size(), 97u);

  const shell::Permissions permissions = product_context().permissions;
  std::set<std::string> allowed;
  for (const auto& [key, grants] : permissions.allowed) {
    allowed.insert(key);
    ASSERT_EQ(grants.size(), 1u) << key;
    const shell::Grant& grant = grants.front();
    EXPECT_TRUE(grant.local) << key;
    EXPECT_TRUE(grant.remote_patterns.empty()) << key;
    EXPECT_EQ(grant.window_patterns, std::vector<std::string>{"control"}) << key;
    EXPECT_TRUE(grant.webview_patterns.empty()) << key;
  }
  EXPECT_EQ(allowed, expected);
  EXPECT_TRUE(permissions.denied.empty());
  EXPECT_FALSE(permissions.has_app_acl);
}

TEST(ShippedClient, ConnectsWithinEightSecondsAndEndsEachRequestWithinSixty) {
  const shell::http::ClientSettings settings = web_client_settings();
  EXPECT_EQ(settings.connect_timeout, std::chrono::seconds(8));
  EXPECT_EQ(settings.total_timeout, std::chrono::seconds(60));
  EXPECT_FALSE(settings.follow_redirects);
  EXPECT_TRUE(settings.https_only);
  EXPECT_EQ(settings.default_headers,
            (shell::http::Headers{{"user-agent", "MurelDesktop/0.1.0 (shell; online)"}, {"accept", "*/*"}}));
}

std::optional<std::string> header(const shell::LocalResponse& response, const std::string& name) {
  for (const auto& [key, value] : response.headers) {
    if (key == name) return value;
  }
  return std::nullopt;
}

TEST(ShippedPages, HtmlPagesCarryThePolicyWithTheServedScriptHashAndOtherFilesNone) {
  const shell::Context context = product_context();
  const std::string policy = context.config.security.csp;
  auto serve = [&](const char* path) { return shell::serve_local_page(context.pages, policy, path); };

  const shell::LocalResponse script = serve("/control.js");
  ASSERT_EQ(script.status, 200);
  const auto digest = shell::crypto::sha256(script.body);
  const std::string hash = "'sha256-" + shell::crypto::base64_encode(digest) + "'";
  ASSERT_EQ(hash.size(), 53u);
  // The program's one policy, with the hash of the served script joined to its script-src.
  std::string expected_policy(kContentSecurityPolicy);
  const std::string script_src = "script-src 'self'";
  const size_t at = expected_policy.find(script_src);
  ASSERT_NE(at, std::string::npos);
  expected_policy.insert(at + script_src.size(), " " + hash);

  struct PageCase {
    const char* path;
    const char* type_prefix;
    bool has_policy;
  };
  for (const PageCase& c :
       {PageCase{"/index.html", "text/html", true}, PageCase{"/blank.html", "text/html", true},
        PageCase{"/control.js", "text/javascript", false}, PageCase{"/control.css", "text/css", false}}) {
    SCOPED_TRACE(c.path);
    const shell::LocalResponse page = serve(c.path);
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.content_type.rfind(c.type_prefix, 0), 0u) << page.content_type;
    EXPECT_EQ(header(page, "Content-Security-Policy"),
              c.has_policy ? std::optional(expected_policy) : std::nullopt);
  }
  const std::string blank = serve("/blank.html").body;
  EXPECT_NE(blank.find("lang=\"pt-BR\""), std::string::npos);
  EXPECT_NE(blank.find("<title>Murel</title>"), std::string::npos);
  EXPECT_EQ(blank.find("<script"), std::string::npos);
  EXPECT_EQ(serve("/missing.html").status, 404);
}

}  // namespace
}  // namespace murel
