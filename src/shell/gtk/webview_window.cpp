/*
 * Builds one GTK application window around one WebKit webview and reports its close requests,
 * destruction, focus, moves and resizes to the shell's event sink under the window's label. Every
 * public method expects the main thread and becomes a no-op or a failure once the window is
 * destroyed. Cookies and navigation are ordered through a shared CookieGate: set_cookie counts
 * each cookie store still pending, navigate parks its URL while any is pending, and each store's
 * completion callback decrements the count and releases the parked URL at zero, unless a cookie
 * was refused or the window has closed.
 */
#include "webview_window.h"

#include <cmath>
#include <optional>

#include "c_boundary.h"
#include "dialog_panels.h"
#include "gtk_texts.h"
#include "page_hooks.h"
#include "schemes.h"
#include "shell/glib/error.h"
#include "shell/platform_texts.h"
#include "thread_check.h"
#include "webkit_handles.h"

namespace shell::gtk {
namespace {

// Rounds to the nearest pixel, halves away from zero: 799.5 becomes 800 and 799.4 becomes 799.
int pixels(double points) { return static_cast<int>(std::lround(points)); }

// Strict is also the answer for any value outside the three named ones.
SoupSameSitePolicy same_site_policy(Cookie::SameSite same_site) {
  switch (same_site) {
    case Cookie::SameSite::none:
      return SOUP_SAME_SITE_POLICY_NONE;
    case Cookie::SameSite::lax:
      return SOUP_SAME_SITE_POLICY_LAX;
    case Cookie::SameSite::strict:
      break;
  }
  return SOUP_SAME_SITE_POLICY_STRICT;
}

void apply_config(GtkWindow* window, const WindowConfig& config) {
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_default_size(window, pixels(config.width), pixels(config.height));
  GdkGeometry geometry{};
  int hints = 0;
  // A missing minimum on one axis becomes 0, so only the given axis is bounded; min_height 300
  // alone gives a minimum of 0×300.
  if (config.min_width || config.min_height) {
    geometry.min_width = pixels(config.min_width.value_or(0));
    geometry.min_height = pixels(config.min_height.value_or(0));
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (config.max_width || config.max_height) {
    // A missing maximum on one axis becomes G_MAXSHORT, so that axis stays effectively free:
    // max_width 800 alone gives 800×32767.
    geometry.max_width = config.max_width ? pixels(*config.max_width) : G_MAXSHORT;
    geometry.max_height = config.max_height ? pixels(*config.max_height) : G_MAXSHORT;
    hints |= GDK_HINT_MAX_SIZE;
  }
  // Hints are applied only when a bound was given, so a window without any keeps GTK's default
  // geometry.
  if (hints) gtk_window_set_geometry_hints(window, nullptr, &geometry, static_cast<GdkWindowHints>(hints));
  gtk_window_set_position(window, config.center ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_decorated(window, config.decorations);
  gtk_window_set_deletable(window, config.closable);
  // The one focus flag controls both taking focus when mapped and accepting it later.
  gtk_window_set_focus_on_map(window, config.focus);
  gtk_window_set_accept_focus(window, config.focus);
}

glib::GObjectPtr<WebKitUserContentManager> content_with_scripts(const std::vector<std::string>& scripts) {
  auto content = glib::adopt(webkit_user_content_manager_new());
  for (const auto& source : scripts) {
    // Each script runs at document start in the top frame only, with no allow or block lists, so
    // it applies to every page loaded in that frame.
    UserScriptPtr script(webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
                                                nullptr));
    webkit_user_content_manager_add_script(content.get(), script.get());
  }
  return content;
}

}  // namespace

// Shared between the window and each pending cookie store, so a completion that arrives after the
// window is gone still has a live gate and view reference to update. Navigation holds only the
// latest deferred URL: a second navigate while cookies are pending replaces the first.
struct WebviewWindow::CookieGate {
  glib::GObjectPtr<WebKitWebView> view;
  int pending = 0;
  bool refused = false;
  bool closed = false;
  std::optional<std::string> navigation;

