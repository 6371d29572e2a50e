// Parse and origin serialisation per address, over the inputs of the URL conformance data and on a
// typical address of the web application, each beside the same work done by ada. The two are timed by
// the thread's CPU clock in turns within each round (which one goes first alternates), so that a busy
// machine slows both alike; a round keeps each side's shortest of five turns, which drops the turns
// another process broke into. Per workload it prints the time per item of each side and the spread of
// the ratio (ours over ada's) over the rounds.
//
//   url_bench [--rounds N] [--only <workload>] [<urltestdata.json>]
//   url_bench --calls <workload> ours|ada <times> [<urltestdata.json>]
//
// --calls runs one side of one workload `times` times inside url_bench::measured and nothing else
// timed, for counting its instructions under callgrind (url_instructions.py does that).
#include <ada.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/url.h"
#include "wpt_url_data.h"

namespace url_bench {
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

// Keeps the compiler from dropping a result it can see is unused.
template <class T>
void keep(T& value) {
  asm volatile("" : : "r"(&value) : "memory");
}

void parse_conformance(size_t times) {
  const Corpus& c = corpus();
  for (size_t t = 0; t < times; ++t) {
    for (size_t i = 0; i < c.cases.size(); ++i) {
      auto url = shell::Url::parse(c.cases[i].input, c.bases[i] ? &*c.bases[i] : nullptr);
      keep(url);
    }
  }
}

void ada_parse_conformance(size_t times) {
  const Corpus& c = corpus();
  for (size_t t = 0; t < times; ++t) {
    for (size_t i = 0; i < c.cases.size(); ++i) {
      auto url =
          ada::parse<ada::url_aggregator>(c.cases[i].input, c.ada_bases[i] ? &*c.ada_bases[i] : nullptr);
      keep(url);
    }
  }
}

// The address the program parses most: a page of the web application.
constexpr std::string_view kTypicalPage =
    "https://workspaces.murel-financas.example.com/api/document?id=42#top";

void parse_typical(size_t times) {
  for (size_t t = 0; t < times; ++t) {
    auto url = shell::Url::parse(kTypicalPage);
    keep(url);
  }
}

void ada_parse_typical(size_t times) {
  for (size_t t = 0; t < times; ++t) {
    auto url = ada::parse<ada::url_aggregator>(kTypicalPage);
    keep(url);
  }
}

void origin(size_t times) {
  for (size_t t = 0; t < times; ++t) {
    for (const auto& url : corpus().parsed) {
      auto text = url.origin();
      keep(text);
    }
  }
}

void ada_origin(size_t times) {
  for (size_t t = 0; t < times; ++t) {
    for (const auto& url : corpus().ada_parsed) {
      auto text = url.get_origin();
      keep(text);
    }
  }
}

using Run = void (*)(size_t times);

struct Workload {
  std::string_view name;
  size_t items;  // items per run
  Run ours;
  Run ada;
};

std::vector<Workload> workloads() {
  return {
      {"typical", 1, parse_typical, ada_parse_typical},
      {"conformance", corpus().cases.size(), parse_conformance, ada_parse_conformance},
      {"origin", corpus().parsed.size(), origin, ada_origin},
  };
}

double thread_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double timed(Run run, size_t times) {
  const double start = thread_seconds();
  run(times);
  return thread_seconds() - start;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

constexpr int kTurnsPerRound = 5;

void compare(const Workload& w, int rounds) {
  // Enough runs per turn for about 2 ms of our side, after one run to warm the caches.
  w.ours(1);
  w.ada(1);
  size_t times = 1;
  while (timed(w.ours, times) < 0.002 && times < (size_t{1} << 30)) times *= 2;

  std::vector<double> ratios, ours_ns, ada_ns;
  for (int r = 0; r < rounds; ++r) {
    double ours = 1e9, ada = 1e9;
    for (int turn = 0; turn < kTurnsPerRound; ++turn) {
      if ((r + turn) % 2 == 0) {
        ours = std::min(ours, timed(w.ours, times));
        ada = std::min(ada, timed(w.ada, times));
      } else {
        ada = std::min(ada, timed(w.ada, times));
        ours = std::min(ours, timed(w.ours, times));
      }
    }
    const double items = static_cast<double>(times * w.items);
    ours_ns.push_back(ours / items * 1e9);
    ada_ns.push_back(ada / items * 1e9);
    ratios.push_back(ours / ada);
  }
  std::printf("%-12s %10.1f %10.1f     %.2f / %.2f / %.2f\n", std::string(w.name).c_str(), median(ours_ns),
              median(ada_ns), *std::min_element(ratios.begin(), ratios.end()), median(ratios),
              *std::max_element(ratios.begin(), ratios.end()));
  std::fflush(stdout);
}

}  // namespace

// The one function callgrind collects in --calls mode; kept out of line so that its name stays.
[[gnu::noinline]] void measured(Run run, size_t times) { run(times); }

}  // namespace url_bench

int main(int argc, char** argv) {
  using namespace url_bench;
  int rounds = 31;
  std::string only, calls_workload, calls_side;
  size_t calls_times = 0;
  std::string path = MUREL_URL_TESTDATA;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else if (arg == "--calls" && i + 3 < argc) {
      calls_workload = argv[++i];
      calls_side = argv[++i];
      calls_times = std::strtoull(argv[++i], nullptr, 10);
    } else if (!arg.starts_with("--")) {
      path = argv[i];
    } else {
      std::fprintf(stderr, "unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  if (!load(path)) {
    std::fprintf(stderr, "cannot read the URL data %s\n", path.c_str());
    return 2;
  }

  if (!calls_workload.empty()) {
    for (const auto& w : workloads()) {
      if (w.name != calls_workload) continue;
      measured(calls_side == "ada" ? w.ada : w.ours, calls_times);
      std::printf("%zu items\n", calls_times * w.items);
      return 0;
    }
    std::fprintf(stderr, "no workload %s\n", calls_workload.c_str());
    return 2;
  }

  std::printf("%-12s %10s %10s     ours / ada over %d rounds: min / median / max\n", "ns per item", "ours",
              "ada", rounds);
  for (const auto& w : workloads()) {
    if (only.empty() || w.name == only) compare(w, rounds);
  }
  return 0;
}
