// The JSON types of the shell: `Json` keeps object keys sorted, `OrderedJson` keeps insertion order.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace shell {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// How deeply arrays and objects may nest in JSON that comes from outside. Copying, comparing or writing
// a value recurses once per level, so a deeper value could exhaust the stack of whoever handles it.
inline constexpr int kJsonDepthLimit = 128;

// Reads `text` as exactly one JSON value (whitespace around it allowed), or nothing. Stricter than the
// library's own reader where outside text could slip past it: a leading byte-order mark, a NUL byte
// (the library would stop there and ignore the rest) and nesting deeper than `max_depth` are refused.
std::optional<Json> read_json(std::string_view text, int max_depth = kJsonDepthLimit);

}  // namespace shell
