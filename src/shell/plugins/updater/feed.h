// The update feed: one JSON document naming the latest release of a target and architecture.
//
//   {"version": "0.4.0", "url": "https://.../program-0.4.0", "signature": "<Base64 of the .minisig file>",
//    "notes": "...", "pub_date": "2025-01-31T12:00:00Z"}
//
// version, url and signature are required; notes and pub_date are optional texts.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "shell/context.h"
#include "shell/result.h"

namespace shell::updater {

// A feed larger than this is refused unread.
inline constexpr size_t kFeedSizeLimit = 64 * 1024;

struct Release {
  SemVer version;
  std::string version_text;  // as the feed gives it
  std::string url;           // https
  std::string signature;     // Base64 text of the minisign signature file
  std::string notes;
  std::string pub_date;
};

// The target operating system, as the feed and the release names call it.
inline constexpr std::string_view kTarget = "linux";

// `text` with each "{{name}}" of `values` replaced by its value, in one pass: a value is never read for
// placeholders again.
std::string fill_placeholders(std::string_view text,
                              std::initializer_list<std::pair<std::string_view, std::string_view>> values);

// The feed address with "{{target}}" and "{{arch}}" filled in.
std::string feed_url(std::string_view endpoint, std::string_view target, std::string_view arch);

// The architecture of this build as the feed names it ("x86_64", "aarch64", ...).
std::string_view build_arch();

Result<Release> parse_feed(std::string_view body);

// The feed's release when it is newer than `current`; std::nullopt when it is not.
Result<std::optional<Release>> newer_release(std::string_view body, const SemVer& current);

}  // namespace shell::updater
