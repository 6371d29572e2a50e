// The answer of `app_info`.
#pragma once

#include <string>

#include "model/product.h"
#include "shell/json.h"

namespace murel {

struct AppInfo {
  std::string version;
  std::string environment = kProductName;
  bool updater_ready = true;
  bool acceptance_test = false;

  // The members in the order version, environment, updater_ready, acceptance_test.
  shell::OrderedJson to_json() const;
};

}  // namespace murel
