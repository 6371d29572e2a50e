#include "shell/gtk/gtk_platform.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <optional>
#include <string>

#include "app_menu.h"
#include "c_boundary.h"
#include "engine_processes.h"
#include "gtk_texts.h"
#include "host.h"
#include "shell/glib/error.h"
#include "shell/glib/handle.h"
#include "shell/secret/credential_store.h"
#include "thread_check.h"
#include "web_context.h"
#include "webview_window.h"

namespace shell {
namespace gtk {
namespace {

// Every window the process makes shows this icon unless it sets one of its own.
void set_default_icon(const Icon& icon) {
  if (icon.width == 0 || icon.height == 0 || icon.rgba.size() != size_t{icon.width} * icon.height * 4) return;
  // The pixbuf copies the pixels: the context's span need not outlive it.
  glib::GBytesPtr bytes(g_bytes_new(icon.rgba.data(), icon.rgba.size()));
  auto pixbuf = glib::adopt(
      gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                static_cast<int>(icon.height), static_cast<int>(icon.width * 4)));
  if (pixbuf) gtk_window_set_default_icon(pixbuf.get());
}

class GtkPlatform final : public Platform {
 public:
  explicit GtkPlatform(GtkOptions options) : options_(std::move(options)), host_(std::make_shared<Host>()) {
    host_->platform = this;
    host_->main_thread = std::this_thread::get_id();
  }

  ~GtkPlatform() override {
    require_main_thread(*host_);
    host_->forwarding = false;
    host_->queue.close();
    menu_.reset();
    prestarted_.reset();
    if (app_) g_signal_handlers_disconnect_by_data(app_.get(), this);
  }

  Status init(const Context& context, PlatformEvents* events) override {
    end_inherited_processes();
    host_->main_thread = std::this_thread::get_id();
    host_->events = events;
    host_->mock_capture_devices = options_.mock_capture_devices;
    const std::string& identifier = context.config.identifier;
    if (!g_application_id_is_valid(identifier.c_str())) return fail(kInvalidIdentifier);
    // Windows carry the identifier as their instance name, and GTK derives their class from it
    // ("Org.…"), so that the desktop groups them under the desktop entry of the same name.
    g_set_prgname(identifier.c_str());
    if (!gtk_init_check(nullptr, nullptr)) return fail(kNoDisplay);
    // The application runs once per session: the identifier names it on the session bus, and a second
    // start hands its activation to the running instance and ends (see run()).
    app_ = glib::adopt(gtk_application_new(identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS));
    g_signal_connect(app_.get(), "activate", G_CALLBACK(&GtkPlatform::on_activate), this);
    g_signal_connect(app_.get(), "shutdown", G_CALLBACK(&GtkPlatform::on_shutdown), this);
    set_default_icon(context.default_icon);
    context_ = make_web_context(identifier, host_);
    if (Status status = allow_certificates(context_.get()); !status) return status;
    menu_.emplace(app_.get(), host_);
    host_->forwarding = true;
    return ok();
  }

  Result<std::unique_ptr<PlatformWindow>> create_window(const NativeWindowSpec& window_spec) override {
    require_main_thread(*host_);
    if (!app_) return fail(kNotStarted);
    if (!window_spec.config.ephemeral_data) {
      return WebviewWindow::create(window_spec, app_.get(), WebviewSource{context_.get()}, host_);
    }
    auto context = ephemeral_context();
    if (!context) return std::move(context).take_error();
    // The prestarted view lends its running web process to the window's own view, and goes.
    glib::GObjectPtr<WebKitWebView> prestarted = std::move(prestarted_);
    return WebviewWindow::create(window_spec, app_.get(), WebviewSource{*context, prestarted.get()}, host_);
  }

