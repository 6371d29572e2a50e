#include "app_core.h"

#include <unistd.h>

#include <cstdio>
#include <exception>

#include "app_texts.h"
#include "main_thread.h"
#include "shell/local_pages.h"
#include "shell/url.h"

namespace shell {
namespace {

// Enough workers that tasks which block for long (waiting for a page's answer, a slow network) leave
// room for the others.
constexpr size_t kWorkerThreads = 8;

std::string read_executable_path() {
  char buffer[4096];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// The first page of a configured window: a page of the local origin, or an absolute address as given.
std::string window_start_url(const std::string& url) {
  if (url.find("://") != std::string::npos) return url;
  std::string path = url;
  while (!path.empty() && path.front() == '/') path.erase(0, 1);
  return std::string(kLocalScheme) + "://" + std::string(kLocalHost) + "/" + path;
}

bool names_local_page(const Url& url) { return url.has_host() && is_local_origin(url.scheme(), url.host()); }

void fatal_start(Platform& platform, const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  platform.quit(kFatalStartStatus);
}

}  // namespace

AppCore::AppCore(Builder::Parts parts, Context context, std::unique_ptr<Platform> platform)
    : platform_(std::move(platform)),
      context_(std::move(context)),
      parts_(std::move(parts)),
      executable_(read_executable_path()),
      router_(context_.permissions, std::move(parts_.invoke_handler)),
      pool_(kWorkerThreads) {}

AppCore::~AppCore() { shutdown(); }

void AppCore::start() {
  for (const WindowConfig& config : context_.config.windows) {
    if (auto window = create_window(config); !window) {
      fatal_start(*platform_, window_not_created_text(config.label, window.error()));
      return;
    }
  }
  if (parts_.setup) {
    Status status = [&]() -> Status {
      try {
        return parts_.setup(handle());
      } catch (const std::exception& e) {
        return fail(e.what());
      } catch (...) {
        return fail(kUnknownFailure);
      }
    }();
    if (!status) {
      fatal_start(*platform_, status.error());
      return;
    }
  }
  RunEvent ready;
  ready.kind = RunEvent::Kind::ready;
  if (run_handler_) run_handler_(handle(), ready);
}

// A native window is freed on the main thread only: there it goes with its Impl.
Window::Impl::~Impl() {
  if (!native) return;
  auto shell = core.lock();
  if (shell && shell->platform().on_main_thread()) return;
  // Off the main thread: free it there. When the loop is gone (or the shell with it) it is left to the
  // end of the process instead; freeing it here would break the engine.
  auto held = std::make_shared<std::unique_ptr<PlatformWindow>>(std::move(native));
  if (!shell || !shell->platform().post([held] { held->reset(); })) (void)held->release();
}

// The windows go first, so that none stays on screen while the workers are asked to stop; a task
// still waiting (for a page, the network, the credential store) is not waited for beyond a short grace.
void AppCore::shutdown() {
  std::map<std::string, std::shared_ptr<Window::Impl>, std::less<>> windows;
  {
    std::lock_guard lock(windows_mutex_);
    windows.swap(windows_);
  }
  for (auto& [label, window] : windows) {
    window->alive = false;
    std::vector<WindowEventHandler> handlers;
    {
      std::lock_guard lock(window->handlers_mutex);
      handlers.swap(window->handlers);
    }
    window->native.reset();
  }
  windows.clear();
  pool_.stop();
  router_.clear();
  events_.clear();
  resources_.clear();
  run_handler_ = nullptr;
  parts_.setup = nullptr;
  parts_.menu_handler = nullptr;
}

Result<Window> AppCore::create_window(const WindowConfig& config, WebviewOptions options) {
  if (find_window(config.label)) return fail(window_exists_text(config.label));
  NativeWindowSpec window_spec;
  window_spec.config = config;
  window_spec.url = window_start_url(config.url);
  window_spec.init_scripts = std::move(options.init_scripts);
  auto native = platform_->create_window(window_spec);
  if (!native) return std::move(native).take_error();
  auto impl = std::make_shared<Window::Impl>();
  impl->label = config.label;
  impl->core = weak_from_this();
  impl->native = std::move(native.value());
  // The first page only starts loading once the loop runs again, by which time the hooks are here.
  impl->hooks = std::move(options.hooks);
  {
    std::lock_guard lock(windows_mutex_);
    windows_[config.label] = impl;
  }
  return Window(std::move(impl));
}

std::shared_ptr<Window::Impl> AppCore::find_window(std::string_view label) const {
  std::lock_guard lock(windows_mutex_);
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second;
}

void AppCore::request_exit(std::optional<int> code, bool restart) {
  if (!platform_->on_main_thread()) {
    platform_->post([weak = weak_from_this(), code, restart] {
      if (auto self = weak.lock()) self->request_exit(code, restart);
    });
    return;
  }
  if (exiting_) return;
  RunEvent request;
  request.kind = RunEvent::Kind::exit_requested;
  request.exit_code = code;
  if (run_handler_) run_handler_(handle(), request);
  if (request.exit_prevented) return;

  exiting_ = true;
  RunEvent exit;
  exit.kind = RunEvent::Kind::exit;
  exit.exit_code = code.value_or(0);
  if (run_handler_) run_handler_(handle(), exit);
  if (restart) {
    restart_pending_ = true;
    platform_->quit_for_restart(*exit.exit_code);
  } else {
    platform_->quit(*exit.exit_code);
  }
}

std::shared_ptr<std::any> AppCore::find_state(std::type_index type) const {
  auto it = parts_.states.find(type);
  return it == parts_.states.end() ? nullptr : it->second;
}

Status AppCore::set_menu(Menu menu) {
  return call_on_main<void>(*platform_, [weak = weak_from_this(), menu = std::move(menu)]() -> Status {
    auto self = weak.lock();
    if (!self) return loop_gone_error();
    Status status = self->platform_->set_menu(menu);
    if (status) self->menu_ = menu;  // the menu set before is released
    return status;
  });
}

void AppCore::deliver_window_event(const std::shared_ptr<Window::Impl>& window, WindowEvent& event) {
  std::vector<WindowEventHandler> handlers;
  {
    std::lock_guard lock(window->handlers_mutex);
    handlers = window->handlers;
  }
  for (auto& handler : handlers) {
    try {
      handler(event);
    } catch (...) {
      // A handler has nobody to report to; the others still run.
    }
  }
}

bool AppCore::window_close_requested(const std::string& label) {
  auto window = find_window(label);
  if (!window) return false;
  WindowEvent event;
  event.kind = WindowEvent::Kind::close_requested;
  deliver_window_event(window, event);
  return event.close_prevented;
}

void AppCore::window_destroyed(const std::string& label) {
  std::shared_ptr<Window::Impl> window;
  bool none_left = false;
  {
    std::lock_guard lock(windows_mutex_);
    auto it = windows_.find(label);
    if (it == windows_.end()) return;
    window = it->second;
    windows_.erase(it);
    none_left = windows_.empty();
  }
  window->alive = false;
  events_.forget(label);
  WindowEvent event;
  event.kind = WindowEvent::Kind::destroyed;
  deliver_window_event(window, event);
  {
    std::vector<WindowEventHandler> released;
    std::lock_guard lock(window->handlers_mutex);
    released.swap(window->handlers);
  }
  // The last window is gone: the application would end, unless the run-event handler keeps it.
  if (none_left) request_exit(std::nullopt, false);
}

void AppCore::window_event(const std::string& label, WindowEvent::Kind kind) {
  auto window = find_window(label);
  if (!window) return;
  WindowEvent event;
  event.kind = kind;
  deliver_window_event(window, event);
}

void AppCore::ipc(IpcRequest request, IpcResponder respond) {
  router_.route(std::move(request), std::move(respond), weak_from_this());
}

LocalResponse AppCore::serve_local(const std::string& path) {
  return serve_local_page(context_.pages, context_.config.security.csp, path);
}

// A window of the application's configuration that starts on a local page is the application's own
// window: it stays on the shell's pages, whatever hooks it has.
bool AppCore::keeps_to_local_pages(std::string_view label) const {
  for (const WindowConfig& config : context_.config.windows) {
    if (config.label != label) continue;
    auto start = Url::parse(window_start_url(config.url));
    return start && names_local_page(*start);
  }
  return false;
}

bool AppCore::leaves_local_pages(std::string_view label, const Url& url) {
  if (!keeps_to_local_pages(label) || names_local_page(url)) return false;
  // An https address is the user's way out: it opens in the system browser instead.
  if (url.scheme() == "https") (void)platform_->open_uri(url.href());
  return true;
}

// The application runs once: a second start brings its main window (the first one it was configured
// with) forward instead, as if the user had gone back to the running program.
void AppCore::started_again() {
  if (context_.config.windows.empty()) return;
  auto window = find_window(context_.config.windows.front().label);
  if (!window) return;
  Window main(window);
  (void)main.show();
  (void)main.unminimize();
  (void)main.focus();
}

void AppCore::menu_activated(const std::string& id) {
  if (!parts_.menu_handler) return;
  try {
    parts_.menu_handler(handle(), MenuEvent{id});
  } catch (...) {
    // The menu handler reports nothing.
  }
}

}  // namespace shell
