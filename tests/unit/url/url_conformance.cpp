// Runs the URL parsing cases of a web-platform-tests data file (urltestdata.json format) against
// shell::Url and prints every failing case, then "N passed, N failed".
//
//   url_conformance <data.json> [<known-failures.json>]
//
// With a known-failures file (a JSON array of {"input", "base", "reason"}), the exit status is 0 only
// when the failing cases are exactly the listed ones; a listed case that passes is reported too.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "shell/url.h"

namespace {

using nlohmann::json;

bool read_file(const char* path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  out = text.str();
  return true;
}

int hex4(const std::string& s, size_t at) {
  if (at + 4 > s.size()) return -1;
  int v = 0;
  for (size_t i = at; i < at + 4; ++i) {
    const char c = s[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return -1;
    v = v * 16 + d;
  }
  return v;
}

// The data holds unpaired surrogates as \uD800-style escapes, which no UTF-8 string can carry. The
// URL standard's input is a string of scalar values in which a lone surrogate has become U+FFFD, so
// each lone surrogate escape is rewritten as \uFFFD before the JSON is read.
std::string replace_lone_surrogates(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out.push_back(text[i]);
      continue;
    }
    if (text[i + 1] != 'u') {  // another escape: copy both characters
      out.append(text, i, 2);
      ++i;
      continue;
    }
    const int unit = hex4(text, i + 2);
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    if (high && i + 7 < text.size() && text[i + 6] == '\\' && text[i + 7] == 'u') {
      const int second = hex4(text, i + 8);
      if (second >= 0xDC00 && second <= 0xDFFF) {  // a proper pair
        out.append(text, i, 12);
        i += 11;
        continue;
      }
    }
    if (high || low) {
      out.append("\\uFFFD");
    } else {
      out.append(text, i, 6);
    }
    i += 5;
  }
  return out;
}

std::string base_key(const json& base) { return base.is_string() ? base.get<std::string>() : std::string("\x01null"); }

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
    if (expected != actual) diff += std::string("\n    ") + field + ": got " + json(actual).dump() + ", expected " + json(expected).dump();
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
  std::string text;
  if (!read_file(argv[1], text)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  const json data = json::parse(replace_lone_surrogates(text), nullptr, false);
  if (!data.is_array()) {
    std::fprintf(stderr, "%s is not a JSON array\n", argv[1]);
    return 2;
  }

  std::set<std::pair<std::string, std::string>> known;
  if (argc == 3) {
    std::string known_text;
    if (!read_file(argv[2], known_text)) {
      std::fprintf(stderr, "cannot read %s\n", argv[2]);
      return 2;
    }
    const json list = json::parse(replace_lone_surrogates(known_text), nullptr, false);
    if (!list.is_array()) {
      std::fprintf(stderr, "%s is not a JSON array\n", argv[2]);
      return 2;
    }
    for (const auto& entry : list) known.emplace(entry.at("input").get<std::string>(), base_key(entry.at("base")));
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