  // The last cookie has been taken (or refused): the waiting navigation may go, unless one was refused.
  void settle() {
    // With two cookies pending and a URL parked, the first completion leaves pending at 1 and
    // returns; the second brings it to 0 and the URL is taken.
    if (pending > 0 || !navigation) return;
    std::string url = std::move(*navigation);
    navigation.reset();
    // The parked URL is consumed either way: after a refusal or a close it is discarded, not kept
    // for later.
    if (!refused && !closed) webkit_web_view_load_uri(view.get(), url.c_str());
  }
};

namespace {

// The user data of one asynchronous cookie store: a share of the gate plus the caller's completion
// callback.
struct CookieCall {
  std::shared_ptr<WebviewWindow::CookieGate> gate;
  std::function<void(Status)> stored;
};

void on_cookie_added(GObject* manager, GAsyncResult* result, gpointer data) {
  // Ownership is taken before anything else so the call record is freed on every path out.
  std::unique_ptr<CookieCall> call(static_cast<CookieCall*>(data));
  glib::GErrorPtr error;
  const bool added =
      webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(manager), result, glib::GErrorOut(error));
  Status status = glib::status(added, std::move(error), kCookieRefusedText);
  guarded([&] {
    auto& gate = *call->gate;
    // The gate is settled before the caller hears the status, so the parked navigation has already
    // started when the callback runs.
    --gate.pending;
    if (!status) gate.refused = true;
    gate.settle();
    call->stored(std::move(status));
  });
}

}  // namespace

Result<std::unique_ptr<PlatformWindow>> WebviewWindow::create(const NativeWindowSpec& window_spec,
                                                              GtkApplication* app, WebviewSource source,
                                                              std::shared_ptr<Host> host) {
  require_main_thread(*host);
  auto self = std::make_unique<WebviewWindow>(Key{}, window_spec.config.label, host);

  // Each window gets its own content manager, so its init scripts reach only this view.
  auto content = content_with_scripts(window_spec.init_scripts);
  // A related view brings its own context (the engine refuses to be given both), and the view shares
  // its web process.
  self->view_ = glib::GObjectPtr<WebKitWebView>::ref_sink(
      WEBKIT_WEB_VIEW(source.related ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", source.related,
                                                    "user-content-manager", content.get(), nullptr)
                                     : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", source.context,
                                                    "user-content-manager", content.get(), nullptr)));
  // Returning here destroys self with window_ still null, so the destructor neither disconnects
  // nor destroys a window.
  if (!self->view_) return fail(kPageNotCreated);
  WebKitSettings* settings = webkit_web_view_get_settings(self->view_.get());
  if (!window_spec.config.gpu_compositing)
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  if (host->mock_capture_devices) webkit_settings_set_enable_mock_capture_devices(settings, TRUE);
  // The label is attached before the hooks are connected, so IPC requests from the first page
  // already carry it.
  set_webview_label(self->view_.get(), window_spec.config.label);
  connect_dialog_panels(self->view_.get(), host);
  connect_page_hooks(self->view_.get(), window_spec.config.label, window_spec.url, host);
  // The gate keeps its own reference to the view, which outlives this object while cookie stores
  // are pending.
  self->cookies_ = std::make_shared<CookieGate>();
  self->cookies_->view = self->view_;

  // GTK keeps the toplevel's own reference until the window is destroyed; this is a second one.
  self->window_ = glib::GObjectPtr<GtkWidget>::ref(gtk_application_window_new(app));
  if (!self->window_) return fail(kWindowNotCreated);
  GtkWindow* window = GTK_WINDOW(self->window_.get());
  apply_config(window, window_spec.config);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(self->view_.get()));
  gtk_widget_show(GTK_WIDGET(self->view_.get()));
  // Handlers are connected before the load and the show, so the first configure and focus events
  // are reported.
  self->connect_signals();

  webkit_web_view_load_uri(self->view_.get(), window_spec.url.c_str());
  if (window_spec.config.visible) gtk_widget_show(self->window_.get());
  return std::unique_ptr<PlatformWindow>(std::move(self));
}

WebviewWindow::~WebviewWindow() {
  require_main_thread(*host_);
  // Marks the gate closed so a cookie completion arriving later does not load a parked URL into a
  // view being torn down.
  if (cookies_) cookies_->closed = true;
  // Disconnecting first keeps the destroy below from calling on_destroy with a pointer to this
  // dying object.
  if (window_) g_signal_handlers_disconnect_by_data(window_.get(), this);
  // A window whose owner lets go before destroying it goes with it, without reporting.
  if (!destroyed_ && window_) gtk_widget_destroy(window_.get());
}

void WebviewWindow::connect_signals() {
  GtkWidget* window = window_.get();
  g_signal_connect(window, "delete-event", G_CALLBACK(&WebviewWindow::on_delete), this);
  g_signal_connect(window, "destroy", G_CALLBACK(&WebviewWindow::on_destroy), this);
  g_signal_connect(window, "focus-in-event", G_CALLBACK(&WebviewWindow::on_focus_in), this);
  g_signal_connect(window, "configure-event", G_CALLBACK(&WebviewWindow::on_configure), this);
}

gboolean WebviewWindow::on_delete(GtkWidget* /*widget*/, GdkEvent* /*event*/, gpointer data) {
  auto* self = static_cast<WebviewWindow*>(data);
  return guarded(TRUE, [&]() -> gboolean {
    PlatformEvents* events = self->host_->sink();
    // In GTK, TRUE stops the delete-event from destroying the window; here a true answer from the
    // shell keeps the window, false lets it close.
    if (!events) return TRUE;  // nobody to decide: keep it
    return events->window_close_requested(self->label_) ? TRUE : FALSE;
  });
}

void WebviewWindow::on_destroy(GtkWidget* /*widget*/, gpointer data) {
  auto* self = static_cast<WebviewWindow*>(data);
  // The flag makes destruction reported once, whether GTK or this object started it.
  if (self->destroyed_) return;
  self->destroyed_ = true;
  self->cookies_->closed = true;
  // Both are copied so the report still works if the shell frees this object during
  // window_destroyed.
  const std::string label = self->label_;  // the shell may drop this object from inside the call
  std::shared_ptr<Host> host = self->host_;
  guarded([&] {
    if (PlatformEvents* events = host->sink()) events->window_destroyed(label);
  });
}

