// The resources plug-in: a page releases what the shell holds for it.
#include "app_core.h"
#include "rejections.h"

namespace shell {
namespace {

void close(Invocation& invocation) {
  auto rid = invocation.arg<uint64_t>("rid");
  if (!rid) return invocation.reject(rid.error());
  auto app = invocation.app();
  if (!app) return invocation.reject(app.error());
  if (*rid > UINT32_MAX || !app->close_resource(static_cast<uint32_t>(*rid))) {
    return invocation.reject(unknown_resource_text(*rid));
  }
  invocation.resolve(nullptr);
}

}  // namespace

Plugin resources_plugin() { return Plugin{"resources", {{"close", close}}}; }

}  // namespace shell
