// Reading the web-platform-tests URL data (urltestdata.json format), shared by the conformance runner,
// the fuzzer's corpus seeding and the benchmark.
#pragma once

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace wpt_url {

inline std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline int hex4(const std::string& s, size_t at) {
  if (at + 4 > s.size()) return -1;
  int v = 0;
  for (size_t i = at; i < at + 4; ++i) {
    const char c = s[i];
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else {
      return -1;
    }
    v = v * 16 + d;
  }
  return v;
}

// The data holds unpaired surrogates as \uD800-style escapes, which no UTF-8 string can carry. The
// URL standard's input is a string of scalar values in which a lone surrogate has become U+FFFD, so
// each lone surrogate escape is rewritten as \uFFFD before the JSON is read.
inline std::string replace_lone_surrogates(const std::string& text) {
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

// Reads a JSON file of this kind; a discarded value (not an array) when it cannot be read or parsed.
inline nlohmann::json read_json_array(const std::string& path) {
  const auto text = read_file(path);
  if (!text) return nlohmann::json(nlohmann::json::value_t::discarded);
  auto data = nlohmann::json::parse(replace_lone_surrogates(*text), nullptr, false);
  if (!data.is_array()) return nlohmann::json(nlohmann::json::value_t::discarded);
  return data;
}

struct Case {
  std::string input;
  std::optional<std::string> base;
};

// The input and base of every case (the comments between them are skipped).
inline std::vector<Case> cases(const nlohmann::json& data) {
  std::vector<Case> out;
  for (const auto& c : data) {
    if (!c.is_object() || !c.contains("input") || !c.at("input").is_string()) continue;
    Case entry{c.at("input").get<std::string>(), std::nullopt};
    if (c.contains("base") && c.at("base").is_string()) entry.base = c.at("base").get<std::string>();
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace wpt_url
