// An independent recogniser of the JSON grammar (RFC 8259) for the fuzzer's oracle: it decides, without
// the library under test, whether bytes are exactly one JSON value, how that value begins and whether a
// top-level object's last "ok" member is the literal false. Strings must be well-formed UTF-8 with
// paired surrogate escapes, numbers finite as doubles; arrays and objects may nest at most `max_depth` deep.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace oracle {

struct Verdict {
  bool valid = false;
  char kind = 0;             // '{', '[', '"', 'n' (number), 't', 'f' or 'u' (null)
  bool ok_is_false = false;  // a top-level object whose last member named "ok" is false
};

class Grammar {
 public:
  Grammar(std::string_view text, int max_depth) : s_(text), max_depth_(max_depth) {}

  Verdict run() {
    Verdict verdict;
    skip_space();
    if (at_ >= s_.size()) return verdict;
    verdict.kind = peek_kind();
    top_ok_false_ = false;
    if (!value(0)) return verdict;
    skip_space();
    verdict.valid = at_ == s_.size();
    verdict.ok_is_false = verdict.valid && verdict.kind == '{' && top_ok_false_;
    return verdict;
  }

 private:
  char peek_kind() const {
    const char c = s_[at_];
    if (c == '-' || (c >= '0' && c <= '9')) return 'n';
    if (c == 'n') return 'u';
    return c;
  }
  void skip_space() {
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r'))
      ++at_;
  }
  bool eat(char c) {
    if (at_ < s_.size() && s_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool literal(std::string_view word) {
    if (s_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }
  bool digits() {
    const size_t start = at_;
    while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') ++at_;
    return at_ > start;
  }
  // A number, which must also fit a double: readers refuse one that would be infinite.
  bool number() {
    const size_t start = at_;
    if (!number_token()) return false;
    return std::isfinite(std::strtod(std::string(s_.substr(start, at_ - start)).c_str(), nullptr));
  }
  bool number_token() {
    eat('-');
    if (eat('0')) {
    } else if (at_ < s_.size() && s_[at_] >= '1' && s_[at_] <= '9') {
      digits();
    } else {
      return false;
    }
    if (eat('.') && !digits()) return false;
    if (eat('e') || eat('E')) {
      if (!eat('+')) eat('-');
      if (!digits()) return false;
    }
    return true;
  }
  int hex4() {
    if (at_ + 4 > s_.size()) return -1;
    int v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = s_[at_++];
      v *= 16;
      if (c >= '0' && c <= '9')
        v += c - '0';
      else if (c >= 'a' && c <= 'f')
        v += c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        v += c - 'A' + 10;
      else
        return -1;
    }
    return v;
  }
  // One UTF-8 sequence starting at a byte of 0x80 or more (Unicode's table of well-formed sequences).
  bool utf8() {
    const auto b = [&](size_t i) { return static_cast<uint8_t>(s_[i]); };
    const uint8_t lead = b(at_);
    size_t more;
    uint8_t lo = 0x80, hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
      more = 1;
    else if (lead == 0xE0)
      more = 2, lo = 0xA0;
    else if (lead == 0xED)
      more = 2, hi = 0x9F;
    else if (lead >= 0xE1 && lead <= 0xEF)
      more = 2;
    else if (lead == 0xF0)
      more = 3, lo = 0x90;
    else if (lead == 0xF4)
      more = 3, hi = 0x8F;
    else if (lead >= 0xF1 && lead <= 0xF3)
      more = 3;
    else
      return false;
    if (at_ + more >= s_.size()) return false;
    for (size_t i = 1; i <= more; ++i) {
      const uint8_t c = b(at_ + i);
      if (c < (i == 1 ? lo : 0x80) || c > (i == 1 ? hi : 0xBF)) return false;
    }
    at_ += more + 1;
    return true;
  }
  // A string; its decoded text goes to `out` when asked for.
  bool string(std::string* out) {
    if (!eat('"')) return false;
    while (at_ < s_.size()) {
      const auto c = static_cast<uint8_t>(s_[at_]);
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        ++at_;
        if (at_ >= s_.size()) return false;
        const char e = s_[at_++];
        if (e == 'u') {
          const int unit = hex4();
          if (unit < 0) return false;
          if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
          if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (!literal("\\u")) return false;
            const int low = hex4();
            if (low < 0xDC00 || low > 0xDFFF) return false;
          }
          if (out) out->push_back(unit < 0x80 ? static_cast<char>(unit) : '\x80');
        } else if (std::string_view("\"\\/bfnrt").find(e) != std::string_view::npos) {
          if (out) out->push_back(e == '"' || e == '\\' || e == '/' ? e : '\x01');
        } else {
          return false;
        }
        continue;
      }
      if (c < 0x80) {
        if (out) out->push_back(static_cast<char>(c));
        ++at_;
      } else {
        if (!utf8()) return false;
        if (out) out->push_back('\x80');
      }
    }
    return false;
  }
  bool value(int depth) {
    skip_space();
    if (at_ >= s_.size()) return false;
    const char c = s_[at_];
    if (c == '{' || c == '[') {
      if (depth >= max_depth_) return false;
      return c == '{' ? object(depth + 1) : array(depth + 1);
    }
    if (c == '"') return string(nullptr);
    if (c == 't') return literal("true");
    if (c == 'f') return literal("false");
    if (c == 'n') return literal("null");
    return number();
  }
  bool array(int depth) {
    eat('[');
    skip_space();
    if (eat(']')) return true;
    while (true) {
      if (!value(depth)) return false;
      skip_space();
      if (eat(']')) return true;
      if (!eat(',')) return false;
    }
  }
  bool object(int depth) {
    eat('{');
    skip_space();
    if (eat('}')) return true;
    while (true) {
      skip_space();
      std::string key;
      if (!string(&key)) return false;
      skip_space();
      if (!eat(':')) return false;
      skip_space();
      const bool top_ok = depth == 1 && key == "ok";
      const bool is_false = s_.substr(at_, 5) == "false";
      if (!value(depth)) return false;
      if (top_ok) top_ok_false_ = is_false;
      skip_space();
      if (eat('}')) return true;
      if (!eat(',')) return false;
    }
  }

  std::string_view s_;
  size_t at_ = 0;
  int max_depth_;
  bool top_ok_false_ = false;
};

inline Verdict judge_json(std::string_view text, int max_depth) { return Grammar(text, max_depth).run(); }

}  // namespace oracle
