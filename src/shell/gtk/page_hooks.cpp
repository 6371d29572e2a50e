#include "page_hooks.h"

#include <gtk/gtk.h>

#include <utility>

#include "c_boundary.h"
#include "dialog_panels.h"
#include "shell/glib/handle.h"

namespace shell::gtk {
namespace {

constexpr char kTargetKey[] = "shell-page-hooks";
constexpr int kPlainWindowWidth = 900;
constexpr int kPlainWindowHeight = 700;

struct HookTarget {
  std::string label;
  std::shared_ptr<Host> host;
  bool reports_loads = true;
  std::string first_page;    // where a view whose page was lost goes back to
  bool load_failed = false;  // the load under way has failed
  bool page_lost = false;    // ... after it had replaced the page
  bool returning = false;    // on the way back: a page lost again stays lost, no loop
};

HookTarget* target_of(WebKitWebView* view) {
  return static_cast<HookTarget*>(g_object_get_data(G_OBJECT(view), kTargetKey));
}

const char* request_uri(WebKitNavigationAction* action) {
  WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
  return request ? webkit_uri_request_get_uri(request) : nullptr;
}

// Every navigation action, the first page and links of schemes the engine cannot load included, is
// decided here; a new-window action goes on to "create", which asks the new-window hook. Each hop of
// a server redirect comes here too (webkit_navigation_action_is_redirect), as long as the engine
// itself can load its scheme: a redirect to another page of the site, to a scheme no one handles or to
// one of the shell's own schemes is decided like a link. The engine ends a redirect to file:, data:,
// about:, javascript: or ftp: without asking (see on_load_failed).
gboolean on_decide_policy(WebKitWebView* /*view*/, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  auto* target = static_cast<HookTarget*>(data);
  const bool proceed = guarded(false, [&] {
    PlatformEvents* events = target->host->sink();
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    const char* uri = request_uri(webkit_navigation_policy_decision_get_navigation_action(navigation));
    return events && uri && events->navigation_requested(target->label, uri);
  });
  if (proceed) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

MediaKind media_kind(WebKitUserMediaPermissionRequest* request) {
  if (webkit_user_media_permission_is_for_display_device(request)) return MediaKind::display;
  const bool video = webkit_user_media_permission_is_for_video_device(request);
  const bool audio = webkit_user_media_permission_is_for_audio_device(request);
  if (video && audio) return MediaKind::camera_and_microphone;
  if (video) return MediaKind::camera;
  if (audio) return MediaKind::microphone;
  return MediaKind::other;
}

// Media capture goes to its hook; every other permission (location, notifications, ...) is denied.
gboolean on_permission_request(WebKitWebView* /*view*/, WebKitPermissionRequest* request, gpointer data) {
  auto* target = static_cast<HookTarget*>(data);
  const MediaAnswer answer = guarded(MediaAnswer::deny, [&] {
    if (!WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) return MediaAnswer::deny;
    PlatformEvents* events = target->host->sink();
    if (!events) return MediaAnswer::deny;
    return events->media_requested(target->label, media_kind(WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request)));
  });
  switch (answer) {
    case MediaAnswer::grant:
      webkit_permission_request_allow(request);
      return TRUE;
    case MediaAnswer::prompt:
      return FALSE;
    case MediaAnswer::deny:
      break;
  }
  webkit_permission_request_deny(request);
  return TRUE;
}

void report_load(const HookTarget& target, const char* uri, PageLoad load) {
  if (PlatformEvents* events = target.host->sink()) events->page_load(target.label, uri ? uri : "", load);
}

// Loads the view's first page again, once per lost page: when that load is lost too, the view stays
// as it is rather than trying for ever.
void go_back_to_first_page(WebKitWebView* view, HookTarget& target) {
  if (target.returning || target.first_page.empty()) return;
  target.returning = true;
  webkit_web_view_load_uri(view, target.first_page.c_str());
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent load_event, gpointer data) {
  auto* target = static_cast<HookTarget*>(data);
  if (load_event != WEBKIT_LOAD_STARTED && load_event != WEBKIT_LOAD_FINISHED) return;
  guarded([&] {
    const char* uri = webkit_web_view_get_uri(view);
    const bool finished = load_event == WEBKIT_LOAD_FINISHED;
    report_load(*target, uri, finished ? PageLoad::finished : PageLoad::started);
    if (!finished) return;
    // A load that failed before it was committed leaves the page that was shown, if there was one.
    const bool lost = target->page_lost || (target->load_failed && (!uri || !*uri));
    const bool failed = std::exchange(target->load_failed, false);
    target->page_lost = false;
    if (lost) {
      go_back_to_first_page(view, *target);
    } else if (!failed) {
      target->returning = false;  // a page loaded: the next loss may go back again
    }
  });
}

// What the engine does with a load it ends itself (WebKitGTK 2.50, seen):
// - The hook refused the address, or a download took the load over: FRAME_LOAD_INTERRUPTED_BY_POLICY_
//   CHANGE (102). A newer navigation or a stop replaced it: CANCELLED. Neither is a failure: the hook
//   had its say, or the page is going on elsewhere.
// - A redirect to data: or about: commits an empty document under the redirecting address, then fails
//   (CANNOT_USE_RESTRICTED_PORT, at COMMITTED): the page is gone.
// - A redirect to javascript: or ftp:, or a network failure, fails before anything is committed: the
//   page that was shown stays and keeps running.
// - A redirect to file: ends the web process (web-process-terminated, CRASHED) with no load-failed: the
//   view keeps no page at all and runs no script.
// Every failure is reported as such, and the engine's error page is never shown (its texts are not the
// shell's). A view left without its page goes back to its first page.
gboolean on_load_failed(WebKitWebView* /*view*/, WebKitLoadEvent load_event, gchar* failing_uri,
                        GError* error, gpointer data) {
  auto* target = static_cast<HookTarget*>(data);
  const bool decided = g_error_matches(error, WEBKIT_POLICY_ERROR,
                                       WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
                       g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
  if (decided) return TRUE;
  guarded([&] {
    target->load_failed = true;
    if (load_event == WEBKIT_LOAD_COMMITTED) target->page_lost = true;
    report_load(*target, failing_uri, PageLoad::failed);
  });
  return TRUE;
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  auto* target = static_cast<HookTarget*>(data);
  guarded([&] {
    report_load(*target, webkit_web_view_get_uri(view), PageLoad::failed);
    go_back_to_first_page(view, *target);
  });
}

void on_plain_ready(WebKitWebView* view, gpointer /*data*/) {
  if (GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view)); GTK_IS_WINDOW(window)) {
    gtk_widget_show_all(window);
  }
}

void on_plain_close(WebKitWebView* view, gpointer /*data*/) {
  if (GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view)); GTK_IS_WINDOW(window)) {
    gtk_widget_destroy(window);
  }
}

