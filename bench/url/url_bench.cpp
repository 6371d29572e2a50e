// Parse and origin serialisation per address, over the inputs of the URL conformance data.
// The data file is the first argument after Google Benchmark's own flags, or the compiled-in path.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "shell/url.h"
#include "wpt_url_data.h"

namespace {

struct Corpus {
  std::vector<wpt_url::Case> cases;
  std::vector<std::optional<shell::Url>> bases;  // parsed base of each case, when it has one that parses
  std::vector<shell::Url> parsed;                // every input that parses
};

Corpus& corpus() {
  static Corpus c;
  return c;
}

bool load(const std::string& path) {
  const auto data = wpt_url::read_json_array(path);
  if (!data.is_array()) return false;
  Corpus& c = corpus();
  c.cases = wpt_url::cases(data);
  for (const auto& entry : c.cases) {
    std::optional<shell::Url> base;
    if (entry.base) {
      auto parsed = shell::Url::parse(*entry.base);
      if (parsed.ok()) base = std::move(parsed.value());
    }
    auto url = shell::Url::parse(entry.input, base ? &*base : nullptr);
    if (url.ok()) c.parsed.push_back(url.value());
    c.bases.push_back(std::move(base));
  }
  return !c.cases.empty();
}

void BM_Parse(benchmark::State& state) {
  const Corpus& c = corpus();
  for (auto _ : state) {
    for (size_t i = 0; i < c.cases.size(); ++i) {
      auto url = shell::Url::parse(c.cases[i].input, c.bases[i] ? &*c.bases[i] : nullptr);
      benchmark::DoNotOptimize(url);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * c.cases.size()));
}
BENCHMARK(BM_Parse);

void BM_Origin(benchmark::State& state) {
  const Corpus& c = corpus();
  for (auto _ : state) {
    for (const auto& url : c.parsed) {
      auto origin = url.origin();
      benchmark::DoNotOptimize(origin);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * c.parsed.size()));
}
BENCHMARK(BM_Origin);

// The address the program parses most: a page of the web application.
void BM_ParseTypicalPage(benchmark::State& state) {
  for (auto _ : state) {
    auto url = shell::Url::parse("https://workspaces.murel-financas.example.com/api/document?id=42#top");
    benchmark::DoNotOptimize(url);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_ParseTypicalPage);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const std::string path = argc > 1 ? argv[1] : MUREL_URL_TESTDATA;
  if (!load(path)) {
    std::fprintf(stderr, "cannot read the URL data %s\n", path.c_str());
    return 2;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
