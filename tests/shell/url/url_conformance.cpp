// Runs the URL parsing cases of a web-platform-tests data file (urltestdata.json format) against
// shell::Url and prints every failing case, then "N passed, N failed".
//
//   url_conformance <data.json> [<known-failures.json>]
//
// With a known-failures file (a JSON array of {"input", "base", "reason"}), the exit status is 0 only
// when the failing cases are exactly the listed ones; a listed case that passes is reported too.
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>

#include "shell/url.h"
#include "wpt_url_data.h"

namespace {

using nlohmann::json;

std::string base_key(const json& base) {
  return base.is_string() ? base.get<std::string>() : std::string("\x01null");
}

// Compares one case; returns an empty text when it passes, else what differs.
std::string check_case(const json& c) {
  const std::string input = c.at("input").get<std::string>();
  const bool expect_failure = c.value("failure", false);
  std::optional<shell::Url> base;
  if (c.contains("base") && c.at("base").is_string()) {
    auto parsed = shell::Url::parse(c.at("base").get<std::string>());
    if (!parsed.ok()) return expect_failure ? std::string() : "the base does not parse";
    base = std::move(parsed.value());
  }
  auto url = shell::Url::parse(input, base ? &*base : nullptr);
  if (expect_failure) return url.ok() ? "parsed as " + url->href() + ", expected failure" : std::string();
  if (!url.ok()) return "failed to parse, expected " + c.value("href", std::string());

  std::string diff;
  auto compare = [&](const char* field, const std::string& actual) {
    if (!c.contains(field)) return;
    const std::string expected = c.at(field).get<std::string>();
    if (expected != actual)
      diff += std::string("\n    ") + field + ": got " + json(actual).dump() + ", expected " +
              json(expected).dump();
  };
  compare("href", url->href());
  compare("origin", url->origin());
  compare("protocol", url->protocol());
  compare("username", std::string(url->username()));
  compare("password", std::string(url->password()));
  compare("host", url->host_with_port());
  compare("hostname", url->hostname());
  compare("port", url->port_text());
  compare("pathname", url->pathname());
  compare("search", url->search());
  compare("hash", url->hash());
  return diff;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s <urltestdata.json> [<known-failures.json>]\n", argv[0]);
    return 2;
  }
  const json data = wpt_url::read_json_array(argv[1]);
  if (!data.is_array()) {
    std::fprintf(stderr, "cannot read %s as a JSON array\n", argv[1]);
    return 2;
  }

  std::set<std::pair<std::string, std::string>> known;
  if (argc == 3) {
    const json list = wpt_url::read_json_array(argv[2]);
    if (!list.is_array()) {
      std::fprintf(stderr, "cannot read %s as a JSON array\n", argv[2]);
      return 2;
    }
    for (const auto& entry : list)
      known.emplace(entry.at("input").get<std::string>(), base_key(entry.at("base")));
  }

  size_t passed = 0, failed = 0;
  bool as_expected = true;
  for (const auto& c : data) {
    if (!c.is_object()) continue;
    const std::string diff = check_case(c);
    const auto key = std::make_pair(c.at("input").get<std::string>(), base_key(c.value("base", json())));
    const bool is_known = known.erase(key) > 0;
    const std::string where = "input " + json(key.first).dump() + " base " + c.value("base", json()).dump();
    if (diff.empty()) {
      ++passed;
      if (is_known) {
        std::cout << "LISTED BUT PASSES: " << where << "\n";
        as_expected = false;
      }
    } else {
      ++failed;
      std::cout << (is_known ? "FAIL (listed): " : "FAIL: ") << where << ": " << diff << "\n";
      if (!is_known) as_expected = false;
    }
  }
  for (const auto& [input, base] : known) {
    std::cout << "LISTED BUT NOT IN THE DATA: input " << json(input).dump() << "\n";
    as_expected = false;
  }
  std::cout << passed << " passed, " << failed << " failed\n";
  if (argc == 3) return as_expected ? 0 : 1;
  return failed == 0 ? 0 : 1;
}
