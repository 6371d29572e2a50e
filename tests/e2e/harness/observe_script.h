// The observing script added to every page of the observed program (observe.js, embedded by the build).
#pragma once

#include <string_view>

namespace observed {

extern const std::string_view kObserveScript;

}  // namespace observed
