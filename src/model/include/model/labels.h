// The labels by which the system finds its two windows.
#pragma once

#include <string_view>

namespace murel {

inline constexpr std::string_view kControlLabel = "control";
inline constexpr std::string_view kWorkspaceLabel = "workspace";

}  // namespace murel
