// Semantic Versioning 2.0.0 versions: parsing, printing and precedence.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/result.h"

namespace shell {

struct SemVer {
  uint64_t major = 0, minor = 0, patch = 0;
  std::string pre_release, build;
  // Semantic Versioning 2.0.0; fails on anything else.
  static Result<SemVer> parse(std::string_view text);
  std::string to_string() const;
};

// Precedence by Semantic Versioning 2.0.0 (build metadata is ignored): negative, 0 or positive.
int compare(const SemVer& a, const SemVer& b);

}  // namespace shell
