#include "proxy.h"

#include <gio/gio.h>

#include <array>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "http_texts.h"
#include "shell/glib/error.h"
#include "shell/glib/handle.h"

namespace shell::http {
namespace {

bool proxy_variable_set() {
  // no_proxy names exceptions, not a proxy; libcurl honours it in either case.
  constexpr std::array<const char*, 5> names = {"https_proxy", "HTTPS_PROXY", "http_proxy", "all_proxy",
                                                "ALL_PROXY"};
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

// Proxy kinds libcurl can speak; GLib may also name others (e.g. a bare "socks://").
bool usable_proxy(std::string_view uri) {
  constexpr std::array<std::string_view, 6> prefixes = {"http://",    "https://",  "socks4://",
                                                        "socks4a://", "socks5://", "socks5h://"};
  for (auto prefix : prefixes)
    if (uri.substr(0, prefix.size()) == prefix) return true;
  return false;
}

using CancellablePtr = glib::GObjectPtr<GCancellable>;

// The resolver's answer: its proxy list, or nothing when the lookup failed.
using Answer = std::optional<std::vector<std::string>>;

// One lookup handed to the lookup thread; GLib owns it until its destroy notify runs.
struct Job {
  std::string url;
  CancellablePtr cancellable;
  OneshotSender<Answer> answer;
};

void on_looked_up(GObject* resolver, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Job> job(static_cast<Job*>(data));
  glib::GErrorPtr error;
  glib::GStrvPtr proxies(
      g_proxy_resolver_lookup_finish(G_PROXY_RESOLVER(resolver), result, glib::GErrorOut(error)));
  // Whatever the failure (a cancelled lookup included, whose caller has stopped waiting), the answer is
  // the same: no proxy list.
  if (error || !proxies) {
    job->answer.send(std::nullopt);
    return;
  }
  try {
    std::vector<std::string> list;
    for (gchar** entry = proxies.get(); *entry != nullptr; ++entry) list.emplace_back(*entry);
    job->answer.send(std::move(list));
  } catch (...) {
    job->answer.send(std::nullopt);  // no exception leaves a GLib callback
  }
}

// What is posted to the lookup thread. Its destroy notify frees it after the start ran or when it never
// runs; the start takes the job out of it first.
struct Posted {
  std::unique_ptr<Job> job;
};

gboolean start_lookup(gpointer data) {
  std::unique_ptr<Job> job = std::move(static_cast<Posted*>(data)->job);
  GProxyResolver* resolver = g_proxy_resolver_get_default();  // not owned
  if (resolver == nullptr) {
    job->answer.send(std::nullopt);
    return G_SOURCE_REMOVE;
  }
  // The job now belongs to the callback; if the resolver never calls back it is abandoned with it.
  Job* started = job.release();
  g_proxy_resolver_lookup_async(resolver, started->url.c_str(), started->cancellable.get(), on_looked_up,
                                started);
  return G_SOURCE_REMOVE;
}

gboolean quit_loop(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_REMOVE;
}

}  // namespace

struct ProxyChooser::Loop {
  glib::GMainContextPtr context{g_main_context_new()};
  glib::GMainLoopPtr main_loop{g_main_loop_new(context.get(), FALSE)};
  std::thread thread{[this] {
    g_main_context_push_thread_default(context.get());
    g_main_loop_run(main_loop.get());
    g_main_context_pop_thread_default(context.get());
  }};

  ~Loop() {
    // Quitting from inside the loop: a quit before the loop has started running would be lost.
    g_main_context_invoke(context.get(), quit_loop, main_loop.get());
    thread.join();
  }
};

ProxyChooser::ProxyChooser() = default;
ProxyChooser::~ProxyChooser() = default;

const ProxyChooser::Loop& ProxyChooser::loop() const {
  // Started on the first lookup: a program that never asks the system pays nothing for it.
  std::call_once(started_, [this] { loop_ = std::make_unique<Loop>(); });
  return *loop_;
}

Result<std::optional<std::string>> ProxyChooser::choose(const std::string& url,
                                                        MonotonicClock::time_point deadline) const {
  if (proxy_variable_set()) return std::optional<std::string>();
  auto channel = oneshot_channel<Answer>();
  auto posted = std::make_unique<Posted>();
  posted->job = std::make_unique<Job>();
  Job& job = *posted->job;
  job.url = url;
  job.cancellable = glib::adopt(g_cancellable_new());
  job.answer = std::move(channel.sender);
  CancellablePtr cancellable = job.cancellable;
  GMainContext* context = nullptr;
  try {
    context = loop().context.get();
  } catch (const std::system_error&) {
    return fail(kProxyLookupNotStarted);
  }
  g_main_context_invoke_full(context, G_PRIORITY_DEFAULT, start_lookup, posted.release(),
                             [](gpointer data) { std::unique_ptr<Posted> done(static_cast<Posted*>(data)); });
  Answer answer;
  if (channel.receiver.recv_until(deadline, answer) == RecvStatus::timed_out) {
    g_cancellable_cancel(cancellable.get());
    return fail(kProxyLookupLate);
  }
  // A failed lookup (a broken configuration script, say) goes direct, as browsers do.
  if (!answer) return std::optional<std::string>(std::string());
  for (const std::string& uri : *answer) {
    if (uri == "direct://") break;
    if (usable_proxy(uri)) return std::optional<std::string>(uri);
  }
  return std::optional<std::string>(std::string());
}

}  // namespace shell::http
