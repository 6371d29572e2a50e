/*
 * Implements the shell's platform layer for tests: TestPlatform creates windows and takes posted
 * closures, and TestControl drives the same shared Backend from the test. The test can pump the
 * queue, simulate closes, loads, downloads and IPC, and read back window records. Backend state
 * sits behind one mutex. Calls into PlatformEvents are made with that mutex released, so handlers
 * can call back into the platform. Nothing runs in a loop of its own: run only calls ready, and
 * posted work runs when the test calls pump or pump_until. After quit, refuse_messages or
 * destruction, post refuses new work.
 */
#include "shell/testing/test_platform.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "shell/accelerator.h"
#include "shell/platform_texts.h"

namespace shell::testing {

// Shared by the platform, every TestWindow and TestControl through shared_ptr; posted closures and
// IPC responders keep only a weak_ptr, so they do nothing once it is gone.
struct Backend {
  // One per created window. Records are never removed from windows; a destroyed window stays with
  // destroyed set, so label lookups can still reach it.
  struct Win {
    WindowRecord record;
    bool fail_url = false;
    bool fail_eval = false;
    std::optional<std::string> before_navigation;  // the page's address before navigate() changed it
  };

  // Captured when TestPlatform's constructor builds the Backend; on_main_thread and the IPC
  // responder compare against it.
  std::thread::id main_thread = std::this_thread::get_id();
  mutable std::mutex mutex;
  // Notified when a closure is queued or the platform is destroyed, waking pump_until early.
  std::condition_variable posted;
  std::deque<std::function<void()>> queue;
  bool loop_gone = false;            // quit was called: the loop runs nothing more
  PlatformEvents* events = nullptr;  // null once the platform is gone
  std::vector<std::shared_ptr<Win>> windows;
  bool fail_create = false;
  std::optional<Menu> menu;
  std::optional<int> exit_code;
  bool restarted = false;
  std::vector<std::string> opened;
  bool fail_next_open = false;
  std::vector<DialogInstall> dialogs;
  // One store for the Backend's whole life; credential_store and TestControl::credentials hand out
  // this same object.
  const std::shared_ptr<MemoryCredentials> credentials = std::make_shared<MemoryCredentials>();
  // Keyed by label rather than by window, so a switch also applies to a later window with the same
  // label; the transparent comparator lets lookups take a string_view.
  std::set<std::string, std::less<>> fail_cookies, fail_navigate;  // by window label
  // A single slot: prestarted says whether an ephemeral webview is waiting, and prestarts counts
  // how often the slot was filled.
  bool prestarted = false;
  int prestarts = 0;

  // The newest window with this label (caller holds the lock).
  std::shared_ptr<Win> find(std::string_view label) const {
    // Searches from the back so that, when a label is reused after a destroy, the newest window
    // wins.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
      if ((*it)->record.label == label) return *it;
    }
    return nullptr;
  }
  std::shared_ptr<Win> find_live(std::string_view label) const {
    auto win = find(label);
    // Only the newest window with the label is considered: if it is destroyed, an older live one
    // with the same label is not returned.
    return win && !win->record.destroyed ? win : nullptr;
  }
  // Reads the pointer under the lock so callers can invoke handlers after releasing it.
  PlatformEvents* sink() const {
    std::lock_guard lock(mutex);
    return events;
  }
};

// Shared between an IpcCall and its responder; the first answer stored is kept.
struct IpcCall::State {
  mutable std::mutex mutex;
  std::optional<IpcAnswer> answer;
};

namespace {

// Each method changes only its own Win's record under the Backend mutex, and keeps a log of
// operation names in record.ops.
class TestWindow final : public PlatformWindow {
 public:
  TestWindow(std::shared_ptr<Backend> backend, std::shared_ptr<Backend::Win> win, Platform* platform)
      : backend_(std::move(backend)), win_(std::move(win)), platform_(platform) {}

