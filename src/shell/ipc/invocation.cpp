// One invocation from a page: its arguments as the shell supplies them and its one answer.
#include "app_core.h"

namespace shell {

std::string not_found_text(std::string_view command) {
  return "Command " + std::string(command) + " not found";
}

std::string not_allowed_text(std::string_view command) {
  return "Command " + std::string(command) + " not allowed by ACL";
}

std::string invalid_arguments_text(std::string_view command) {
  return "Command " + std::string(command) + " has invalid arguments";
}

std::string too_large_text(std::string_view command) {
  return "Command " + std::string(command) + " has arguments beyond the size limit";
}

std::string missing_argument_text(std::string_view command, std::string_view argument) {
  return "Command " + std::string(command) + " missing required argument " + std::string(argument);
}

const std::string& Invocation::command() const { return impl_->command; }
const Json& Invocation::args() const { return impl_->args; }
const std::string& Invocation::webview_label() const { return impl_->label; }

// The core is held weakly, so this fails with the missing-argument text naming "window" both when
// the core is gone and when no window has this invocation's label.
Result<Window> Invocation::window() const {
  auto core = impl_->core.lock();
  if (!core) return fail(missing_argument_text(impl_->command, "window"));
  auto window = core->find_window(impl_->label);
  if (!window) return fail(missing_argument_text(impl_->command, "window"));
  return Window(std::move(window));
}

Result<AppHandle> Invocation::app() const {
  auto core = impl_->core.lock();
  if (!core) return fail(missing_argument_text(impl_->command, "app"));
  return core->handle();
}

// Returns null when the core is gone or holds no state of that type. Only then is `*error`
// written, so `error` must point somewhere valid; `name` is used only in that text.
std::shared_ptr<std::any> Invocation::state_any(std::type_index type, std::string_view name,
                                                std::string* error) const {
  auto core = impl_->core.lock();
  std::shared_ptr<std::any> state = core ? core->find_state(type) : nullptr;
  if (!state) *error = missing_argument_text(impl_->command, name);
  return state;
}

// The exchange makes the first of resolve, resolve_text or reject the only answer; any later call
// returns without responding. Resolutions go out with status 200, rejections with 400.
void Invocation::resolve(Json value) const {
  if (impl_->answered.exchange(true)) return;
  impl_->respond(200, "application/json", json_text(value));
}

// The text is sent as given, without being parsed, so the caller must pass well-formed JSON.
void Invocation::resolve_text(std::string json) const {
  if (impl_->answered.exchange(true)) return;
  impl_->respond(200, "application/json", std::move(json));
}

void Invocation::reject(Json error) const {
  if (impl_->answered.exchange(true)) return;
  impl_->respond(400, "application/json", json_text(error));
}

// The text goes through reject, so the page receives it as a JSON string.
void Invocation::reject_not_found() const { reject(not_found_text(impl_->command)); }

// True once any answering call has run, even if the response itself had not yet been sent.
bool Invocation::answered() const { return impl_->answered.load(); }

}  // namespace shell
