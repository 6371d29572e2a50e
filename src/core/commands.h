// The command table of the control page: eight names, matched byte for byte. Every command first
// checks that its caller is the local control window.
#pragma once

#include <string_view>

#include "shell/app.h"
#include "shell/json.h"
#include "shell/result.h"

namespace murel {

// A command's outcome: the JSON value the page's invocation resolves with, or one Portuguese text.
using CommandResult = shell::Result<shell::OrderedJson>;

// The invoke handler: answers the four inline commands at once, starts the four task commands on the
// worker pool, and returns false for every other name (the shell then answers "not found").
bool dispatch_command(shell::Invocation& invocation);

// The inline commands' bodies, trusted-caller check included.
CommandResult app_info(const shell::Window& window, const shell::AppHandle& app);
CommandResult open_devices(const shell::Window& window, const shell::AppHandle& app,
                           std::string_view web_origin);
CommandResult cancel_restart(const shell::Window& window, const shell::AppHandle& app);
CommandResult announce_update(const shell::Window& window, const shell::AppHandle& app);

}  // namespace murel
