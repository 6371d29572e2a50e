// Parses arbitrary bytes as an address, with and without a base, and checks that what comes out is
// stable: the serialisation parses again to itself, and every getter stays inside the address.
//
// Input layout: the first byte chooses the split. With its high bit set there is no base and the rest
// is the input; otherwise its value is the length of the base text that follows, then the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/url.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// Reads every component so that a bad offset shows up under the address sanitizer.
void touch_components(const shell::Url& url) {
  const std::string_view href = url.href();
  auto inside = [&](std::string_view part) {
    check(part.empty() ||
          (part.data() >= href.data() && part.data() + part.size() <= href.data() + href.size()));
  };
  inside(url.scheme());
  inside(url.username());
  inside(url.password());
  inside(url.host());
  inside(url.path());
  if (auto q = url.query()) inside(*q);
  if (auto f = url.fragment()) inside(*f);
  check(!url.scheme().empty());
  check(url.has_host() || url.host().empty());
  (void)url.origin();
  (void)url.host_with_port();
  (void)url.search();
  (void)url.hash();
}

void check_stable(const shell::Url& url) {
  touch_components(url);
  auto again = shell::Url::parse(url.href());
  check(again.ok());
  check(again->href() == url.href());
  check(again->origin() == url.origin());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.empty()) {
    check(!shell::Url::parse(bytes).ok());
    return 0;
  }
  const auto selector = static_cast<unsigned char>(bytes[0]);
  std::string_view rest = bytes.substr(1);

  if (selector & 0x80) {
    auto url = shell::Url::parse(rest);
    if (url.ok()) check_stable(*url);
    return 0;
  }
  const size_t base_length = selector < rest.size() ? selector : rest.size();
  const std::string_view base_text = rest.substr(0, base_length);
  const std::string_view input = rest.substr(base_length);

  auto base = shell::Url::parse(base_text);
  if (base.ok()) check_stable(*base);
  auto url = shell::Url::parse(input, base.ok() ? &*base : nullptr);
  if (url.ok()) check_stable(*url);
  auto alone = shell::Url::parse(input);
  if (alone.ok()) check_stable(*alone);
  return 0;
}
