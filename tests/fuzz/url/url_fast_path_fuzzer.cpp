// The one-pass path for http(s) addresses in normal form against the state machine: whenever the fast
// path takes an input, the state machine (called directly, alone and against bases of other kinds) must
// give the very same URL, component by component and offset by offset; any difference aborts.
//
// Input layout: the low two bits of the first byte choose a prefix put before the rest (none,
// "http://", "https://" or "https://a.example"), so that most inputs reach the parts after the scheme.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shell/url.h"
#include "two_parsers.h"

namespace {

using shell::Url;
using url_test::fast_path;
using url_test::state_machine;

void check(bool condition, const std::string& input, const std::string& what) {
  if (condition) return;
  std::fprintf(stderr, "fast path and state machine differ on \"%s\":\n%s\n", input.c_str(), what.c_str());
  std::abort();
}

const Url& base(int which) {
  static const Url bases[] = {
      *state_machine("https://base.example/dir/file?q#f", nullptr),
      *state_machine("http://other.example:8080/", nullptr),
      *state_machine("file:///C:/dir/file", nullptr),
      *state_machine("data:text/plain,opaque", nullptr),
  };
  return bases[which];
}

void check_same(const std::string& input, const Url& fast, const Url* with_base) {
  const auto full = state_machine(input, with_base);
  check(full.has_value(), input, "the state machine refuses what the fast path took");
  const std::string difference = url_test::url_difference(fast, *full);
  check(difference.empty(), input, difference);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static constexpr std::string_view kPrefixes[] = {"", "http://", "https://", "https://a.example"};
  std::string input(kPrefixes[data[0] & 3]);
  input.append(reinterpret_cast<const char*>(data + 1), size - 1);

  const auto fast = fast_path(input);
  if (!fast) return 0;
  check(fast->href() == input, input, "the fast path changed the address: " + fast->href());
  check_same(input, *fast, nullptr);
  for (int which = 0; which < 4; ++which) check_same(input, *fast, &base(which));
  const auto parsed = Url::parse(input);
  check(parsed.ok() && url_test::url_difference(*parsed, *fast).empty(), input, "Url::parse differs");
  return 0;
}
