// The event plug-in: pages listen for events and send them to each other.
#include "app_core.h"
#include "rejections.h"

namespace shell {
namespace {

// The payload to deliver: whatever the page gave, null when it gave none.
Json payload_of(const Invocation& invocation) {
  auto payload = invocation.arg<Json>("payload");
  return payload ? std::move(payload).value() : Json();
}

void answer(Invocation& invocation, const Status& status) {
  if (status) {
    invocation.resolve(nullptr);
  } else {
    invocation.reject(status.error());
  }
}

void listen(Invocation& invocation) {
  auto event = invocation.arg<std::string>("event");
  if (!event) return invocation.reject(event.error());
  auto app = invocation.app();
  if (!app) return invocation.reject(app.error());
  auto id = core_of(*app)->events().listen(invocation.webview_label(), *event);
  if (!id) return invocation.reject(too_many_listeners_text(invocation.command()));
  invocation.resolve(*id);
}

void unlisten(Invocation& invocation) {
  auto event = invocation.arg<std::string>("event");
  if (!event) return invocation.reject(event.error());
  auto id = invocation.arg<uint64_t>("eventId");
  if (!id) return invocation.reject(id.error());
  // Ids are 32-bit: a larger number names no listener and must not wrap onto one that exists.
  if (*id > UINT32_MAX) return invocation.reject(invalid_arguments_text(invocation.command()));
  auto app = invocation.app();
  if (!app) return invocation.reject(app.error());
  // Removing a listener that is already gone is no error: the page's aim is reached.
  (void)core_of(*app)->events().unlisten(invocation.webview_label(), *event, static_cast<uint32_t>(*id));
  invocation.resolve(nullptr);
}

void emit(Invocation& invocation) {
  auto event = invocation.arg<std::string>("event");
  if (!event) return invocation.reject(event.error());
  auto app = invocation.app();
  if (!app) return invocation.reject(app.error());
  answer(invocation, app->emit(*event, payload_of(invocation)));
}

void emit_to(Invocation& invocation) {
  auto target = invocation.arg<Json>("target", [](const Json& value) { return value.is_object(); });
  if (!target) return invocation.reject(target.error());
  auto event = invocation.arg<std::string>("event");
  if (!event) return invocation.reject(event.error());
  auto app = invocation.app();
  if (!app) return invocation.reject(app.error());
  auto label = target->find("label");
  if (label == target->end() || !label->is_string()) {
    // A target without a label (kind "Any") means every listener.
    return answer(invocation, app->emit(*event, payload_of(invocation)));
  }
  answer(invocation, app->emit_to(label->get<std::string>(), *event, payload_of(invocation)));
}

}  // namespace

Plugin event_plugin() {
  return Plugin{"event", {{"listen", listen}, {"unlisten", unlisten}, {"emit", emit}, {"emit_to", emit_to}}};
}

}  // namespace shell
