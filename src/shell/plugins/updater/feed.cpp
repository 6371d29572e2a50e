/*
 * Parses an update feed, a JSON object describing one release, and compares its version with the
 * running one. parse_feed checks the size, NUL bytes and JSON shape. It requires a version that
 * SemVer accepts, an https url and a non-empty signature, and takes optional notes and pub_date
 * strings. newer_release returns the release only when it is strictly newer. fill_placeholders
 * expands the {{name}} markers used by feed_url.
 */
#include "updater/feed.h"

#include <algorithm>

#include "shell/json.h"
#include "updater/texts.h"

namespace shell::updater {
namespace {

Error malformed(std::string_view why) { return fail(feed_invalid(why)); }

// Only https addresses, written without blanks or control characters.
bool is_https_url(std::string_view url) {
  if (!url.starts_with("https://") || url.size() <= 8) return false;
  // Bytes above 0x7f pass, so UTF-8 in the address is kept.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

}  // namespace

std::string fill_placeholders(std::string_view text,
                              std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
  std::string out;
  while (!text.empty()) {
    // Worked example: "a{{arch}}b" with arch=x86_64 copies "a", finds arch, appends "x86_64",
    // skips 8 characters and copies "b". An unknown "{{x}}" copies "{{" and goes on, so "x}}"
    // stays as written. Replaced values are never scanned again.
    const size_t open = text.find("{{");
    out += text.substr(0, open);
    if (open == std::string_view::npos) break;
    text.remove_prefix(open);
    // The first name in list order whose closing braces follow directly wins; a name without "}}"
    // right after it does not match.
    const auto* value = std::find_if(values.begin(), values.end(), [text](const auto& entry) {
      return text.substr(2).starts_with(entry.first) && text.substr(2 + entry.first.size()).starts_with("}}");
    });
    if (value == values.end()) {
      out += "{{";
      text.remove_prefix(2);
      continue;
    }
    out += value->second;
    // The 4 covers the opening and closing pairs of braces.
    text.remove_prefix(value->first.size() + 4);
  }
  return out;
}

std::string feed_url(std::string_view endpoint, std::string_view target, std::string_view arch) {
  return fill_placeholders(endpoint, {{"target", target}, {"arch", arch}});
}

std::string_view build_arch() {
#if defined(__x86_64__)
  return "x86_64";
#elif defined(__aarch64__)
  return "aarch64";
#elif defined(__i386__)
  return "i686";
#elif defined(__arm__)
  return "armv7";
#else
  return "unknown";
#endif
}

Result<Release> parse_feed(std::string_view body) {
  // The size is checked first, so an oversized body is never scanned or parsed.
  if (body.size() > kFeedSizeLimit) return malformed(kFeedNoteTooLarge);
  // A NUL byte would make the parser stop early and ignore what follows.
  if (body.find('\0') != std::string_view::npos) return malformed(kFeedNoteNotJson);
  // With exceptions turned off, a parse error gives a discarded value instead of throwing.
  Json feed = Json::parse(body, nullptr, false);
  if (feed.is_discarded() || !feed.is_object()) return malformed(kFeedNoteNotJson);
  // The returned pointer points into `feed`, so everything it yields is copied into the release
  // before `feed` goes away.
  const auto text = [&feed](const char* key) -> const std::string* {
    auto it = feed.find(key);
    return it != feed.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
  };
  const std::string* version = text("version");
  const std::string* url = text("url");
  const std::string* signature = text("signature");
  if (!version) return malformed(kFeedNoteNoVersion);
  if (!url || !is_https_url(*url)) return malformed(kFeedNoteNoHttpsUrl);
  if (!signature || signature->empty()) return malformed(kFeedNoteNoSignature);
  auto parsed = SemVer::parse(*version);
  if (!parsed) return malformed(kFeedNoteBadVersion);
  Release release;
  release.version = std::move(*parsed);
  // The version is kept as written, beside its parsed form.
  release.version_text = *version;
  release.url = *url;
  release.signature = *signature;
  // An absent or null field leaves its default. Any other type that is not a string rejects the
  // whole feed, with the key as the reason.
  for (auto [key, field] : {std::pair{"notes", &release.notes}, std::pair{"pub_date", &release.pub_date}}) {
    auto it = feed.find(key);
    if (it == feed.end() || it->is_null()) continue;
    if (!it->is_string()) return malformed(key);
    *field = it->get<std::string>();
  }
  return release;
}

Result<std::optional<Release>> newer_release(std::string_view body, const SemVer& current) {
  auto release = parse_feed(body);
  if (!release) return std::move(release).take_error();
  // An equal version yields no release: with current 1.2.0 and feed version 1.2.0, the answer is
  // empty.
  if (compare(release->version, current) <= 0) return std::optional<Release>();
  return std::optional<Release>(std::move(*release));
}

}  // namespace shell::updater
