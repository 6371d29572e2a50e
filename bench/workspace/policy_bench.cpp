// One navigation decision of the workspace window's policy, over a table of addresses of every kind
// the page can produce, on the shell's in-memory back end: once with the address already parsed (the
// hook alone) and once from its text (what the shell does for each navigation: parse, then decide).
// The refusals bring the control window forward and send a notice; what the back end records of them
// is cleared outside the timing, by starting a fresh application every few rounds.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "core_app.h"
#include "navigation_policy.h"
#include "shell/url.h"

namespace {

using murel::test::kOrigin;

std::vector<std::string> addresses() {
  const std::string o = kOrigin;
  return {
      "shell://localhost/blank.html",
      o + "/app",
      o + "/app?aba=impostos#resumo",
      o + "/desktop/devices",
      o + ":443/app",
      o + "/api/document?id=7",
      o + "/api/tax-archive-document",
      o + "/api/documents",
      o + "/app/",
      o + "/App",
      o + "/relatorios",
      o + "/conta",
      "https://user:pw@workspaces.murel-financas.example.com/app",
      "shell://localhost/index.html",
      "murel-desktop://updates",
      "murel-desktop://close/q2VHn0cEwR-6Qzbn0bZ3sAi1TmPOdXgnBvlQ2zJqkYc/allow",
      "murel-desktop:close",
      "https://www.example.com/ajuda?origem=murel#topo",
      "https://192.0.2.7/",
      "https://example.org:8443/",
      "http://example.org/",
      "mailto:ajuda@example.org",
      "about:blank",
      "data:text/html,<p>oi</p>",
      "javascript:alert(1)",
  };
}

constexpr int kRoundsPerApp = 64;

// Runs `decide(i)` for every address index per round; a fresh application every kRoundsPerApp rounds.
template <class Decide>
void rounds(benchmark::State& state, size_t count, Decide&& decide) {
  std::optional<murel::test::CoreApp> core;
  int round = 0;
  for (auto _ : state) {
    if (round++ % kRoundsPerApp == 0) {
      state.PauseTiming();
      core.reset();
      core.emplace(murel::test::start_core_app());
      state.ResumeTiming();
    }
    const shell::AppHandle& app = core->handle();
    for (size_t i = 0; i < count; ++i) benchmark::DoNotOptimize(decide(app, i));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}

void BM_decide_parsed(benchmark::State& state) {
  std::vector<shell::Url> urls;
  for (const std::string& text : addresses()) urls.push_back(*shell::Url::parse(text));
  rounds(state, urls.size(),
         [&](const shell::AppHandle& app, size_t i) { return murel::handle_navigation(app, urls[i]); });
}
BENCHMARK(BM_decide_parsed);

void BM_parse_and_decide(benchmark::State& state) {
  const std::vector<std::string> texts = addresses();
  rounds(state, texts.size(), [&](const shell::AppHandle& app, size_t i) {
    auto url = shell::Url::parse(texts[i]);
    return url && murel::handle_navigation(app, *url);
  });
}
BENCHMARK(BM_parse_and_decide);

}  // namespace

BENCHMARK_MAIN();
