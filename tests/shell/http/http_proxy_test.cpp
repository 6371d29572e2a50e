// The HTTPS client's use of the system's proxy settings, with a proxy resolver of the test's own in
// place of the system's: one that never answers, and one that answers with a given list.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>

#include "test_support.h"

namespace murel::testing {
namespace {

using namespace std::chrono_literals;
using shell::http::Request;

// What the resolver answers: nothing at all (it never calls back, cancelled or not), or this list.
struct Behaviour {
  bool silent = true;
  std::vector<std::string> proxies;
};
Behaviour& behaviour() {
  static Behaviour instance;
  return instance;
}

}  // namespace
}  // namespace murel::testing

extern "C" {
struct TestResolver {
  GObject parent;
};
struct TestResolverClass {
  GObjectClass parent_class;
};

static gboolean test_resolver_is_supported(GProxyResolver*) { return TRUE; }

static gchar** answer_list() {
  const auto& proxies = murel::testing::behaviour().proxies;
  gchar** list = g_new0(gchar*, proxies.size() + 1);
  for (size_t i = 0; i < proxies.size(); ++i) list[i] = g_strdup(proxies[i].c_str());
  return list;
}

static gchar** test_resolver_lookup(GProxyResolver*, const gchar*, GCancellable*, GError**) {
  return answer_list();
}

static void test_resolver_lookup_async(GProxyResolver* resolver, const gchar*, GCancellable* cancellable,
                                       GAsyncReadyCallback callback, gpointer data) {
  if (murel::testing::behaviour().silent) return;  // no task, so no answer ever
  GTask* task = g_task_new(resolver, cancellable, callback, data);
  g_task_return_pointer(task, answer_list(), reinterpret_cast<GDestroyNotify>(g_strfreev));
  g_object_unref(task);
}

static gchar** test_resolver_lookup_finish(GProxyResolver*, GAsyncResult* result, GError** error) {
  return static_cast<gchar**>(g_task_propagate_pointer(G_TASK(result), error));
}

static void test_resolver_iface_init(GProxyResolverInterface* iface) {
  iface->is_supported = test_resolver_is_supported;
  iface->lookup = test_resolver_lookup;
  iface->lookup_async = test_resolver_lookup_async;
  iface->lookup_finish = test_resolver_lookup_finish;
}

static void test_resolver_init(TestResolver*) {}
static void test_resolver_class_init(TestResolverClass*) {}

G_DEFINE_TYPE_WITH_CODE(TestResolver, test_resolver, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(G_TYPE_PROXY_RESOLVER, test_resolver_iface_init))
}

namespace murel::testing {
namespace {

// Makes the test's resolver GLib's default before anything asks GLib for one.
void use_test_resolver(Behaviour wanted) {
  behaviour() = std::move(wanted);
  static std::once_flag once;
  std::call_once(once, [] {
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "all_proxy", "ALL_PROXY"})
      unsetenv(name);
    g_io_extension_point_register(G_PROXY_RESOLVER_EXTENSION_POINT_NAME);
    g_io_extension_point_implement(G_PROXY_RESOLVER_EXTENSION_POINT_NAME, test_resolver_get_type(),
                                   "murel-test", 1000);
    setenv("GIO_USE_PROXY_RESOLVER", "murel-test", 1);
  });
  ASSERT_EQ(G_OBJECT_TYPE(g_proxy_resolver_get_default()), test_resolver_get_type());
}

TEST(HttpProxy, AResolverThatNeverAnswersEndsTheRequestWithinTheConnectTimeOut) {
  use_test_resolver({});
  TlsServer server(certs_dir(), answer_with(http_answer(200, "{}")));
  auto settings = web_client_settings();
  settings.connect_timeout = 300ms;
  auto client = make_client(settings);
  for (int i = 0; i < 2; ++i) {  // an abandoned lookup does not hold up the next
    auto response = client.send(Request{"GET", server.url("/"), {}, ""});
    EXPECT_FALSE(response);
  }
  EXPECT_EQ(server.connections(), 0);
}

TEST(HttpProxy, TheSystemsProxyIsUsed) {
  TcpListener proxy;  // accepts the connection and never answers the tunnel request
  use_test_resolver({false, {"socks://127.0.0.1:1", "http://127.0.0.1:" + std::to_string(proxy.port())}});
  TlsServer server(certs_dir(), answer_with(http_answer(200, "{}")));
  auto settings = web_client_settings();
  settings.connect_timeout = 300ms;
  EXPECT_FALSE(make_client(settings).send(Request{"GET", server.url("/"), {}, ""}));
  EXPECT_TRUE(proxy.connected());
  EXPECT_EQ(server.connections(), 0);
}

TEST(HttpProxy, ADirectAnswerGoesStraightToTheServer) {
  use_test_resolver({false, {"direct://"}});
  TlsServer server(certs_dir(), answer_with(http_answer(200, "{\"ok\":true}")));
  auto response = make_client().send(Request{"GET", server.url("/"), {}, ""});
  ASSERT_TRUE(response) << response.error();
  EXPECT_EQ(read_all(*response), "{\"ok\":true}");
}

}  // namespace
}  // namespace murel::testing
