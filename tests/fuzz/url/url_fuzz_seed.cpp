// Writes the inputs (and bases) of the URL conformance data, and the addresses of a text file (one a
// line), as the first corpus of a URL fuzzer, in that fuzzer's input layout:
//   base    the URL fuzzer's: a first byte with the base's length (0x80: no base), base, input;
//   prefix  the fast path fuzzer's: a first byte 0 (no prefix), then the text.
//
//   url_fuzz_seed base|prefix <urltestdata.json> <corpus directory> [<addresses file>]
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "wpt_url_data.h"

namespace {

std::string seed_of(bool prefix_layout, const std::string& input, const std::optional<std::string>& base) {
  std::string seed;
  if (prefix_layout) {
    seed.push_back('\0');
  } else if (base && base->size() < 0x80) {
    seed.push_back(static_cast<char>(base->size()));
    seed += *base;
  } else {
    seed.push_back(static_cast<char>(0x80));
  }
  seed += input;
  return seed;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string layout = argc > 1 ? argv[1] : "";
  if ((argc != 4 && argc != 5) || (layout != "base" && layout != "prefix")) {
    std::fprintf(stderr, "usage: %s base|prefix <urltestdata.json> <corpus directory> [<addresses file>]\n",
                 argv[0]);
    return 2;
  }
  const bool prefix_layout = layout == "prefix";
  const auto data = wpt_url::read_json_array(argv[2]);
  if (!data.is_array()) {
    std::fprintf(stderr, "cannot read %s as a JSON array\n", argv[2]);
    return 2;
  }
  std::vector<std::string> seeds;
  for (const auto& c : wpt_url::cases(data)) {
    seeds.push_back(seed_of(prefix_layout, c.input, c.base));
    if (prefix_layout && c.base) seeds.push_back(seed_of(true, *c.base, std::nullopt));
  }
  if (argc == 5) {
    std::ifstream addresses(argv[4]);
    if (!addresses) {
      std::fprintf(stderr, "cannot read %s\n", argv[4]);
      return 2;
    }
    for (std::string line; std::getline(addresses, line);) {
      if (!line.empty()) seeds.push_back(seed_of(prefix_layout, line, std::nullopt));
    }
  }
  size_t index = 0;
  for (const auto& seed : seeds) {
    const std::string path = std::string(argv[3]) + "/seed-" + std::to_string(index++);
    std::ofstream out(path, std::ios::binary);
    out << seed;
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
