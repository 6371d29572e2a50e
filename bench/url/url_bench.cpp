// Parse and origin serialisation per address, over the inputs of the URL conformance data and on a
// typical address of the web application, each beside the same work done by ada; the ratios (ours over
// ada's time) are printed at the end. The data file is the first argument after Google Benchmark's own
// flags, or the compiled-in path.
#include <ada.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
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
  std::vector<std::optional<ada::url_aggregator>> ada_bases;
  std::vector<ada::url_aggregator> ada_parsed;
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

    std::optional<ada::url_aggregator> ada_base;
    if (entry.base) {
      auto parsed = ada::parse<ada::url_aggregator>(*entry.base);
      if (parsed) ada_base = std::move(*parsed);
    }
    auto ada_url = ada::parse<ada::url_aggregator>(entry.input, ada_base ? &*ada_base : nullptr);
    if (ada_url) c.ada_parsed.push_back(std::move(*ada_url));
    c.ada_bases.push_back(std::move(ada_base));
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

void BM_AdaParse(benchmark::State& state) {
  const Corpus& c = corpus();
  for (auto _ : state) {
    for (size_t i = 0; i < c.cases.size(); ++i) {
      auto url =
          ada::parse<ada::url_aggregator>(c.cases[i].input, c.ada_bases[i] ? &*c.ada_bases[i] : nullptr);
      benchmark::DoNotOptimize(url);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * c.cases.size()));
}
BENCHMARK(BM_AdaParse);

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

void BM_AdaOrigin(benchmark::State& state) {
  const Corpus& c = corpus();
  for (auto _ : state) {
    for (const auto& url : c.ada_parsed) {
      auto origin = url.get_origin();
      benchmark::DoNotOptimize(origin);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * c.ada_parsed.size()));
}
BENCHMARK(BM_AdaOrigin);

// The address the program parses most: a page of the web application.
constexpr std::string_view kTypicalPage =
    "https://workspaces.murel-financas.example.com/api/document?id=42#top";

void BM_ParseTypicalPage(benchmark::State& state) {
  for (auto _ : state) {
    auto url = shell::Url::parse(kTypicalPage);
    benchmark::DoNotOptimize(url);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_ParseTypicalPage);

void BM_AdaParseTypicalPage(benchmark::State& state) {
  for (auto _ : state) {
    auto url = ada::parse<ada::url_aggregator>(kTypicalPage);
    benchmark::DoNotOptimize(url);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_AdaParseTypicalPage);

// Shows every run as usual and keeps its time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs)
      if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
        times_[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void print_ratios() const {
    for (const auto& [ours, peer] :
         {std::pair{"BM_Parse", "BM_AdaParse"}, std::pair{"BM_Origin", "BM_AdaOrigin"},
          std::pair{"BM_ParseTypicalPage", "BM_AdaParseTypicalPage"}}) {
      auto a = times_.find(ours);
      auto b = times_.find(peer);
      if (a != times_.end() && b != times_.end() && b->second > 0)
        std::printf("%s / %s: %.2f\n", ours, peer, a->second / b->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const std::string path = argc > 1 ? argv[1] : MUREL_URL_TESTDATA;
  if (!load(path)) {
    std::fprintf(stderr, "cannot read the URL data %s\n", path.c_str());
    return 2;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratios();
  benchmark::Shutdown();
  return 0;
}
