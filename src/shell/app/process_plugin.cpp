// The process plug-in: ending and restarting the program from a page.
#include "app_core.h"

namespace shell {
namespace {

void exit(Invocation& invocation) {
  auto app = invocation.app();
  if (!app) return invocation.reject(app.error());
  // No code, or one that is not an integer, exits with 0.
  auto code = invocation.arg<int>("code");
  invocation.resolve(nullptr);
  app->request_exit(code ? *code : 0);
}

void restart(Invocation& invocation) {
  auto app = invocation.app();
  if (!app) return invocation.reject(app.error());
  invocation.resolve(nullptr);
  app->restart();
}

}  // namespace

Plugin process_plugin() { return Plugin{"process", {{"exit", exit}, {"restart", restart}}}; }

}  // namespace shell
