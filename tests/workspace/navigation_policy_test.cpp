// The workspace navigation policy: navigations, new windows, downloads and media requests.
#include "navigation_policy.h"

#include <gtest/gtest.h>

#include "model/state.h"
#include "workspace_app.h"

namespace murel {
namespace {

// The origin that these tests treat as the web application's. Cases are built by appending to it,
// so `O + ":443/app"` checks that writing the default port out still counts as the same origin.
const std::string O = test::kOrigin;
// The external-links notice. `expect` requires that a refused_with_notice request deliver exactly
// this one text, and no other notice.
const char kExternal[] =
    "Abra links externos no navegador. Para entrar novamente, conclua seu trabalho e feche a janela da "
    "Murel.";
// The notice expected when the system browser cannot open a link. It is sent instead of the
// address showing up among the opened URIs.
const char kBrowserFailed[] = "Não foi possível abrir o link no navegador do sistema.";

// The four results a request can have. proceed: the hook allows it and nothing else happens.
// refused_with_notice: one kExternal notice and the control window comes forward. to_browser: the
// address goes to the system browser once, with no notice. silent: refused with no side effect at
// all.
enum class Outcome { proceed, refused_with_notice, to_browser, silent };

// One address and the outcome expected for each of two things the page can do with it: navigate to
// it, or ask for a new window.
struct Case {
  std::string url;
  Outcome navigation;
  Outcome new_window;
};

// The two columns often differ. For example, `O + "/conta"` is refused with the notice as a
// navigation but goes to the browser as a new window. `O + "/app"` loads as a navigation but is
// dropped silently as a new window. Only the document download proceeds in both columns.
const Case kCases[] = {
    // The page's answers are never loaded and bring no notice.
    {"murel-desktop://other/x", Outcome::silent, Outcome::silent},
    {"murel-desktop:close", Outcome::silent, Outcome::silent},
    {"murel-desktop://close/abc/allow", Outcome::silent, Outcome::silent},
    // The local blank page, and only that page of the local origin.
    {"shell://localhost/blank.html", Outcome::proceed, Outcome::silent},
    {"shell://localhost/blank.html?x=1#y", Outcome::proceed, Outcome::silent},
    {"shell://localhost/index.html", Outcome::refused_with_notice, Outcome::silent},
    {"shell://localhost/blank.html/", Outcome::refused_with_notice, Outcome::silent},
    {"shell://user@localhost/blank.html", Outcome::refused_with_notice, Outcome::silent},
    {"shell://localhost:8080/blank.html", Outcome::refused_with_notice, Outcome::silent},
    {"http://shell.localhost/blank.html", Outcome::refused_with_notice, Outcome::silent},
    // The two pages of the web application.
    {O + "/app", Outcome::proceed, Outcome::silent},
    {O + "/app?x=1#top", Outcome::proceed, Outcome::silent},
    {O + "/desktop/devices", Outcome::proceed, Outcome::silent},
    {O + ":443/app", Outcome::proceed, Outcome::silent},
    {O + "/app/", Outcome::refused_with_notice, Outcome::silent},
    {O + "/App", Outcome::refused_with_notice, Outcome::silent},
    {O + "//app", Outcome::refused_with_notice, Outcome::silent},
    {O + "/", Outcome::refused_with_notice, Outcome::to_browser},
    {O + "/conta", Outcome::refused_with_notice, Outcome::to_browser},
    {O + "/desktop/connect?request=1", Outcome::refused_with_notice, Outcome::to_browser},
    {O + "/outra", Outcome::refused_with_notice, Outcome::silent},
    {"https://user:pw@workspaces.murel-financas.example.com/app", Outcome::refused_with_notice,
     Outcome::silent},
    // Downloads of the web application.
    {O + "/api/document", Outcome::proceed, Outcome::proceed},
    {O + "/api/document?id=7", Outcome::proceed, Outcome::proceed},
    {O + "/api/documents", Outcome::refused_with_notice, Outcome::silent},
    {"http://workspaces.murel-financas.example.com/api/document", Outcome::refused_with_notice,
     Outcome::silent},
    // Outside addresses.
    {"https://example.org/page?q=1#f", Outcome::to_browser, Outcome::to_browser},
    {"https://192.0.2.7/", Outcome::to_browser, Outcome::to_browser},
    {"https://example.org:443/", Outcome::to_browser, Outcome::to_browser},
    {"https://example.org:8443/", Outcome::refused_with_notice, Outcome::silent},
    {"https://user@example.org/", Outcome::refused_with_notice, Outcome::silent},
    {"http://example.org/", Outcome::refused_with_notice, Outcome::silent},
    {"mailto:ajuda@example.org", Outcome::refused_with_notice, Outcome::silent},
    {"about:blank", Outcome::refused_with_notice, Outcome::silent},
    {"data:text/html,<p>oi</p>", Outcome::refused_with_notice, Outcome::silent},
    {"file:///etc/passwd", Outcome::refused_with_notice, Outcome::silent},
    {"javascript:alert(1)", Outcome::refused_with_notice, Outcome::silent},
};

// What one request of the page led to: the hook's answer, the notices, the browser, the control window.
struct Seen {
  // The verdict the hook returned: true lets the webview go on.
  bool allowed;
  // The notices, browser opens and control-window operations recorded after the request started.
  // `seen` cuts away whatever was already recorded before it.
  std::vector<std::string> notices;
  std::vector<std::string> opened;
  std::vector<std::string> control_ops;
};

// Pumps the control loop, then keeps only the entries past the counts taken before the request. It
// relies on each list still being at least as long as its earlier count; otherwise `begin() +
// count` would pass `end()`.
Seen seen(test::CoreApp& core, size_t notices_before, size_t opened_before, size_t ops_before, bool allowed) {
  // Notices and window operations may still be queued when the hook returns. Without this pump, a
  // refusal could look silent.
  core.control.pump();
  auto notices = test::notices(core);
  auto opened = core.control.opened_uris();
  auto ops = core.control.window("control")->ops;
  // For example, with two notices before the request and three now, `notices` holds only the
  // third.
  return Seen{allowed,
              {notices.begin() + notices_before, notices.end()},
              {opened.begin() + opened_before, opened.end()},
              {ops.begin() + ops_before, ops.end()}};
}

// Counts the three logs, runs the hook, and hands the counts to `seen`. This is how every table
// row can reuse one core and still see only its own effects.
template <class F>
Seen request(test::CoreApp& core, F&& fn) {
  size_t notices = test::notices(core).size();
  size_t opened = core.control.opened_uris().size();
  size_t ops = core.control.window("control")->ops.size();
  // `fn` calls one hook and returns its verdict straight away.
  bool allowed = fn();
  return seen(core, notices, opened, ops, allowed);
}

// `href` is the parser's form of the address, not the table text. That parsed form is what the
// browser is expected to receive.
void expect(const Seen& result, Outcome outcome, const std::string& href) {
  // The operations that bring the control window forward, in this order.
  const std::vector<std::string> forward = {"show", "unminimize", "focus"};
  switch (outcome) {
    case Outcome::proceed:
    // These two outcomes differ only in the hook's verdict; neither may leave a notice, a browser
    // open or a control-window operation.
    case Outcome::silent:
      EXPECT_EQ(result.allowed, outcome == Outcome::proceed);
      EXPECT_TRUE(result.notices.empty());
      EXPECT_TRUE(result.opened.empty());
      EXPECT_TRUE(result.control_ops.empty());
      break;
    case Outcome::refused_with_notice:
      EXPECT_FALSE(result.allowed);
      EXPECT_EQ(result.notices, std::vector<std::string>{kExternal});
      EXPECT_TRUE(result.opened.empty());
      // A refusal with a notice also raises the control window, which shows the notice.
      EXPECT_EQ(result.control_ops, forward);
      break;
    case Outcome::to_browser:
      EXPECT_FALSE(result.allowed);
      EXPECT_TRUE(result.notices.empty());
      // Exactly one browser open, carrying the parsed href.
      EXPECT_EQ(result.opened, std::vector<std::string>{href});
      EXPECT_TRUE(result.control_ops.empty());
      break;
  }
}

// Every table row goes through both hooks on the same open workspace.
TEST(NavigationPolicy, NavigationsAndNewWindowsFollowTheTable) {
  auto core = test::start_with_workspace();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.url);
    auto url = shell::Url::parse(c.url);
    // Every table address must parse. Addresses the parser rejects are covered in their own test
    // below.
    ASSERT_TRUE(url.ok());
    expect(request(core, [&] { return core.control.load_page("workspace", c.url); }), c.navigation,
           url->href());
    expect(request(core, [&] { return core.control.request_new_window("workspace", c.url); }), c.new_window,
           url->href());
  }
}