  void show() override {
    change("show", [](WindowRecord& r) { r.visible = true; });
  }
  void hide() override {
    change("hide", [](WindowRecord& r) {
      r.visible = false;
      r.focused = false;
    });
  }
  void unminimize() override {
    change("unminimize", [](WindowRecord& r) { r.minimized = false; });
  }
  void focus() override {
    std::lock_guard lock(backend_->mutex);
    // Focus is exclusive: every other window, destroyed ones included, loses it.
    for (auto& other : backend_->windows) other->record.focused = false;
    win_->record.ops.emplace_back("focus");
    win_->record.focused = true;
  }
  // Copies the label and the sink under the lock and reports after releasing it, since a
  // window_destroyed handler may call back into the platform and the mutex is not recursive.
  void destroy() override {
    std::string label;
    PlatformEvents* events;
    {
      std::lock_guard lock(backend_->mutex);
      WindowRecord& r = win_->record;
      r.ops.emplace_back("destroy");
      r.destroyed = true;
      r.visible = false;
      r.focused = false;
      label = r.label;
      events = backend_->events;
    }
    // As in GTK, the destruction is reported from inside the call.
    if (events) events->window_destroyed(label);
  }
  Status eval_script(const std::string& script) override {
    std::lock_guard lock(backend_->mutex);
    // A failed evaluation records nothing in scripts.
    if (win_->fail_eval) return fail("O script não pôde ser avaliado.");
    win_->record.scripts.push_back(script);
    return ok();
  }
  Result<std::string> current_url() override {
    std::lock_guard lock(backend_->mutex);
    if (win_->fail_url) return fail(kAddressUnreadableText);
    return win_->record.url;
  }
  // Changes the address at once and defers the load. before_navigation is set only if empty: with
  // the page at A, navigate(B) then navigate(C) before a pump keeps A, so a refused load returns
  // the page to A.
  Status navigate(const std::string& url) override {
    std::string label;
    {
      std::lock_guard lock(backend_->mutex);
      // A refused navigation leaves the record untouched, logging nothing.
      if (backend_->fail_navigate.count(win_->record.label))
        return fail("A navegação não pôde ser iniciada.");
      win_->record.navigations.push_back(url);
      win_->record.log.push_back("navigate " + url);
      if (!win_->before_navigation) win_->before_navigation = win_->record.url;
      win_->record.url = url;
      label = win_->record.label;
    }
    // As in the engine, the navigation hook and the load come later, from the loop.
    std::weak_ptr<Backend> weak = backend_;
    // Once the loop is gone, post refuses the closure, so the navigation is recorded but never
    // loaded.
    platform_->post([weak, label, url] {
      // If the Backend is destroyed before the queue is pumped, the weak pointer fails and the
      // load is skipped.
      if (auto backend = weak.lock()) TestControl(backend).load_page(label, url);
    });
    return ok();
  }
  // The store answers at once: it takes the cookie, or refuses it when told to.
  Status set_cookie(const Cookie& cookie, std::function<void(Status)> stored) override {
    // The callback runs synchronously and outside the lock, and the returned status is ok even
    // when the cookie is refused; only the callback carries the refusal. A refused cookie is
    // neither stored nor logged.
    Status answer;
    {
      std::lock_guard lock(backend_->mutex);
      if (backend_->fail_cookies.count(win_->record.label)) {
        answer = fail(kCookieRefusedText);
      } else {
        win_->record.cookies.push_back(cookie);
        win_->record.log.push_back("cookie " + cookie.name);
      }
    }
    stored(std::move(answer));
    return ok();
  }
  // The handle is the Win's address; install_dialog_panels matches it against the windows to find
  // the label.
  NativeWebview native() override { return NativeWebview{win_.get(), platform_}; }

 private:
  // Logs the operation name before applying the change, both under the lock.
  template <class F>
  void change(const char* op, F&& apply) {
    std::lock_guard lock(backend_->mutex);
    win_->record.ops.emplace_back(op);
    apply(win_->record);
  }

  std::shared_ptr<Backend> backend_;
  std::shared_ptr<Backend::Win> win_;
  Platform* platform_;
};

}  // namespace

// ---- IpcAnswer / IpcCall ----

Json IpcAnswer::json() const { return Json::parse(body, nullptr, false); }

bool IpcCall::answered() const {
  std::lock_guard lock(state_->mutex);
  return state_->answer.has_value();
}

// Returns a copy of the answer, or nothing while the call is pending.
std::optional<IpcAnswer> IpcCall::answer() const {
  std::lock_guard lock(state_->mutex);
  return state_->answer;
}

// ---- TestPlatform ----

TestPlatform::TestPlatform() : backend_(std::make_shared<Backend>()) {}

