// Keyboard accelerators written as "CmdOrCtrl+Q": modifiers and one key joined by "+".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shell {

// The accelerator in the "<Primary><Shift>q" form of GTK accelerator strings, or std::nullopt when the
// text has no key, an unknown modifier or key, or a repeated modifier.
std::optional<std::string> accelerator_to_gtk(std::string_view text);

}  // namespace shell
