// The event plug-in: pages listen for events and send them to each other.
#include "app_core.h"

namespace shell {
namespace {

// The member `key` when `check` accepts it; otherwise the missing-argument rejection and null.
const Json* member(Invocation& invocation, const char* key, bool (Json::*check)() const noexcept) {
  const Json& args = invocation.args();
  if (args.is_object()) {
    auto it = args.find(key);
    if (it != args.end() && ((*it).*check)()) return &*it;
  }
  invocation.reject(missing_argument_text(invocation.command(), key));
  return nullptr;
}

Json payload_of(const Invocation& invocation) {
  const Json& args = invocation.args();
  auto it = args.is_object() ? args.find("payload") : args.end();
  return it != args.end() ? *it : Json();
}

void answer(Invocation& invocation, const Status& status) {
  if (status) {
    invocation.resolve(nullptr);
  } else {
    invocation.reject(status.error());
  }
}

void listen(Invocation& invocation) {
  const Json* event = member(invocation, "event", &Json::is_string);
  if (!event) return;
  auto app = invocation.app();
  if (!app) return invocation.reject(app.error());
  auto id = core_of(*app)->events().listen(invocation.webview_label(), event->get<std::string>());
  if (!id) return invocation.reject("Command " + invocation.command() + " refused: too many listeners");
  invocation.resolve(*id);
}

void unlisten(Invocation& invocation) {
  const Json* event = member(invocation, "event", &Json::is_string);
  if (!event) return;
  const Json* id = member(invocation, "eventId", &Json::is_number_unsigned);
  if (!id) return;
  // Ids are 32-bit: a larger number names no listener and must not wrap onto one that exists.
  if (id->get<uint64_t>() > UINT32_MAX)
    return invocation.reject(invalid_arguments_text(invocation.command()));
  auto app = invocation.app();
  if (!app) return invocation.reject(app.error());
  // Removing a listener that is already gone is no error: the page's aim is reached.
  (void)core_of(*app)->events().unlisten(invocation.webview_label(), event->get<std::string>(),
                                         id->get<uint32_t>());
  invocation.resolve(nullptr);
}

void emit(Invocation& invocation) {
  const Json* event = member(invocation, "event", &Json::is_string);
  if (!event) return;
  auto app = invocation.app();
  if (!app) return invocation.reject(app.error());
  answer(invocation, app->emit(event->get<std::string>(), payload_of(invocation)));
}

void emit_to(Invocation& invocation) {
  const Json* target = member(invocation, "target", &Json::is_object);
  if (!target) return;
  const Json* event = member(invocation, "event", &Json::is_string);
  if (!event) return;
  auto app = invocation.app();
  if (!app) return invocation.reject(app.error());
  auto label = target->find("label");
  if (label == target->end() || !label->is_string()) {
    // A target without a label (kind "Any") means every listener.
    return answer(invocation, app->emit(event->get<std::string>(), payload_of(invocation)));
  }
  answer(invocation,
         app->emit_to(label->get<std::string>(), event->get<std::string>(), payload_of(invocation)));
}

}  // namespace

Plugin event_plugin() {
  return Plugin{"event", {{"listen", listen}, {"unlisten", unlisten}, {"emit", emit}, {"emit_to", emit_to}}};
}

}  // namespace shell
