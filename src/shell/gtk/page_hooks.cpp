#include "page_hooks.h"

#include <gtk/gtk.h>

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
};

HookTarget* target_of(WebKitWebView* view) {
  return static_cast<HookTarget*>(g_object_get_data(G_OBJECT(view), kTargetKey));
}

const char* request_uri(WebKitNavigationAction* action) {
  WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
  return request ? webkit_uri_request_get_uri(request) : nullptr;
}

// Every navigation action, the first page and links of schemes the engine cannot load included, is
// decided here; a new-window action goes on to "create", which asks the new-window hook.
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

void on_load_changed(WebKitWebView* view, WebKitLoadEvent load_event, gpointer data) {
  auto* target = static_cast<HookTarget*>(data);
  if (load_event != WEBKIT_LOAD_STARTED && load_event != WEBKIT_LOAD_FINISHED) return;
  guarded([&] {
    PlatformEvents* events = target->host->sink();
    if (!events) return;
    const char* uri = webkit_web_view_get_uri(view);
    events->page_load(target->label, uri ? uri : "",
                      load_event == WEBKIT_LOAD_STARTED ? PageLoad::started : PageLoad::finished);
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
  if (target->reports_loads) g_signal_connect(view, "load-changed", G_CALLBACK(&on_load_changed), target);
}

GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer data);

// The plain window for an allowed new-window request: a webview related to the opener (the engine
// requires it), shown once the engine says it is ready, closed when its page closes it.
GtkWidget* open_plain_window(WebKitWebView* opener, const HookTarget& target) {
  GtkWidget* view = webkit_web_view_new_with_related_view(opener);
  if (!view) return nullptr;
  connect_target(WEBKIT_WEB_VIEW(view),
                 std::make_unique<HookTarget>(HookTarget{target.label, target.host, false}));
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

void connect_page_hooks(WebKitWebView* view, const std::string& label, std::shared_ptr<Host> host) {
  connect_target(view, std::make_unique<HookTarget>(HookTarget{label, std::move(host), true}));
  g_signal_connect(view, "create", G_CALLBACK(&on_create), target_of(view));
}

const char* page_hook_label(WebKitWebView* view) {
  HookTarget* target = view ? target_of(view) : nullptr;
  return target ? target->label.c_str() : nullptr;
}

}  // namespace shell::gtk