// Clears the sink so later events reach no handler, and marks the loop gone so post refuses work.
// The queue is swapped into a local so its closures are destroyed after the lock is released.
// Waiters in pump_until are then woken.
TestPlatform::~TestPlatform() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(backend_->mutex);
    backend_->events = nullptr;
    backend_->loop_gone = true;
    dropped.swap(backend_->queue);
  }
  backend_->posted.notify_all();
}

// Only the event sink is kept; the context is not used.
Status TestPlatform::init(const Context& /*context*/, PlatformEvents* events) {
  std::lock_guard lock(backend_->mutex);
  backend_->events = events;
  return ok();
}

// A new window takes focus only when it is both visible and asked to focus, and then every
// existing window loses focus.
Result<std::unique_ptr<PlatformWindow>> TestPlatform::create_window(const NativeWindowSpec& window_spec) {
  std::lock_guard lock(backend_->mutex);
  if (backend_->fail_create) return fail("A janela não pôde ser criada.");
  auto win = std::make_shared<Backend::Win>();
  win->record.window_spec = window_spec;
  win->record.label = window_spec.config.label;
  win->record.url = window_spec.url;
  win->record.visible = window_spec.config.visible;
  win->record.focused = window_spec.config.visible && window_spec.config.focus;
  if (window_spec.config.ephemeral_data)
    win->record.took_prestarted = std::exchange(backend_->prestarted, false);
  if (win->record.focused) {
    for (auto& other : backend_->windows) other->record.focused = false;
  }
  backend_->windows.push_back(win);
  return std::unique_ptr<PlatformWindow>(std::make_unique<TestWindow>(backend_, win, this));
}

// Idempotent while the slot is filled: two calls in a row fill it once and raise prestarts by one.
void TestPlatform::prestart_ephemeral_webview() {
  std::lock_guard lock(backend_->mutex);
  if (backend_->prestarted) return;
  backend_->prestarted = true;
  ++backend_->prestarts;
}

void TestPlatform::release_prestarted_webview() {
  std::lock_guard lock(backend_->mutex);
  backend_->prestarted = false;
}

// Returns false after quit, refuse_messages or destruction; waiters are notified after the lock is
// released.
bool TestPlatform::post(std::function<void()> fn) {
  {
    std::lock_guard lock(backend_->mutex);
    if (backend_->loop_gone) return false;
    backend_->queue.push_back(std::move(fn));
  }
  backend_->posted.notify_all();
  return true;
}

bool TestPlatform::on_main_thread() const { return std::this_thread::get_id() == backend_->main_thread; }

// ready runs on the caller's thread and run returns at once; posted work is not run here. The
// result is quit's code, or 0 if quit was never called.
int TestPlatform::run(std::function<void()> ready) {
  ready();
  std::lock_guard lock(backend_->mutex);
  return backend_->exit_code.value_or(0);
}

void TestPlatform::quit(int code) {
  // Declared before the lock guard, so the dropped closures are destroyed after the mutex is
  // released.
  std::deque<std::function<void()>> dropped;
  std::lock_guard lock(backend_->mutex);
  // The first quit wins: a later call changes neither the exit code nor the queue.
  if (backend_->loop_gone) return;
  backend_->exit_code = code;
  backend_->loop_gone = true;
  dropped.swap(backend_->queue);
}

void TestPlatform::quit_for_restart(int code) {
  {
    std::lock_guard lock(backend_->mutex);
    if (backend_->loop_gone) return;
    // The lock is released before calling quit, which takes the same non-recursive mutex.
    backend_->restarted = true;
  }
  quit(code);
}

Status TestPlatform::set_menu(const Menu& menu) {
  std::lock_guard lock(backend_->mutex);
  backend_->menu = menu;
  return ok();
}

std::optional<std::string> TestPlatform::parse_accelerator(const std::string& text) {
  return accelerator_to_gtk(text);
}

Status TestPlatform::open_uri(const std::string& url) {
  std::lock_guard lock(backend_->mutex);
  // A one-shot failure: the switch is cleared, and the refused address is not recorded in opened.
  if (backend_->fail_next_open) {
    backend_->fail_next_open = false;
    return fail("Nenhum programa abre este endereço.");
  }
  backend_->opened.push_back(url);
  return ok();
}