  void prestart_ephemeral_webview() override {
    require_main_thread(*host_);
    if (prestarted_ || !app_) return;
    auto context = ephemeral_context();
    if (!context) return;
    prestarted_ = glib::GObjectPtr<WebKitWebView>::ref_sink(
        WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", *context, nullptr)));
    if (!prestarted_) return;
    // It is never shown: without compositing its page sets up no GL context in the web process, which
    // the window's own view, with settings of its own, does for itself.
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(prestarted_.get()),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    // A view's web process starts with its first load; "about:blank" asks nothing of anyone.
    webkit_web_view_load_uri(prestarted_.get(), "about:blank");
  }

  void release_prestarted_webview() override {
    require_main_thread(*host_);
    prestarted_.reset();
  }

  bool post(std::function<void()> fn) override { return host_->post(std::move(fn)); }

  bool on_main_thread() const override { return host_->on_main_thread(); }

  int run(std::function<void()> ready) override {
    require_main_thread(*host_);
    if (!app_) return fatal(kNotStarted);
    ready_ = std::move(ready);
    // The identifier names the application on the session bus: the first start owns the name, a
    // second one finds it taken and hands its activation to the owner. Registering here, rather than
    // inside g_application_run (which only prints its failure and returns), lets every failure end the
    // start with one line and the fatal status.
    GApplication* app = G_APPLICATION(app_.get());
    const char* name = g_application_get_application_id(app);
    if (!g_application_register(app, nullptr, nullptr)) return fatal(bus_name_unclaimed_text(name));
    if (g_application_get_is_remote(app)) {
      Status handed = hand_over_activation();
      return handed ? 0 : fatal(handed.error());
    }
    // Without a session bus GLib goes on as if the name were its own: two starts would then run side
    // by side.
    if (!g_application_get_dbus_connection(app)) return fatal(kNoSessionBus);
    const int status = g_application_run(app, 0, nullptr);
    running_ = false;
    host_->forwarding = false;
    host_->queue.close();
    if (restarting_) {
      release_bus_name();
      end_engine_processes(std::chrono::milliseconds(500), std::chrono::seconds(3));
    }
    if (!activated_ || status != 0) return fatal(kLoopNotStarted);
    return exit_code_;
  }

  void quit_for_restart(int code) override {
    require_main_thread(*host_);
    restarting_ = true;
    // Taken now: once the loop has ended the application is no longer registered and no longer
    // answers with its connection.
    if (running_)
      restart_bus_ = glib::GObjectPtr<GDBusConnection>::ref(
          g_application_get_dbus_connection(G_APPLICATION(app_.get())));
    quit(code);
  }

  void quit(int code) override {
    require_main_thread(*host_);
    exit_code_ = code;
    quit_requested_ = true;
    if (running_) g_application_quit(G_APPLICATION(app_.get()));
  }

  Status set_menu(const Menu& menu) override {
    require_main_thread(*host_);
    if (!menu_) return fail(kNotStarted);
    menu_->set(menu);
    return ok();
  }

  std::optional<std::string> parse_accelerator(const std::string& text) override {
    require_main_thread(*host_);
    return gtk_accelerator(text);
  }

  Status open_uri(const std::string& url) override {
    require_main_thread(*host_);
    glib::GObjectPtr<GAppLaunchContext> launch;
    if (GdkDisplay* display = gdk_display_get_default()) {
      launch = glib::adopt(G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display)));
    }
    glib::GErrorPtr error;
    const bool launched =
        g_app_info_launch_default_for_uri(url.c_str(), launch.get(), glib::GErrorOut(error));
    return glib::status(launched, std::move(error), kBrowserFailed);
  }

  // Checks the thread itself and answers a failure rather than stopping the process: the shell's
  // public install_dialog_panels passes any caller's call straight here.
  Status install_dialog_panels(const NativeWebview& webview, DialogPanels panels) override {
    if (!on_main_thread()) return fail(kPanelsOffMainThread);
    if (webview.platform != this || !webview.handle || !WEBKIT_IS_WEB_VIEW(webview.handle)) {
      return fail(kPanelsWithoutPage);
    }
    // Every webview carries the dialog handler from its creation; recording the panels turns it on for
    // this one and every other, those made later included.
    host_->panels = std::move(panels);
    return ok();
  }

  // The desktop's own store: the Secret Service of the session bus.
  std::shared_ptr<secret::Store> credential_store() override { return secret::secret_service_store(); }

 private:
  // A start that cannot run: one line on standard error, and the status the shell's fatal starts end
  // with.
  static int fatal(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    return kFatalStartStatus;
  }

