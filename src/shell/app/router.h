// The road of every invocation from a page to its command: the arguments read, who may call what (the
// permission rules), then the plug-in command or the application's invoke handler.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "shell/app.h"
#include "shell/platform.h"

namespace shell {

class Router {
 public:
  // `permissions` is the application context's, which outlives the router.
  Router(const Permissions& permissions, InvokeHandler invoke_handler);

  // Adds a plug-in's commands; fails for a plug-in without a name or one whose name is taken.
  Status add_plugin(Plugin plugin);
  // Answers the request exactly once, with a refusal or with what its command answers. The invocation
  // reaches the running application through `core`.
  void route(IpcRequest request, IpcResponder respond, std::weak_ptr<AppCore> core) const;
  // Releases the plug-ins and the invoke handler, which may hold the application.
  void clear();

 private:
  void dispatch(Invocation& invocation, const IpcRequest& request) const;
  std::function<void(Invocation&)> find_plugin_command(std::string_view plugin,
                                                       std::string_view command) const;

  const Permissions& permissions_;
  InvokeHandler invoke_handler_;  // main thread only
  mutable std::mutex plugins_mutex_;
  std::map<std::string, Plugin, std::less<>> plugins_;
};

}  // namespace shell
