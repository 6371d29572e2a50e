// A named set of commands that pages invoke as "plugin:<name>|<command>".
#pragma once

#include <functional>
#include <map>
#include <string>

#include "shell/invocation.h"

namespace shell {

// A named set of commands, invoked from pages as "plugin:<name>|<command>".
struct Plugin {
  std::string name;
  std::map<std::string, std::function<void(Invocation&)>> commands;
};

Plugin process_plugin();  // exit, restart

}  // namespace shell
