// Semantic Versioning 2.0.0: MAJOR.MINOR.PATCH[-PRE.RELEASE][+BUILD.META].
#include "shell/semver.h"

#include <limits>

namespace shell {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ident_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// A numeric part: digits only, no leading zero unless it is "0", fits in 64 bits.
bool parse_number(std::string_view text, uint64_t& out) {
  // An empty part and a leading zero are refused: "01" fails, while "0" is accepted.
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
  uint64_t value = 0;
  for (char c : text) {
    if (!is_digit(c)) return false;
    uint64_t digit = static_cast<uint64_t>(c - '0');
    // This refuses any value that would overflow. For example, with value 1844674407370955161 and
    // digit 6, the bound is (18446744073709551615 - 6) / 10 = 1844674407370955160, so the value is
    // refused; digit 5 passes and gives exactly the 64-bit maximum.
    if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) return false;
    value = value * 10 + digit;
  }
  out = value;
  return true;
}

// Dot-separated non-empty identifiers; in a pre-release, numeric identifiers have no leading zero.
bool valid_identifiers(std::string_view text, bool pre_release) {
  // An empty list is refused, so "1.0.0-" and "1.0.0+" fail.
  if (text.empty()) return false;
  size_t start = 0;
  while (true) {
    size_t dot = text.find('.', start);
    std::string_view ident =
        text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // Catches "a..b" as well as a leading or trailing dot.
    if (ident.empty()) return false;
    bool numeric = true;
    for (char c : ident) {
      if (!is_ident_char(c)) return false;
      numeric = numeric && is_digit(c);
    }
    // Leading zeros are forbidden only in numeric pre-release identifiers; build metadata such as
    // "001" passes.
    if (pre_release && numeric && ident.size() > 1 && ident[0] == '0') return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

}  // namespace

Result<SemVer> SemVer::parse(std::string_view text) {
  const auto invalid = [&] { return fail("Versão inválida: " + std::string(text)); };
  SemVer version;
  std::string_view rest = text;
  // The build is split off first, at the first '+', so a hyphen inside it stays there: "1.0.0+x-y"
  // has build "x-y" and no pre-release. The first '-' left then starts the pre-release, so
  // "1.0.0-rc-1" has pre-release "rc-1".
  if (size_t plus = rest.find('+'); plus != std::string_view::npos) {
    version.build = std::string(rest.substr(plus + 1));
    if (!valid_identifiers(version.build, false)) return invalid();
    rest = rest.substr(0, plus);
  }
  if (size_t dash = rest.find('-'); dash != std::string_view::npos) {
    version.pre_release = std::string(rest.substr(dash + 1));
    if (!valid_identifiers(version.pre_release, true)) return invalid();
    rest = rest.substr(0, dash);
  }
  size_t dot1 = rest.find('.');
  if (dot1 == std::string_view::npos) return invalid();
  size_t dot2 = rest.find('.', dot1 + 1);
  if (dot2 == std::string_view::npos) return invalid();
  if (!parse_number(rest.substr(0, dot1), version.major) ||
      !parse_number(rest.substr(dot1 + 1, dot2 - dot1 - 1), version.minor) ||
      !parse_number(rest.substr(dot2 + 1), version.patch)) {
    return invalid();
  }
  return version;
}

namespace {

bool all_digits(std::string_view text) {
  for (char c : text)
    if (!is_digit(c)) return false;
  return true;
}

// Pre-release identifiers compared one by one: numeric ones by value and below alphanumeric ones,
// the others in ASCII order; a shorter list that is a prefix of the longer one comes first.
int compare_pre_release(std::string_view a, std::string_view b) {
  // A version without a pre-release ranks above one with it: 1.0.0 > 1.0.0-alpha.
  if (a.empty() || b.empty()) return a.empty() == b.empty() ? 0 : (a.empty() ? 1 : -1);
  while (true) {
    size_t da = a.find('.'), db = b.find('.');
    std::string_view ia = a.substr(0, da), ib = b.substr(0, db);
    bool na = all_digits(ia), nb = all_digits(ib);
    int order = 0;
    if (na && nb) {
      // Comparing by length first means digit strings of any length work without overflow: "9" <
      // "10". For parsed values, which have no leading zeros, equal lengths then compare lexically
      // in numeric order.
      order = ia.size() != ib.size() ? (ia.size() < ib.size() ? -1 : 1) : ia.compare(ib);
    } else if (na != nb) {
      order = na ? -1 : 1;
    } else {
      order = ia.compare(ib);
    }
    if (order != 0) return order < 0 ? -1 : 1;
    // When all shared identifiers are equal, the list that ended first is lower: alpha < alpha.1.
    if (da == std::string_view::npos || db == std::string_view::npos) {
      return da == db ? 0 : (da == std::string_view::npos ? -1 : 1);
    }
    a = a.substr(da + 1);
    b = b.substr(db + 1);
  }
}

}  // namespace

int compare(const SemVer& a, const SemVer& b) {
  if (a.major != b.major) return a.major < b.major ? -1 : 1;
  if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
  if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
  // Build metadata takes no part, so 1.0.0+a and 1.0.0+b compare as 0.
  return compare_pre_release(a.pre_release, b.pre_release);
}

std::string SemVer::to_string() const {
  std::string text = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  // Empty parts are left out along with their separator.
  if (!pre_release.empty()) text += "-" + pre_release;
  if (!build.empty()) text += "+" + build;
  return text;
}

}  // namespace shell
