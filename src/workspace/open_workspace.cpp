#include "workspace/open_workspace.h"

#include <utility>

#include "control/control_window.h"
#include "model/labels.h"
#include "model/product.h"
#include "model/settings.h"
#include "model/state.h"
#include "navigation_policy.h"
#include "page_load.h"
#include "shell/url.h"
#include "workspace/close_guard.h"
#include "workspace/workspace_script.h"
#include "workspace_texts.h"

namespace murel {
namespace {

shell::WindowConfig workspace_config() {
  shell::WindowConfig config;
  config.label = std::string(kWorkspaceLabel);
  config.url = "blank.html";
  config.title = kWorkspaceTitle;
  config.width = 1200;
  config.height = 820;
  config.min_width = 760;
  config.min_height = 560;
  // The session cookie rides on every request of the page: no cache record, cookie or storage of the
  // web application may keep it on disk.
  config.ephemeral_data = true;
  return config;
}

shell::WebviewOptions workspace_webview(const shell::AppHandle& app, const std::string& web_origin) {
  shell::WebviewOptions options;
  options.init_scripts.emplace_back(WORKSPACE_SCRIPT);
  options.hooks.navigation = [app](const shell::Url& url) { return handle_navigation(app, url); };
  options.hooks.new_window = [app](const shell::Url& url) { return handle_new_window(app, url); };
  options.hooks.download = [web_origin](const shell::Window&, const shell::DownloadEvent& event) {
    return handle_download(web_origin, event);
  };
  options.hooks.media_capture = &deny_media_capture;
  options.hooks.page_load = [app](const shell::Window& webview, const std::string& url,
                                  shell::PageLoad load) { on_page_load_finished(app, webview, url, load); };
  return options;
}

// A session cookie for the web application's host alone: no expiry, never sent to another site or
// over plain http, hidden from the page's scripts.
shell::Cookie session_cookie(std::string_view host, const std::string& token) {
  return shell::Cookie{
      .name = kSessionCookie,
      .value = token,
      .domain = std::string(host),
      .path = "/",
      .secure = true,
      .http_only = true,
      .same_site = shell::Cookie::SameSite::strict,
      .max_age = std::nullopt,
  };
}

// The cookie first, then the navigation, which the webview starts only once the cookie is stored.
shell::Status hand_over_session(const shell::Window& window, const shell::Url& origin,
                                const std::string& web_origin, const std::string& token) {
  if (auto cookie = window.set_cookie(session_cookie(origin.host(), token)); !cookie) return cookie;
  auto entry = shell::Url::parse(web_origin + "/app");
  if (!entry) return std::move(entry).take_error();
  return window.navigate(entry->href());
}

}  // namespace

shell::Status open_workspace(const shell::AppHandle& app, const std::string& token) {
  State& state = app.state<State>();
  if (!state.confirmations_ready.load()) return shell::fail(kNoConfirmations);
  if (state.update_in_progress.load()) return shell::fail(kWaitForUpdate);

  if (auto existing = app.find_webview_window(kWorkspaceLabel)) {
    (void)existing->show();
    (void)existing->focus();
    return shell::ok();
  }

  const std::string web_origin = app.state<Settings>().web_origin;
  auto window = app.build_webview_window(workspace_config(), workspace_webview(app, web_origin));
  if (!window) return shell::fail(kWindowFailed);

  auto origin = shell::Url::parse(web_origin);
  if (!origin) {
    (void)window->destroy();
    return shell::fail(kInvalidAddress);
  }
  // A restart preparation may have started while the window was being built.
  if (state.update_in_progress.load()) {
    (void)window->destroy();
    return shell::fail(kWaitForUpdate);
  }
  if (!hand_over_session(*window, *origin, web_origin, token)) {
    (void)window->destroy();
    return shell::fail(kSessionFailed);
  }

  window->on_window_event([app](shell::WindowEvent& event) { on_workspace_close_requested(app, event); });
  if (auto control = control_window(app)) (void)control->hide();
  return shell::ok();
}

}  // namespace murel
