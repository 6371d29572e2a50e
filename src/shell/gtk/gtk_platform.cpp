#include "shell/gtk/gtk_platform.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>

#include "app_menu.h"
#include "c_boundary.h"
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
    if (app_) g_signal_handlers_disconnect_by_data(app_.get(), this);
  }

  Status init(const Context& context, PlatformEvents* events) override {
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
    for (const AllowedCertificate& allowed : options_.allowed_certificates) {
      if (Status status = allow_certificate(context_.get(), allowed); !status) return status;
    }
    menu_.emplace(app_.get(), host_);
    host_->forwarding = true;
    return ok();
  }

  Result<std::unique_ptr<PlatformWindow>> create_window(const NativeWindowSpec& window_spec) override {
    require_main_thread(*host_);
    if (!app_) return fail(kNotStarted);
    return WebviewWindow::create(window_spec, app_.get(), context_.get(), host_);
  }

  bool post(std::function<void()> fn) override { return host_->post(std::move(fn)); }

  bool on_main_thread() const override { return host_->on_main_thread(); }

  int run(std::function<void()> ready) override {
    require_main_thread(*host_);
    if (!app_) return 1;
    ready_ = std::move(ready);
    // In a second start this returns at once, once the running instance has been activated: no window
    // is made and the process ends with status 0.
    g_application_run(G_APPLICATION(app_.get()), 0, nullptr);
    running_ = false;
    host_->forwarding = false;
    host_->queue.close();
    if (restarting_) release_bus_name();
    return exit_code_;
  }

  void quit_for_restart(int code) override {
    require_main_thread(*host_);
    restarting_ = true;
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
  // The program starts again in this same process once the loop has ended; the bus would free the name
  // only when it notices the old connection gone, and a new start that found it still taken would take
  // itself for a second start and end. Giving the name up first leaves it free for the new start.
  void release_bus_name() {
    GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(app_.get()));
    const char* name = g_application_get_application_id(G_APPLICATION(app_.get()));
    if (!bus || !name) return;
    // A name the bus does not give up is no reason to stop the restart: the new start then waits
    // for the old connection to go, as it would without this call. The error is therefore not asked for.
    glib::GVariantPtr reply(g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
        g_variant_new("(s)", name), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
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
  std::optional<AppMenu> menu_;
  std::function<void()> ready_;
  bool activated_ = false;
  bool running_ = false;
  bool quit_requested_ = false;
  bool restarting_ = false;
  int exit_code_ = 0;
};

}  // namespace
}  // namespace gtk

std::unique_ptr<Platform> gtk_platform(GtkOptions options) {
  return std::make_unique<gtk::GtkPlatform>(std::move(options));
}

}  // namespace shell