// The update links differ from the other `murel-desktop` links. They are still refused without a
// notice, but the control window comes forward, which a silent outcome forbids.
TEST(NavigationPolicy, TheUpdateLinkBringsTheControlWindowForwardWithoutNotice) {
  auto core = test::start_with_workspace();
  for (const char* link : {"murel-desktop://updates", "murel-desktop://updates/x?y=1"}) {
    SCOPED_TRACE(link);
    auto result = request(core, [&] { return core.control.load_page("workspace", link); });
    EXPECT_FALSE(result.allowed);
    EXPECT_TRUE(result.notices.empty());
    EXPECT_EQ(result.control_ops, (std::vector<std::string>{"show", "unminimize", "focus"}));
  }
}

TEST(NavigationPolicy, ABrowserThatFailsBringsTheBrowserNoticeForNavigationsAndNewWindows) {
  auto core = test::start_with_workspace();
  for (bool new_window : {false, true}) {
    SCOPED_TRACE(new_window);
    // It is armed again on each pass, since each pass makes one new open attempt.
    core.control.fail_next_open();
    auto result = request(core, [&] {
      return new_window ? core.control.request_new_window("workspace", "https://example.org/")
                        : core.control.load_page("workspace", "https://example.org/");
    });
    EXPECT_FALSE(result.allowed);
    // A failed open leaves nothing in `opened`. The browser notice replaces it, and the control
    // window comes forward to show it.
    EXPECT_TRUE(result.opened.empty());
    EXPECT_EQ(result.notices, std::vector<std::string>{kBrowserFailed});
    EXPECT_EQ(result.control_ops, (std::vector<std::string>{"show", "unminimize", "focus"}));
  }
}

