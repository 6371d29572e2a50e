// The command table of the control page: eight names, matched byte for byte. The dispatcher checks,
// for every command, that its caller is the local control window before the command's body runs.
#pragma once

#include <string_view>
#include <vector>

#include "shell/app.h"
#include "shell/json.h"
#include "shell/result.h"

namespace murel {

// A command's outcome: the JSON value the page's invocation resolves with, or one Portuguese text.
using CommandResult = shell::Result<shell::OrderedJson>;

// The invoke handler: answers the commands that run inline at once, starts the others on the worker
// pool, and returns false for every other name (the shell then answers "not found").
bool dispatch_command(shell::Invocation& invocation);

// The names the table answers, in its order.
std::vector<std::string_view> command_names();

}  // namespace murel
