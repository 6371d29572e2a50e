#include "session/workspace_prestart.h"

#include <optional>
#include <string>

#include "credential_entry.h"

namespace murel {
namespace {

bool token_stored(const shell::AppHandle& app) {
  auto entry = credential_entry(app);
  if (!entry) return false;
  auto token = (*entry)->read();
  return token && token->has_value();
}

}  // namespace

void prestart_workspace_if_stored(const shell::AppHandle& app) {
  app.spawn([app] {
    const bool stored = token_stored(app);
    // Decided on the main thread, in order with the end of a session check posted there.
    (void)app.run_on_main([app, stored] {
      auto& prestart = app.state<WorkspacePrestart>();
      prestart.looked = true;
      if (stored && !prestart.ended) (void)app.prestart_ephemeral_webview();
    });
  });
}

void end_workspace_prestart(const shell::AppHandle& app) {
  (void)app.run_on_main([app] {
    app.state<WorkspacePrestart>().ended = true;
    (void)app.release_prestarted_webview();
  });
}

}  // namespace murel
