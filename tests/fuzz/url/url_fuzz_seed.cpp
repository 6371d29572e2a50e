// Writes the inputs (and bases) of the URL conformance data as the URL fuzzer's first corpus, in the
// fuzzer's input layout.
//
//   url_fuzz_seed <urltestdata.json> <corpus directory>
#include <cstdio>
#include <fstream>
#include <string>

#include "wpt_url_data.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <urltestdata.json> <corpus directory>\n", argv[0]);
    return 2;
  }
  const auto data = wpt_url::read_json_array(argv[1]);
  if (!data.is_array()) {
    std::fprintf(stderr, "cannot read %s as a JSON array\n", argv[1]);
    return 2;
  }
  size_t index = 0;
  for (const auto& c : wpt_url::cases(data)) {
    std::string seed;
    if (c.base && c.base->size() < 0x80) {
      seed.push_back(static_cast<char>(c.base->size()));
      seed += *c.base;
    } else {
      seed.push_back(static_cast<char>(0x80));
    }
    seed += c.input;
    const std::string path = std::string(argv[2]) + "/seed-" + std::to_string(index++);
    std::ofstream out(path, std::ios::binary);
    out << seed;
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
