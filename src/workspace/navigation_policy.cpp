/*
 * Decides, in a fixed order, what each navigation, new window and download of the workspace page
 * may do; a refused address mostly brings the control window forward with a notice. Links of the
 * page's own scheme are dispatched by host and never loaded.
 */
#include "navigation_policy.h"

#include <string>

#include "control/control_window.h"
#include "links.h"
#include "model/settings.h"
#include "notify_control.h"
#include "workspace/close_guard.h"
#include "workspace_texts.h"

namespace murel {
namespace {

void handle_page_link(const shell::AppHandle& app, const shell::Url& url) {
  // A page link without a host is dropped silently.
  if (!url.has_host()) return;
  if (url.host() == "updates") {
    show_control_window(app);
  } else if (url.host() == "close") {
    answer_close_question(app, url);
  }
}

void refuse_with_notice(const shell::AppHandle& app, const char* notice) {
  show_control_window(app);
  (void)notify_control(app, notice);
}

}  // namespace

bool handle_navigation(const shell::AppHandle& app, const shell::Url& url) {
  const std::string& web_origin = app.state<Settings>().web_origin;
  // Checked first: the page's own links are answers, and the address tests below never see them.
  if (url.scheme() == kPageScheme) {
    handle_page_link(app, url);
    return false;
  }
  if (is_local_blank_page(url)) return true;
  if (is_api_download(url, web_origin)) return true;
  if (is_workspace_page(url, web_origin)) return true;
  // Any other path of the web application's own origin stays out of the window, with the notice.
  if (url.origin() == web_origin) {
    refuse_with_notice(app, kExternalLinksNotice);
    return false;
  }
  if (is_browser_link(url, web_origin)) {
    // The webview never loads a browser link; only a failed hand-over gets its own notice.
    if (!app.open_in_browser(url.href())) refuse_with_notice(app, kBrowserFailedNotice);
    return false;
  }
  // Everything else ends here, such as non-https addresses or ones with credentials or a port.
  refuse_with_notice(app, kExternalLinksNotice);
  return false;
}

void refuse_ended_navigation(const shell::AppHandle& app) { refuse_with_notice(app, kExternalLinksNotice); }

bool handle_new_window(const shell::AppHandle& app, const shell::Url& url) {
  const std::string& web_origin = app.state<Settings>().web_origin;
  if (is_api_download(url, web_origin)) return true;
  if (is_browser_link(url, web_origin) && !app.open_in_browser(url.href())) {
    refuse_with_notice(app, kBrowserFailedNotice);
  }
  // Unlike navigation, a refused new window brings no notice unless the browser hand-over failed.
  return false;
}

bool handle_download(std::string_view web_origin, const shell::DownloadEvent& event) {
  // A finished event is answered true whatever its address.
  if (event.kind == shell::DownloadEvent::Kind::finished) return true;
  auto url = shell::Url::parse(event.url);
  // An address that does not parse is refused.
  return url && url->origin() == web_origin;
}

shell::MediaAnswer deny_media_capture(const shell::Window& /*window*/, shell::MediaKind /*kind*/) {
  return shell::MediaAnswer::deny;
}

}  // namespace murel
