#include "router.h"

#include <exception>

#include "acl.h"
#include "app_core.h"
#include "app_texts.h"
#include "rejections.h"
#include "shell/url.h"

namespace shell {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

bool names_local_origin(std::string_view address) {
  auto url = Url::parse(address);
  return url.ok() && url->has_host() && is_local_origin(url->scheme(), url->host());
}

}  // namespace

// The webview's address switches to a new page as soon as a navigation starts, while the old page can
// still send requests; the Origin header names the page that really sent this one, so when it is there
// it must be local as well.
bool ipc_from_local_page(const IpcRequest& request) {
  if (!request.page_url || !names_local_origin(*request.page_url)) return false;
  return request.origin.empty() || names_local_origin(request.origin);
}

Router::Router(const Permissions& permissions, InvokeHandler invoke_handler)
    : permissions_(permissions), invoke_handler_(std::move(invoke_handler)) {}

Status Router::add_plugin(Plugin plugin) {
  std::lock_guard lock(plugins_mutex_);
  if (plugin.name.empty()) return fail(kPluginWithoutName);
  if (plugins_.count(plugin.name) != 0) return fail(plugin_registered_text(plugin.name));
  std::string name = plugin.name;
  plugins_.emplace(std::move(name), std::move(plugin));
  return ok();
}

std::function<void(Invocation&)> Router::find_plugin_command(std::string_view plugin,
                                                             std::string_view command) const {
  std::lock_guard lock(plugins_mutex_);
  auto it = plugins_.find(plugin);
  if (it == plugins_.end()) return nullptr;
  auto cmd = it->second.commands.find(std::string(command));
  return cmd == it->second.commands.end() ? nullptr : cmd->second;
}

void Router::clear() {
  {
    std::map<std::string, Plugin, std::less<>> plugins;
    std::lock_guard lock(plugins_mutex_);
    plugins.swap(plugins_);
  }
  invoke_handler_ = nullptr;
}

void Router::route(IpcRequest request, IpcResponder respond, std::weak_ptr<AppCore> core) const {
  auto impl = std::make_shared<Invocation::Impl>();
  impl->command = request.command;
  impl->label = request.webview_label;
  impl->core = std::move(core);
  impl->respond = std::move(respond);
  Invocation invocation(impl);
  try {
    using Fault = IpcRequest::BodyFault;
    if (request.body_fault == Fault::too_large) return invocation.reject(too_large_text(request.command));
    if (request.body_fault == Fault::malformed)
      return invocation.reject(invalid_arguments_text(request.command));
    if (request.body.empty()) {
      impl->args = Json::object();
    } else if (auto args = read_json(request.body)) {
      impl->args = std::move(*args);
    } else {
      return invocation.reject(invalid_arguments_text(request.command));
    }
    dispatch(invocation, request);
  } catch (const std::exception&) {
    invocation.reject(command_failed_text(request.command));
  }
}

void Router::dispatch(Invocation& invocation, const IpcRequest& request) const {
  const std::string& command = request.command;

  Caller caller;
  caller.local = ipc_from_local_page(request);
  caller.label = request.webview_label;
  caller.page_url = request.page_url ? std::string_view(*request.page_url) : std::string_view();

  if (command.starts_with(kPluginPrefix)) {
    if (!acl_allows(permissions_, command, caller)) {
      invocation.reject(not_allowed_text(command));
      return;
    }
    std::string_view key = std::string_view(command).substr(kPluginPrefix.size());
    size_t bar = key.find('|');
    auto handler = bar == std::string_view::npos
                       ? nullptr
                       : find_plugin_command(key.substr(0, bar), key.substr(bar + 1));
    if (!handler) {
      invocation.reject_not_found();
      return;
    }
    handler(invocation);
    return;
  }

  // The application's own commands: a page that is not local needs an entry of its own (and has none
  // unless the application has permissions of its own); a local page goes to the invoke handler.
  bool needs_entry = !caller.local || permissions_.has_app_acl;
  if (needs_entry && !acl_allows(permissions_, command, caller)) {
    invocation.reject(not_allowed_text(command));
    return;
  }
  bool handled = invoke_handler_ && invoke_handler_(invocation);
  if (!handled && !invocation.answered()) invocation.reject_not_found();
}

}  // namespace shell
