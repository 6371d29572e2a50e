#include "navigation_policy.h"

#include <string>
#include <vector>

#include "control/control_window.h"
#include "links.h"
#include "model/product.h"
#include "model/settings.h"
#include "model/state.h"
#include "notify_control.h"
#include "workspace_texts.h"

namespace murel {
namespace {

bool has_credentials(const shell::Url& url) { return !url.username().empty() || !url.password().empty(); }

// The pieces of a close link's path after its leading slashes, empty pieces kept.
std::vector<std::string_view> close_link_pieces(std::string_view path) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  std::vector<std::string_view> pieces;
  while (true) {
    size_t slash = path.find('/');
    pieces.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) return pieces;
    path.remove_prefix(slash + 1);
  }
}

bool is_close_answer(std::string_view text) { return text == "busy" || text == "allow" || text == "cancel"; }

// Takes the pending close question out of its slot and answers it, but only when the link carries
// exactly its nonce and one of the three answers; any other link leaves it pending.
void answer_close_question(State& state, const shell::Url& url) {
  const auto pieces = close_link_pieces(url.path());
  state.close_challenge.with_lock([&](std::optional<CloseChallenge>& slot) {
    if (!slot || pieces.size() != 2 || pieces[0] != slot->nonce || !is_close_answer(pieces[1])) return;
    CloseChallenge challenge = std::move(*slot);
    slot.reset();
    (void)challenge.reply.send(std::string(pieces[1]));  // the guard may have stopped waiting
  });
}

void handle_page_link(const shell::AppHandle& app, const shell::Url& url) {
  if (!url.has_host()) return;
  if (url.host() == "updates") {
    show_control_window(app);
  } else if (url.host() == "close") {
    answer_close_question(app.state<State>(), url);
  }
}

// Only the page the shell itself serves: its own scheme on "localhost". The "http" form of the local
// origin is not served here, and any loopback server could answer for it.
bool is_local_blank_page(const shell::Url& url) {
  return url.scheme() == shell::kLocalScheme && url.has_host() && url.host() == shell::kLocalHost &&
         !has_credentials(url) && !url.port() && url.path() == "/blank.html";
}

bool is_allowed_page(const shell::Url& url, std::string_view web_origin) {
  return url.origin() == web_origin && !has_credentials(url) &&
         (url.path() == "/app" || url.path() == kDevicesPath);
}

void refuse_with_notice(const shell::AppHandle& app, const char* notice) {
  show_control_window(app);
  (void)notify_control(app, notice);
}

}  // namespace

bool handle_navigation(const shell::AppHandle& app, const shell::Url& url) {
  const std::string& web_origin = app.state<Settings>().web_origin;
  if (url.scheme() == kPageScheme) {
    handle_page_link(app, url);
    return false;
  }
  if (is_local_blank_page(url)) return true;
  if (is_api_download(url, web_origin)) return true;
  if (is_allowed_page(url, web_origin)) return true;
  if (url.origin() == web_origin) {
    refuse_with_notice(app, kExternalLinksNotice);
    return false;
  }
  if (is_browser_link(url, web_origin)) {
    if (!app.open_in_browser(url.href())) refuse_with_notice(app, kBrowserFailedNotice);
    return false;
  }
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
  return false;
}

bool handle_download(std::string_view web_origin, const shell::DownloadEvent& event) {
  if (event.kind == shell::DownloadEvent::Kind::finished) return true;
  auto url = shell::Url::parse(event.url);
  return url && url->origin() == web_origin;
}

shell::MediaAnswer deny_media_capture(const shell::Window& /*window*/, shell::MediaKind /*kind*/) {
  return shell::MediaAnswer::deny;
}

}  // namespace murel
