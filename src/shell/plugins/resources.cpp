// The resources plug-in: a page releases what the shell holds for it.
#include "app_core.h"

namespace shell {
namespace {

void close(Invocation& invocation) {
  const Json& args = invocation.args();
  auto rid = args.is_object() ? args.find("rid") : args.end();
  if (rid == args.end() || !rid->is_number_unsigned()) {
    return invocation.reject(missing_argument_text(invocation.command(), "rid"));
  }
  auto app = invocation.app();
  if (!app) return invocation.reject(app.error());
  uint64_t id = rid->get<uint64_t>();
  if (id > UINT32_MAX || !app->close_resource(static_cast<uint32_t>(id))) {
    return invocation.reject("Recurso desconhecido: " + std::to_string(id) + ".");
  }
  invocation.resolve(nullptr);
}

}  // namespace

Plugin resources_plugin() { return Plugin{"resources", {{"close", close}}}; }

}  // namespace shell