// The list covers a host with a space, an unclosed bracket, an empty address and an address with
// no host. All three hooks must refuse these, and a navigation must bring no notice.
TEST(NavigationPolicy, AddressesTheParserRefusesNeverReachTheHooks) {
  auto core = test::start_with_workspace();
  for (const char* bad : {"https://exa mple.org/", "http://[::1/", "", "https://"}) {
    SCOPED_TRACE(bad);
    auto result = request(core, [&] { return core.control.load_page("workspace", bad); });
    EXPECT_FALSE(result.allowed);
    EXPECT_TRUE(result.notices.empty());
    // These two hooks are called directly rather than through `request`, so only their verdict is
    // checked.
    EXPECT_FALSE(core.control.request_new_window("workspace", bad));
    EXPECT_FALSE(core.control.request_download("workspace", bad, "/tmp/x"));
  }
}

// The close links as the page sends them, against a pending question with a known nonce.
TEST(NavigationPolicy, OnlyTheExactNonceAndOneOfTheThreeAnswersTakeTheCloseQuestion) {
  auto core = test::start_with_workspace();
  // A fixed nonce of 43 URL-safe characters, the same length and alphabet that `random_token`
  // produces. The links therefore test the shape the close guard uses.
  const std::string n = "Nn0nce_-0123456789abcdefghijklmnopqrstuvwxy";
  struct Link {
    std::string path;
    std::optional<std::string> delivered;
  };
  // A query and fragment are ignored, and extra leading slashes are accepted. A trailing slash, a
  // change of case, percent-encoding, a missing or doubled segment, or a nonce that is shorter,
  // longer, wrong at the same length or has an encoded first character all leave the question
  // pending.
  const Link kLinks[] = {
      {"/" + n + "/allow", "allow"},
      {"/" + n + "/busy", "busy"},
      {"/" + n + "/cancel", "cancel"},
      {"/" + n + "/allow?x=1#y", "allow"},
      {"//" + n + "/allow", "allow"},
      {"///" + n + "/cancel", "cancel"},
      {"/" + n + "/allow/", std::nullopt},
      {"/" + n + "/Allow", std::nullopt},
      {"/" + n + "/allow%20", std::nullopt},
      {"/" + n + "/", std::nullopt},
      {"/" + n, std::nullopt},
      {"/" + n + "/allow/allow", std::nullopt},
      {"/" + n.substr(1) + "/allow", std::nullopt},
      {"/" + n + "x/allow", std::nullopt},
      {"/" + std::string(43, 'A') + "/allow", std::nullopt},
      {"/%4En0nce_-0123456789abcdefghijklmnopqrstuvwxy/allow", std::nullopt},
      {"", std::nullopt},
  };
  for (const Link& link : kLinks) {
    SCOPED_TRACE(link.path);
    // Each link gets a fresh channel and question, so one answer cannot be mistaken for another.
    auto channel = shell::oneshot_channel<std::string>();
    // This must succeed, so the previous pass must have left the slot empty, either by delivering
    // or by the `take()` below.
    ASSERT_TRUE(core.state().close_challenge.put_if_empty(CloseChallenge{n, std::move(channel.sender)}));
    auto result = request(
        core, [&] { return core.control.load_page("workspace", "murel-desktop://close" + link.path); });
    // Whatever it delivers, a close link is itself always refused, with no notice and no
    // control-window operation.
    EXPECT_FALSE(result.allowed);
    EXPECT_TRUE(result.notices.empty());
    EXPECT_TRUE(result.control_ops.empty());
    std::string answer;
    // The deadline is the current time, so this reads only what was already sent by the time
    // `load_page` returned.
    auto status = channel.receiver.recv_until(shell::MonotonicClock::now(), answer);
    bool pending = core.state().close_challenge.with_lock([](auto& slot) { return slot.has_value(); });
    if (link.delivered) {
      EXPECT_EQ(status, shell::RecvStatus::value);
      EXPECT_EQ(answer, *link.delivered);
      // A delivered answer also empties the slot, so a question takes one answer only.
      EXPECT_FALSE(pending);
    } else {
      EXPECT_EQ(status, shell::RecvStatus::timed_out);
      EXPECT_TRUE(pending);
      (void)core.state().close_challenge.take();
    }
  }
  // With no question pending a close link changes nothing.
  EXPECT_FALSE(core.control.load_page("workspace", "murel-desktop://close/" + n + "/allow"));
  // The slot is still empty: the link did not create a question.
  EXPECT_FALSE(core.state().close_challenge.take().has_value());
}

