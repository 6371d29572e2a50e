// One application window holding one webview.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "host.h"
#include "shell/glib/handle.h"
#include "shell/platform.h"

namespace shell::gtk {

// Where a window's webview comes from: its context and, when given, a view whose running web process
// it shares (a view of the same context).
struct WebviewSource {
  WebKitWebContext* context = nullptr;
  WebKitWebView* related = nullptr;
};

class WebviewWindow final : public PlatformWindow {
 public:
  static Result<std::unique_ptr<PlatformWindow>> create(const NativeWindowSpec& window_spec,
                                                        GtkApplication* app, WebviewSource source,
                                                        std::shared_ptr<Host> host);
  struct Key {
    explicit Key() = default;
  };
  WebviewWindow(Key, std::string label, std::shared_ptr<Host> host)
      : label_(std::move(label)), host_(std::move(host)) {}
  ~WebviewWindow() override;

  void show() override;
  void hide() override;
  void unminimize() override;
  void focus() override;
  void destroy() override;
  Status eval_script(const std::string& script) override;
  Result<std::string> current_url() override;
  Status navigate(const std::string& url) override;
  Status set_cookie(const Cookie& cookie, std::function<void(Status)> stored) override;
  NativeWebview native() override;

  // Cookies handed to the store and not yet confirmed, and the navigation that waits for them.
  struct CookieGate;

 private:
  void connect_signals();

  static gboolean on_delete(GtkWidget* widget, GdkEvent* event, gpointer self);
  static void on_destroy(GtkWidget* widget, gpointer self);
  static gboolean on_focus_in(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer self);

  std::string label_;
  std::shared_ptr<Host> host_;
  glib::GObjectPtr<GtkWidget> window_;
  glib::GObjectPtr<WebKitWebView> view_;
  std::shared_ptr<CookieGate> cookies_;
  bool destroyed_ = false;
  int last_x_ = 0, last_y_ = 0, last_width_ = 0, last_height_ = 0;
};

}  // namespace shell::gtk