void on_plain_title(WebKitWebView* view, GParamSpec* /*property*/, gpointer /*data*/) {
  const char* title = webkit_web_view_get_title(view);
  if (GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view)); GTK_IS_WINDOW(window)) {
    gtk_window_set_title(GTK_WINDOW(window), title ? title : "");
  }
}

void connect_target(WebKitWebView* view, std::unique_ptr<HookTarget> owned) {
  HookTarget* target = owned.get();
  g_object_set_data_full(G_OBJECT(view), kTargetKey, glib::to_user_data(std::move(owned)),
                         &glib::free_user_data_notify<HookTarget>);
  g_signal_connect(view, "decide-policy", G_CALLBACK(&on_decide_policy), target);
  g_signal_connect(view, "permission-request", G_CALLBACK(&on_permission_request), target);
  if (!target->reports_loads) return;
  g_signal_connect(view, "load-changed", G_CALLBACK(&on_load_changed), target);
  g_signal_connect(view, "load-failed", G_CALLBACK(&on_load_failed), target);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(&on_web_process_terminated), target);
}

GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer data);

// The plain window for an allowed new-window request: a webview related to the opener (the engine
// requires it), shown once the engine says it is ready, closed when its page closes it.
GtkWidget* open_plain_window(WebKitWebView* opener, const HookTarget& target) {
  GtkWidget* view = webkit_web_view_new_with_related_view(opener);
  if (!view) return nullptr;
  connect_target(WEBKIT_WEB_VIEW(view),
                 std::make_unique<HookTarget>(
                     HookTarget{.label = target.label, .host = target.host, .reports_loads = false}));
  connect_dialog_panels(WEBKIT_WEB_VIEW(view), target.host);
  g_signal_connect(view, "create", G_CALLBACK(&on_create), g_object_get_data(G_OBJECT(view), kTargetKey));
  g_signal_connect(view, "ready-to-show", G_CALLBACK(&on_plain_ready), nullptr);
  g_signal_connect(view, "close", G_CALLBACK(&on_plain_close), nullptr);
  g_signal_connect(view, "notify::title", G_CALLBACK(&on_plain_title), nullptr);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), kPlainWindowWidth, kPlainWindowHeight);
  gtk_container_add(GTK_CONTAINER(window), view);  // the window owns the view from here on
  return view;
}

GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer data) {
  auto* target = static_cast<HookTarget*>(data);
  const bool allow = guarded(false, [&] {
    PlatformEvents* events = target->host->sink();
    const char* uri = request_uri(action);
    return events && uri && events->new_window_requested(target->label, uri);
  });
  if (!allow) return nullptr;
  return guarded(static_cast<GtkWidget*>(nullptr), [&] { return open_plain_window(view, *target); });
}

}  // namespace

void connect_page_hooks(WebKitWebView* view, const std::string& label, const std::string& first_page,
                        std::shared_ptr<Host> host) {
  connect_target(
      view, std::make_unique<HookTarget>(HookTarget{
                .label = label, .host = std::move(host), .reports_loads = true, .first_page = first_page}));
  g_signal_connect(view, "create", G_CALLBACK(&on_create), target_of(view));
}

const char* page_hook_label(WebKitWebView* view) {
  HookTarget* target = view ? target_of(view) : nullptr;
  return target ? target->label.c_str() : nullptr;
}

}  // namespace shell::gtk