// Same https origin with any path, the default port written out, and blob URLs of that origin
// proceed. Another host, http, another port, the parent domain, data URLs and a foreign blob do
// not.
TEST(NavigationPolicy, DownloadsProceedOnlyFromTheWebApplicationsOrigin) {
  auto core = test::start_with_workspace();
  const std::pair<std::string, bool> kDownloads[] = {
      {O + "/api/document", true},
      {O + "/qualquer/caminho.pdf?x=1", true},
      {O + ":443/x", true},
      {"blob:" + O + "/6f1e0b3c-2f9a-4b8e-9d3e-1a2b3c4d5e6f", true},
      {"https://example.org/api/document", false},
      {"http://workspaces.murel-financas.example.com/api/document", false},
      {O + ":8443/api/document", false},
      {"https://murel-financas.example.com/api/document", false},
      {"data:application/pdf,x", false},
      {"blob:https://example.org/6f1e0b3c", false},
  };
  for (const auto& [url, proceeds] : kDownloads) {
    SCOPED_TRACE(url);
    EXPECT_EQ(core.control.request_download("workspace", url, "/home/u/Downloads/documento.pdf"), proceeds);
  }
  // A failed finished download from another host is handed straight to `handle_download` with `O`.
  // It is expected to return true and, after a pump, to have posted no notice.
  shell::DownloadEvent finished{.kind = shell::DownloadEvent::Kind::finished,
                                .url = "https://example.org/x",
                                .path = "/tmp/x",
                                .success = false};
  EXPECT_TRUE(handle_download(O, finished));
  core.control.pump();
  EXPECT_TRUE(test::notices(core).empty());
}

// Every kind, `other` included, is denied, and a denial posts no notice.
TEST(NavigationPolicy, EveryMediaRequestIsDenied) {
  auto core = test::start_with_workspace();
  for (auto kind :
       {shell::MediaKind::camera, shell::MediaKind::microphone, shell::MediaKind::camera_and_microphone,
        shell::MediaKind::display, shell::MediaKind::other}) {
    EXPECT_EQ(core.control.request_media("workspace", kind), shell::MediaAnswer::deny);
  }
  core.control.pump();
  EXPECT_TRUE(test::notices(core).empty());
}

}  // namespace
}  // namespace murel