Status TestPlatform::install_dialog_panels(const NativeWebview& webview, DialogPanels panels) {
  std::lock_guard lock(backend_->mutex);
  for (auto& win : backend_->windows) {
    // Only a live window whose Win address equals the handle matches; the panels are stored with
    // that window's label.
    if (win.get() == webview.handle && !win->record.destroyed) {
      backend_->dialogs.push_back(DialogInstall{win->record.label, std::move(panels)});
      return ok();
    }
  }
  return fail("Webview desconhecida.");
}

// ---- TestControl ----

size_t TestControl::pump() {
  // Runs closures one at a time, releasing the lock around each so a closure can post more; those
  // are run before pump returns. The count includes closures that threw.
  size_t ran = 0;
  while (true) {
    std::function<void()> fn;
    {
      std::lock_guard lock(backend_->mutex);
      if (backend_->queue.empty()) return ran;
      fn = std::move(backend_->queue.front());
      backend_->queue.pop_front();
    }
    try {
      fn();
    } catch (...) {
      // The GTK back end drops what escapes a posted closure; so does this one.
    }
    ++ran;
  }
}

// done is checked after each pump, and the deadline only when done is false, so a zero limit still
// pumps once and checks. Between rounds it waits at most 5 ms.
bool TestControl::pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    pump();
    if (done()) return true;
    std::unique_lock lock(backend_->mutex);
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // Wake on the next post, or look again soon: some conditions change on workers without a post.
    backend_->posted.wait_for(lock, std::chrono::milliseconds(5), [&] { return !backend_->queue.empty(); });
  }
}

size_t TestControl::queued() const {
  std::lock_guard lock(backend_->mutex);
  return backend_->queue.size();
}

// Only refuses new posts: no exit code is set, nothing is dropped, and pump still runs what was
// already queued.
void TestControl::refuse_messages() {
  std::lock_guard lock(backend_->mutex);
  backend_->loop_gone = true;
}

// Returns a copy of the newest record with the label, destroyed or not.
std::optional<WindowRecord> TestControl::window(std::string_view label) const {
  std::lock_guard lock(backend_->mutex);
  auto win = backend_->find(label);
  if (!win) return std::nullopt;
  return win->record;
}

std::vector<WindowRecord> TestControl::windows() const {
  std::lock_guard lock(backend_->mutex);
  std::vector<WindowRecord> all;
  for (auto& win : backend_->windows) all.push_back(win->record);
  return all;
}

void TestControl::set_url(std::string_view label, std::string url) {
  std::lock_guard lock(backend_->mutex);
  // Applies to the newest window with the label even if destroyed; an unknown label is ignored.
  // The same holds for fail_url and fail_eval.
  if (auto win = backend_->find(label)) win->record.url = std::move(url);
}

void TestControl::fail_url(std::string_view label, bool fail) {
  std::lock_guard lock(backend_->mutex);
  if (auto win = backend_->find(label)) win->fail_url = fail;
}

void TestControl::fail_eval(std::string_view label, bool fail) {
  std::lock_guard lock(backend_->mutex);
  if (auto win = backend_->find(label)) win->fail_eval = fail;
}

void TestControl::minimize(std::string_view label) {
  std::lock_guard lock(backend_->mutex);
  // Only a live window can be minimized, and it loses focus; unminimize clears only the minimized
  // flag.
  if (auto win = backend_->find_live(label)) {
    win->record.minimized = true;
    win->record.focused = false;
  }
}

// Simulates the user closing a window. Returns true only when window_close_requested answers true,
// and then the window is left as it is. Otherwise the window is destroyed and reported, and the
// result is false. The result is also false with no live window or no sink.
bool TestControl::close(std::string_view label) {
  std::string name(label);
  {
    std::lock_guard lock(backend_->mutex);
    if (!backend_->find_live(label)) return false;
  }
  PlatformEvents* events = backend_->sink();
  if (!events) return false;
  if (events->window_close_requested(name)) return true;
  {
    std::lock_guard lock(backend_->mutex);
    auto win = backend_->find_live(label);
    // The lock was released while the handler ran, so the window is looked up again.
    if (!win) return false;  // a handler destroyed it meanwhile
    win->record.destroyed = true;
    win->record.visible = false;
    win->record.focused = false;
  }
  events->window_destroyed(name);
  return false;
}

