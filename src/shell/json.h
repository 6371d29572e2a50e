// The JSON types of the shell: `Json` keeps object keys sorted, `OrderedJson` keeps insertion order.
#pragma once

#include <nlohmann/json.hpp>

namespace shell {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

}  // namespace shell
