#include "shell/json.h"

namespace shell {

std::optional<Json> read_json(std::string_view text, int max_depth) {
  if (text.starts_with("\xEF\xBB\xBF") || text.find('\0') != std::string_view::npos) return std::nullopt;
  bool too_deep = false;
  // The library's reader keeps its own stack on the heap; the callback stops keeping values past the
  // limit, so a deep text costs little and nothing recursive ever sees it.
  auto limit = [&](int depth, Json::parse_event_t event, Json& /*parsed*/) {
    const bool opens =
        event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
    if (opens && depth >= max_depth) too_deep = true;
    return !too_deep;
  };
  Json value = Json::parse(text.begin(), text.end(), limit, /*allow_exceptions=*/false);
  if (too_deep || value.is_discarded()) return std::nullopt;
  return value;
}

}  // namespace shell
