#include "shell/gtk/local_confinement.h"

#include <gtk/gtk.h>

#include "shell/app.h"
#include "shell/gtk/c_boundary.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/url.h"

namespace shell::gtk {
namespace {

void open_in_system_browser(WebKitWebView* view, const char* uri) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(view));
  auto launch = adopt(display ? G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display)) : nullptr);
  // Not waited for: the main loop goes on while the browser starts, and its failure changes nothing here.
  g_app_info_launch_default_for_uri_async(uri, launch.get(), nullptr, nullptr, nullptr);
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer /*data*/) {
  return guarded(FALSE, [&]() -> gboolean {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      return FALSE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    auto url = Url::parse(uri ? uri : "");
    if (url && url->has_host() && is_local_origin(url->scheme(), url->host())) return FALSE;
    // Only what the user chose goes to the browser: a page's own script cannot open browser windows.
    if (url && url->scheme() == "https" && webkit_navigation_action_is_user_gesture(action)) {
      open_in_system_browser(view, url->href().c_str());
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
  });
}

}  // namespace

void confine_to_local_pages(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(&on_decide_policy), nullptr);
}

}  // namespace shell::gtk