void TestControl::send_window_event(std::string_view label, WindowEvent::Kind kind) {
  // Forwarded even when no window has the label.
  if (PlatformEvents* events = backend_->sink()) events->window_event(std::string(label), kind);
}

bool TestControl::prestarted() const {
  std::lock_guard lock(backend_->mutex);
  return backend_->prestarted;
}

int TestControl::prestarts() const {
  std::lock_guard lock(backend_->mutex);
  return backend_->prestarts;
}

void TestControl::fail_cookies(std::string_view label, bool fail) {
  std::lock_guard lock(backend_->mutex);
  if (fail) {
    backend_->fail_cookies.emplace(label);
  } else {
    backend_->fail_cookies.erase(std::string(label));
  }
}

void TestControl::fail_navigate(std::string_view label, bool fail) {
  std::lock_guard lock(backend_->mutex);
  if (fail) {
    backend_->fail_navigate.emplace(label);
  } else {
    backend_->fail_navigate.erase(std::string(label));
  }
}

// Runs a navigation through the shell. The page it came from is before_navigation or, without one,
// the current address; the field is reset so the next navigate records afresh. Refused: the
// address goes back and false is returned. Accepted: the address is set and started then finished
// are reported, unless a handler destroyed the window meanwhile.
bool TestControl::load_page(std::string_view label, const std::string& url) {
  std::string name(label);
  std::shared_ptr<Backend::Win> win;
  std::string previous;
  {
    std::lock_guard lock(backend_->mutex);
    win = backend_->find_live(label);
    if (!win) return false;
    previous = win->before_navigation.value_or(win->record.url);
    win->before_navigation.reset();
  }
  PlatformEvents* events = backend_->sink();
  if (!events) return false;
  if (!events->navigation_requested(name, url)) {
    std::lock_guard lock(backend_->mutex);
    // A refused navigation leaves the page where it was.
    win->record.url = previous;
    win->record.log.push_back("refused " + url);
    return false;
  }
  {
    std::lock_guard lock(backend_->mutex);
    if (win->record.destroyed) return true;
    win->record.url = url;
    win->record.log.push_back("load " + url);
  }
  events->page_load(name, url, PageLoad::started);
  events->page_load(name, url, PageLoad::finished);
  return true;
}

// Reports only finished, for whatever address the window now holds.
void TestControl::finish_load(std::string_view label) {
  std::string url;
  {
    std::lock_guard lock(backend_->mutex);
    auto win = backend_->find_live(label);
    if (!win) return;
    url = win->record.url;
  }
  if (PlatformEvents* events = backend_->sink())
    events->page_load(std::string(label), url, PageLoad::finished);
}

// Reports failed for url, then either reloads the address the window was created with, through the
// full navigation path, or reports finished for the current address.
void TestControl::fail_load(std::string_view label, const std::string& url, bool page_lost) {
  std::string first_page;
  {
    std::lock_guard lock(backend_->mutex);
    auto win = backend_->find_live(label);
    if (!win) return;
    win->record.log.push_back("failed " + url);
    first_page = win->record.window_spec.url;
  }
  if (PlatformEvents* events = backend_->sink()) events->page_load(std::string(label), url, PageLoad::failed);
  if (page_lost) {
    (void)load_page(label, first_page);
  } else {
    finish_load(label);
  }
}

// When the handler accepts, a visible but unfocused record is added with the derived label; no
// TestWindow object exists for it.
bool TestControl::request_new_window(std::string_view label, const std::string& url) {
  PlatformEvents* events = backend_->sink();
  if (!events || !events->new_window_requested(std::string(label), url)) return false;
  // The shell's plain window for the address, as the GTK back end makes it.
  std::lock_guard lock(backend_->mutex);
  auto win = std::make_shared<Backend::Win>();
  win->record.label = std::string(label) + " (nova janela)";
  win->record.url = url;
  win->record.visible = true;
  backend_->windows.push_back(win);
  return true;
}

bool TestControl::request_download(std::string_view label, const std::string& url, const std::string& path) {
  PlatformEvents* events = backend_->sink();
  return events && events->download_requested(std::string(label), url, path);
}

void TestControl::finish_download(std::string_view label, const std::string& url, const std::string& path,
                                  bool success) {
  if (PlatformEvents* events = backend_->sink())
    events->download_finished(std::string(label), url, path, success);
}

