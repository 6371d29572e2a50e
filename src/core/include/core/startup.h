// Start-up: assembles the whole application on the main thread in one fixed order, then hands the
// thread to the event loop. Every failure of assembly ends the process with the shell's fatal start
// status, shell::kFatalStartStatus (101).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "model/settings.h"
#include "shell/app.h"
#include "shell/http.h"
#include "shell/platform.h"

namespace murel {

inline constexpr std::size_t kContextStackBytes = std::size_t{8} * 1024 * 1024;
inline constexpr char kContextThreadName[] = "build_context";

// What start-up builds from; the product values come from `product_startup`. Tests replace parts
// to reach the fatal paths.
struct StartupParts {
  Settings settings;
  shell::http::ClientSettings client_settings;
  std::size_t context_stack_bytes = kContextStackBytes;
  std::function<shell::Context()> build_context;
};

// The product's parts: the web client settings and the context built around the embedded pages.
StartupParts product_startup(Settings settings);

// Steps 1 to 9: the HTTP client, the builder with the managed `State` and `Settings`, the process
// plug-in, the command table, the set-up hook, the menu handler, the context on its own thread and
// the application. Does not return on a fatal failure.
shell::App assemble_app(StartupParts parts, std::unique_ptr<shell::Platform> platform);

// assemble_app, then runs the application with the exit policy; returns the exit code.
int run_application(StartupParts parts, std::unique_ptr<shell::Platform> platform);

}  // namespace murel
