// Request round trips to a loopback TLS server: a new connection each time (TLS sessions resumed through
// the client's share), the answer read to its end.
#include <benchmark/benchmark.h>

#include "core/state.h"
#include "session/http_settings.h"
#include "session/web_client.h"
#include "shell/http.h"
#include "tls_server.h"

namespace {

using murel::testing::Exchange;
using murel::testing::TlsServer;

TlsServer& server() {
  static TlsServer instance(MUREL_TEST_CERTS_DIR, [](Exchange& exchange) {
    exchange.send(murel::testing::http_answer(200, R"({"authenticated":true,"ok":true})"));
  });
  return instance;
}

shell::http::Client client() {
  auto made = shell::http::Client::create(murel::web_client_settings());
  if (!made) std::abort();
  return std::move(made).value();
}

void BM_GetRoundTrip(benchmark::State& state) {
  auto http = client();
  const std::string url = server().url("/api/session");
  for (auto _ : state) {
    auto response = http.send(shell::http::Request{"GET", url, {{"Cookie", "murel_session=x"}}, ""});
    if (!response) {
      state.SkipWithError("request failed");
      return;
    }
    for (;;) {
      auto chunk = response->next_chunk();
      if (!chunk || !chunk->has_value()) break;
      benchmark::DoNotOptimize(**chunk);
    }
  }
}
BENCHMARK(BM_GetRoundTrip)->UseRealTime();

void BM_PostApiRoundTrip(benchmark::State& state) {
  murel::State app_state(client());
  const std::string origin = server().origin();
  for (auto _ : state) {
    auto result = murel::post_api(
        app_state, origin, "/api/desktop/exchange",
        shell::Json{{"request_id", std::string(32, 'a')}, {"verifier", std::string(43, 'b')}});
    if (!result) {
      state.SkipWithError("request failed");
      return;
    }
    benchmark::DoNotOptimize(*result);
  }
}
BENCHMARK(BM_PostApiRoundTrip)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
