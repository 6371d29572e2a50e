#include "page_load.h"

#include "model/state.h"
#include "workspace/workspace_script.h"

namespace murel {

void on_page_load_finished(const shell::AppHandle& app, const shell::Window& webview,
                           const std::string& /*url*/, shell::PageLoad load) {
  if (load != shell::PageLoad::finished) return;
  if (!app.state<State>().update_ready.load()) return;
  // The page script adds the button at most once per document; nobody hears of a failure.
  (void)webview.eval_script(show_update_script());
}

}  // namespace murel
