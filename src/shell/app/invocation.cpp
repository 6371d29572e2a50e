// One invocation from a page: its arguments as the shell supplies them and its one answer.
#include "shell/invocation.h"

#include "app_core.h"
#include "rejections.h"

namespace shell {

const std::string& Invocation::command() const { return impl_->command; }
const std::string& Invocation::webview_label() const { return impl_->label; }

// The core is held weakly. When it is gone, or no window carries this invocation's label, the
// error is the protocol's missing-argument text naming "window".
Result<Window> Invocation::window() const {
  auto core = impl_->core.lock();
  if (!core) return bad_arg("window");
  auto window = core->find_window(impl_->label);
  if (!window) return bad_arg("window");
  return Window(std::move(window));
}

Result<AppHandle> Invocation::app() const {
  auto core = impl_->core.lock();
  if (!core) return bad_arg("app");
  return core->handle();
}

// Answers null when the arguments are not a JSON object (an array body, say). The pointer points
// into the invocation's own arguments.
const Json* Invocation::find_arg(std::string_view key) const {
  const Json& args = impl_->args;
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

// Gives "Command <command> missing required argument <key>", so a failed window() or app() reads
// as a missing "window" or "app" argument.
Error Invocation::bad_arg(std::string_view key) const {
  return fail(missing_argument_text(impl_->command, key));
}

// `error` is written only when no state is found, and it must then point to a string.
std::shared_ptr<std::any> Invocation::state_any(std::type_index type, std::string_view name,
                                                std::string* error) const {
  auto core = impl_->core.lock();
  std::shared_ptr<std::any> state = core ? core->find_state(type) : nullptr;
  if (!state) *error = bad_arg(name).message;
  return state;
}

// The exchange lets the first of resolve, resolve_text or reject answer. Every later call returns
// without sending, so a handler that answers twice still sends one response: 200 for success, 400
// for a rejection.
void Invocation::resolve(Json value) const {
  if (impl_->answered.exchange(true)) return;
  impl_->respond(200, "application/json", json_text(value));
}

// The text is sent as it stands, so it must already be JSON.
void Invocation::resolve_text(std::string json) const {
  if (impl_->answered.exchange(true)) return;
  impl_->respond(200, "application/json", std::move(json));
}

void Invocation::reject(Json error) const {
  if (impl_->answered.exchange(true)) return;
  impl_->respond(400, "application/json", json_text(error));
}

void Invocation::reject_not_found() const { reject(not_found_text(impl_->command)); }

bool Invocation::answered() const { return impl_->answered.load(); }

}  // namespace shell