gboolean WebviewWindow::on_focus_in(GtkWidget* /*widget*/, GdkEvent* /*event*/, gpointer data) {
  auto* self = static_cast<WebviewWindow*>(data);
  guarded([&] {
    if (PlatformEvents* events = self->host_->sink())
      events->window_event(self->label_, WindowEvent::Kind::focused);
  });
  return FALSE;
}

gboolean WebviewWindow::on_configure(GtkWidget* /*widget*/, GdkEventConfigure* event, gpointer data) {
  auto* self = static_cast<WebviewWindow*>(data);
  // Each change is judged against the last configure event: going from (10,10) to (20,10) with the
  // same size reports only moved.
  const bool resized = event->width != self->last_width_ || event->height != self->last_height_;
  const bool moved = event->x != self->last_x_ || event->y != self->last_y_;
  self->last_x_ = event->x;
  self->last_y_ = event->y;
  self->last_width_ = event->width;
  self->last_height_ = event->height;
  const std::string label = self->label_;
  std::shared_ptr<Host> host = self->host_;
  guarded([&] {
    if (resized) {
      if (PlatformEvents* events = host->sink()) events->window_event(label, WindowEvent::Kind::resized);
    }
    if (moved) {
      if (PlatformEvents* events = host->sink()) events->window_event(label, WindowEvent::Kind::moved);
    }
  });
  // FALSE lets GTK's own configure handling continue.
  return FALSE;
}

void WebviewWindow::show() {
  require_main_thread(*host_);
  // After destruction the handle still holds a reference, but the widget must not be shown again.
  if (!destroyed_) gtk_widget_show(window_.get());
}

void WebviewWindow::hide() {
  require_main_thread(*host_);
  if (!destroyed_) gtk_widget_hide(window_.get());
}

void WebviewWindow::unminimize() {
  require_main_thread(*host_);
  if (!destroyed_) gtk_window_deiconify(GTK_WINDOW(window_.get()));
}

void WebviewWindow::focus() {
  require_main_thread(*host_);
  if (!destroyed_) gtk_window_present(GTK_WINDOW(window_.get()));
}

void WebviewWindow::destroy() {
  require_main_thread(*host_);
  if (!destroyed_) gtk_widget_destroy(window_.get());
}

Status WebviewWindow::eval_script(const std::string& script) {
  require_main_thread(*host_);
  if (destroyed_) return fail(kWindowGoneText);
  // No callback: what the script throws stays in the page, as the shell expects.
  webkit_web_view_evaluate_javascript(view_.get(), script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
  return ok();
}

Result<std::string> WebviewWindow::current_url() {
  require_main_thread(*host_);
  if (destroyed_) return fail(kWindowGoneText);
  const char* uri = webkit_web_view_get_uri(view_.get());
  // The view has no URI before its first load commits, so this can fail early on a fresh window.
  if (!uri) return fail(kAddressUnreadableText);
  return std::string(uri);
}

Status WebviewWindow::navigate(const std::string& url) {
  require_main_thread(*host_);
  if (destroyed_) return fail(kWindowGoneText);
  // Deferral keeps a navigation from reaching the server before cookies set just before it are in
  // the store.
  if (cookies_->pending > 0) {
    cookies_->navigation = url;  // starts once the store has confirmed every cookie
    return ok();
  }
  webkit_web_view_load_uri(view_.get(), url.c_str());
  return ok();
}

Status WebviewWindow::set_cookie(const Cookie& cookie, std::function<void(Status)> stored) {
  require_main_thread(*host_);
  if (destroyed_) return fail(kWindowGoneText);
  WebKitWebsiteDataManager* data = webkit_web_view_get_website_data_manager(view_.get());
  WebKitCookieManager* manager = data ? webkit_website_data_manager_get_cookie_manager(data) : nullptr;
  if (!manager) return fail(kCookieRefusedText);
  // A fractional max_age is truncated toward zero by the cast.
  const int max_age = cookie.max_age ? static_cast<int>(*cookie.max_age) : -1;  // -1: a session cookie
  SoupCookiePtr soup(soup_cookie_new(cookie.name.c_str(), cookie.value.c_str(), cookie.domain.c_str(),
                                     cookie.path.c_str(), max_age));
  if (!soup) return fail(kCookieRefusedText);
  soup_cookie_set_secure(soup.get(), cookie.secure);
  soup_cookie_set_http_only(soup.get(), cookie.http_only);
  soup_cookie_set_same_site_policy(soup.get(), same_site_policy(cookie.same_site));
  // Counted before the asynchronous call, so a navigate issued before the store completes is
  // deferred.
  ++cookies_->pending;
  // The store copies the cookie.
  webkit_cookie_manager_add_cookie(
      manager, soup.get(), nullptr, &on_cookie_added,
      glib::to_user_data(std::make_unique<CookieCall>(CookieCall{cookies_, std::move(stored)})));
  return ok();
}

NativeWebview WebviewWindow::native() { return NativeWebview{view_.get(), host_->platform}; }

}  // namespace shell::gtk