  // The name's owner answered GLib's registration as an application would; only its own answer to the
  // activation shows that it is this program and has taken the start over. (GLib's own hand-over
  // sends it without waiting for any answer.) The platform data is what GLib would send: GTK's
  // start-up notification identifier, with which the running instance may take the focus.
  Status hand_over_activation() {
    GApplication* app = G_APPLICATION(app_.get());
    GDBusConnection* bus = g_application_get_dbus_connection(app);
    const char* path = g_application_get_dbus_object_path(app);
    if (!bus || !path) return fail(kNoSessionBus);
    GVariantBuilder platform_data;
    g_variant_builder_init(&platform_data, G_VARIANT_TYPE_VARDICT);
    if (auto add = G_APPLICATION_GET_CLASS(app)->add_platform_data) add(app, &platform_data);
    const char* name = g_application_get_application_id(app);
    glib::GVariantPtr reply(g_dbus_connection_call_sync(
        bus, name, path, "org.freedesktop.Application", "Activate", g_variant_new("(a{sv})", &platform_data),
        G_VARIANT_TYPE_UNIT, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
    if (!reply) return fail(running_instance_silent_text(name));
    return ok();
  }

  Status allow_certificates(WebKitWebContext* context) {
    for (const AllowedCertificate& allowed : options_.allowed_certificates) {
      if (Status status = allow_certificate(context, allowed); !status) return status;
    }
    return ok();
  }

  // The one context of every window whose website data stays in memory, made when first needed.
  Result<WebKitWebContext*> ephemeral_context() {
    if (!ephemeral_context_) {
      auto context = make_ephemeral_web_context(host_);
      if (Status status = allow_certificates(context.get()); !status) return std::move(status).take_error();
      ephemeral_context_ = std::move(context);
    }
    return ephemeral_context_.get();
  }

  // The program starts again in this same process once the loop has ended; the bus would free the name
  // only when it notices the old connection gone, and a new start that found it still taken would take
  // itself for a second start and end. Giving the name up first, and waiting for the bus to have done
  // it, leaves it free for the new start. (GLib gives the name up itself when the loop ends, but
  // without waiting: the exec can come before its message has left.)
  void release_bus_name() {
    const char* name = g_application_get_application_id(G_APPLICATION(app_.get()));
    if (!restart_bus_ || !name) return;
    // A name the bus does not give up is no reason to stop the restart: the new start then waits
    // for the old connection to go, as it would without this call. The error is therefore not asked for.
    glib::GVariantPtr reply(
        g_dbus_connection_call_sync(restart_bus_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                    "org.freedesktop.DBus", "ReleaseName", g_variant_new("(s)", name),
                                    G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
  }

  static void on_activate(GApplication* app, gpointer data) {
    auto* self = static_cast<GtkPlatform*>(data);
    guarded([&] {
      if (self->activated_) {
        // Activated again: a second start of the program handed its activation over.
        if (PlatformEvents* events = self->host_->sink()) events->started_again();
        return;
      }
      self->activated_ = true;
      // The loop belongs to the shell: windows closing do not end it, only quit() does.
      g_application_hold(app);
      self->running_ = true;
      if (self->ready_) self->ready_();
      if (self->quit_requested_) g_application_quit(app);
    });
  }

  // The loop has ended: what GTK tears down from here on is no news for the shell.
  static void on_shutdown(GApplication* /*app*/, gpointer data) {
    static_cast<GtkPlatform*>(data)->host_->forwarding = false;
  }

  GtkOptions options_;
  std::shared_ptr<Host> host_;
  glib::GObjectPtr<GtkApplication> app_;
  glib::GObjectPtr<WebKitWebContext> context_;
  glib::GObjectPtr<WebKitWebContext> ephemeral_context_;
  // A view of the ephemeral context whose web process runs, waiting for the next such window.
  glib::GObjectPtr<WebKitWebView> prestarted_;
  std::optional<AppMenu> menu_;
  std::function<void()> ready_;
  bool activated_ = false;
  bool running_ = false;
  bool quit_requested_ = false;
  bool restarting_ = false;
  glib::GObjectPtr<GDBusConnection> restart_bus_;  // the application's bus connection, kept for the restart
  int exit_code_ = 0;
};

}  // namespace
}  // namespace gtk

std::unique_ptr<Platform> gtk_platform(GtkOptions options) {
  return std::make_unique<gtk::GtkPlatform>(std::move(options));
}

}  // namespace shell