// Answers deny when no sink is set.
MediaAnswer TestControl::request_media(std::string_view label, MediaKind kind) {
  PlatformEvents* events = backend_->sink();
  return events ? events->media_requested(std::string(label), kind) : MediaAnswer::deny;
}

void TestControl::fail_window_creation(bool fail) {
  std::lock_guard lock(backend_->mutex);
  backend_->fail_create = fail;
}

std::optional<Menu> TestControl::menu() const {
  std::lock_guard lock(backend_->mutex);
  return backend_->menu;
}

void TestControl::choose_menu(const std::string& id) {
  if (PlatformEvents* events = backend_->sink()) events->menu_activated(id);
}

// page_url is left empty when no window is live or its address is set to fail; the body is filled
// only when ipc_from_local_page accepts the request.
IpcCall TestControl::send_ipc(std::string_view label, std::string command, const Json& args,
                              std::string origin) {
  IpcRequest request;
  request.webview_label = std::string(label);
  {
    std::lock_guard lock(backend_->mutex);
    auto win = backend_->find_live(label);
    if (win && !win->fail_url) request.page_url = win->record.url;
  }
  request.command = std::move(command);
  request.origin = std::move(origin);
  // As the GTK back end: the arguments of a page that is not local are never read.
  if (ipc_from_local_page(request)) request.body = args.dump();
  return send_ipc_request(std::move(request));
}

// With no sink the call is returned unanswered and stays so. The responder stores the answer at
// once on the main thread. From any other thread it queues the store for the next pump. The answer
// is dropped if the Backend is gone or the loop refuses work.
IpcCall TestControl::send_ipc_request(IpcRequest request) {
  auto state = std::make_shared<IpcCall::State>();
  PlatformEvents* events = backend_->sink();
  if (!events) return IpcCall(state);
  std::weak_ptr<Backend> weak = backend_;
  IpcResponder respond = [weak, state](int status, std::string content_type, std::string body) {
    auto finish = [state, answer = IpcAnswer{status, std::move(content_type), std::move(body)}] {
      std::lock_guard lock(state->mutex);
      // Only the first response counts; later ones are ignored.
      if (!state->answer) state->answer = answer;
    };
    auto backend = weak.lock();
    if (!backend) return;
    // The request is finished on the main thread, as the GTK back end does.
    if (std::this_thread::get_id() == backend->main_thread) return finish();
    std::lock_guard lock(backend->mutex);
    if (backend->loop_gone) return;
    backend->queue.push_back(std::move(finish));
    backend->posted.notify_all();
  };
  events->ipc(std::move(request), std::move(respond));
  return IpcCall(state);
}

// Returns nothing if no answer arrives within limit.
std::optional<IpcAnswer> TestControl::invoke(std::string_view label, std::string command, const Json& args,
                                             std::string origin, std::chrono::milliseconds limit) {
  IpcCall call = send_ipc(label, std::move(command), args, std::move(origin));
  pump_until([&] { return call.answered(); }, limit);
  return call.answer();
}

LocalResponse TestControl::serve(const std::string& path) {
  PlatformEvents* events = backend_->sink();
  // With no sink, answers 404 text/plain with an empty body.
  if (!events) return LocalResponse{404, "text/plain", {}, {}};
  return events->serve_local(path);
}

std::optional<int> TestControl::exit_code() const {
  std::lock_guard lock(backend_->mutex);
  return backend_->exit_code;
}

bool TestControl::restarted() const {
  std::lock_guard lock(backend_->mutex);
  return backend_->restarted;
}

std::shared_ptr<secret::Store> TestPlatform::credential_store() { return backend_->credentials; }

MemoryCredentials& TestControl::credentials() const { return *backend_->credentials; }

// Only addresses that open_uri accepted are listed.
std::vector<std::string> TestControl::opened_uris() const {
  std::lock_guard lock(backend_->mutex);
  return backend_->opened;
}

void TestControl::fail_next_open() {
  std::lock_guard lock(backend_->mutex);
  backend_->fail_next_open = true;
}

std::vector<DialogInstall> TestControl::dialog_installs() const {
  std::lock_guard lock(backend_->mutex);
  return backend_->dialogs;
}

}  // namespace shell::testing
