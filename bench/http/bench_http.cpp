// Request round trips to a loopback TLS server: the client's own way, a new connection each time (TLS
// sessions resumed through the client's share), against a bare libcurl handle that keeps its connection
// open between requests, the floor of what reuse could save. The answer is read to its end.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <memory>
#include <string>

#include "model/state.h"
#include "session/http_settings.h"
#include "shell/http.h"
#include "tls_server.h"
#include "web_client.h"

namespace {

using murel::testing::Exchange;
using murel::testing::TlsServer;

// Built on first call and shared by all three benchmarks, the function-local static server answers
// every exchange with the same 200 JSON body over kept-alive connections, so any difference
// between the benchmarks comes from the client side.
TlsServer& server() {
  static TlsServer instance(
      MUREL_TEST_CERTS_DIR,
      [](Exchange& exchange) {
        exchange.send(murel::testing::keep_alive_answer(200, R"({"authenticated":true,"ok":true})"));
      },
      murel::testing::ServerCert::trusted, murel::testing::Connections::keep_alive);
  return instance;
}

// A benchmark without a client has nothing to time, so a failed creation aborts the whole run
// instead of skipping.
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
    // The outer result failing means a read error and an empty inner value means the end of the
    // answer; either one stops reading, so the body is always drained before the next request.
    for (;;) {
      auto chunk = response->next_chunk();
      if (!chunk || !chunk->has_value()) break;
      benchmark::DoNotOptimize(**chunk);
    }
  }
}
// Real time, because most of each round trip is spent waiting on the server, not on this thread's
// CPU.
BENCHMARK(BM_GetRoundTrip)->UseRealTime();

// Returning every byte as taken keeps libcurl going; a smaller count would end the transfer with a
// write error.
size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

void BM_ReusedConnectionRoundTrip(benchmark::State& state) {
  // One easy handle for all iterations, so libcurl's connection cache keeps the first connection
  // and later requests skip the TCP and TLS handshakes.
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), curl_easy_cleanup);
  const std::string url = server().url("/api/session");
  const std::string ca = std::string(MUREL_TEST_CERTS_DIR) + "/ca.pem";
  curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy.get(), CURLOPT_CAINFO, ca.c_str());
  curl_easy_setopt(easy.get(), CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, discard);
  // Keeps libcurl from using signals, which it would otherwise do for timeouts.
  curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);
  for (auto _ : state) {
    if (curl_easy_perform(easy.get()) != CURLE_OK) {
      state.SkipWithError("request failed");
      return;
    }
  }
}
BENCHMARK(BM_ReusedConnectionRoundTrip)->UseRealTime();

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
