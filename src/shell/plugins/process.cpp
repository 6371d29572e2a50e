// The process plug-in: ending and restarting the program from a page.
#include "app_core.h"

namespace shell {
namespace {

void exit(Invocation& invocation) {
  auto app = invocation.app();
  if (!app) return invocation.reject(app.error());
  // A code that is missing or not an integer leaves the exit code at 0.
  int code = 0;
  const Json& args = invocation.args();
  if (auto it = args.is_object() ? args.find("code") : args.end();
      it != args.end() && it->is_number_integer()) {
    code = it->get<int>();
  }
  // The answer goes out first, because once the exit or restart begins the page may no longer be
  // there to receive it.
  invocation.resolve(nullptr);
  app->request_exit(code);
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
