// Assembling and running the application.
#include "app_core.h"
#include "app_texts.h"
#include "relaunch.h"

namespace shell {

// A moved-from builder has null parts, which build_app rejects with kBuilderUsed.
Builder::Builder() : parts(std::make_shared<Parts>()) {}

Builder& Builder::manage_any(std::type_index type, std::shared_ptr<std::any> value) {
  // Managing the same type twice replaces the earlier value.
  parts->states[type] = std::move(value);
  return *this;
}

Builder& Builder::plugin(Plugin plugin) {
  parts->plugins.push_back(std::move(plugin));
  return *this;
}

Builder& Builder::invoke_handler(InvokeHandler handler) {
  parts->invoke_handler = std::move(handler);
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  parts->setup = std::move(hook);
  return *this;
}

Builder& Builder::on_menu_event(MenuEventHandler handler) {
  parts->menu_handler = std::move(handler);
  return *this;
}

Result<App> build_app(Builder builder, Context context, std::unique_ptr<Platform> platform) {
  if (!platform) return fail(kNoPlatform);
  if (!builder.parts) return fail(kBuilderUsed);
  // The builder's plug-ins are taken out first, then registered after the three core plug-ins in
  // the order given. Any add_plugin failure ends the build.
  std::vector<Plugin> plugins = std::move(builder.parts->plugins);
  auto core = std::make_shared<AppCore>(std::move(*builder.parts), std::move(context), std::move(platform));
  for (Plugin plugin : {event_plugin(), app_plugin(), resources_plugin()}) {
    if (Status status = core->router().add_plugin(std::move(plugin)); !status)
      return std::move(status).take_error();
  }
  for (Plugin& plugin : plugins) {
    if (Status status = core->router().add_plugin(std::move(plugin)); !status)
      return std::move(status).take_error();
  }
  if (Status status = core->platform().init(core->context(), core.get()); !status) {
    return std::move(status).take_error();
  }
  App app(core->handle());
  // lifetime_ owns no object. Its deleter holds the core alive and calls shutdown when the last
  // copy of lifetime_ is released.
  app.lifetime_ = std::shared_ptr<void>(nullptr, [core](void*) { core->shutdown(); });
  return app;
}

int App::run(RunEventHandler on_run_event) {
  auto core = core_of(handle_);
  core->set_run_handler(std::move(on_run_event));
  // start runs only once the loop is running. After a restart request, relaunch's result replaces
  // the loop's exit code.
  int code = core->platform().run([core] { core->start(); });
  if (core->restart_pending()) return relaunch(core->executable());
  return code;
}

}  // namespace shell
