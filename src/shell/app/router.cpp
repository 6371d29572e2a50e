// Every invocation from a page: who may call what, then the plug-in command or the invoke handler.
#include <exception>

#include "acl.h"
#include "app_core.h"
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

void AppCore::ipc(IpcRequest request, IpcResponder respond) {
  auto impl = std::make_shared<Invocation::Impl>();
  impl->command = request.command;
  impl->label = request.webview_label;
  impl->core = weak_from_this();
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
    route(invocation, request);
  } catch (const std::exception&) {
    invocation.reject(command_failed_text(request.command));
  }
}

void AppCore::route(Invocation& invocation, const IpcRequest& request) {
  const std::string& command = request.command;

  Caller caller;
  caller.local = ipc_from_local_page(request);
  caller.label = request.webview_label;
  caller.page_url = request.page_url ? std::string_view(*request.page_url) : std::string_view();

  if (command.starts_with(kPluginPrefix)) {
    if (!acl_allows(context_.permissions, command, caller)) {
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
  bool needs_entry = !caller.local || context_.permissions.has_app_acl;
  if (needs_entry && !acl_allows(context_.permissions, command, caller)) {
    invocation.reject(not_allowed_text(command));
    return;
  }
  bool handled = parts_.invoke_handler && parts_.invoke_handler(invocation);
  if (!handled && !invocation.answered()) invocation.reject_not_found();
}

}  // namespace shell
