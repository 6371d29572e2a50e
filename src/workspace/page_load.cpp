#include "page_load.h"

#include "model/state.h"
#include "navigation_policy.h"
#include "workspace/workspace_script.h"

namespace murel {

void on_page_load_finished(const shell::AppHandle& app, const shell::Window& webview,
                           const std::string& /*url*/, shell::PageLoad load) {
  // The shell has brought the view back to a page that runs the page script; the user hears why.
  if (load == shell::PageLoad::failed) return refuse_ended_navigation(app);
  if (load != shell::PageLoad::finished) return;
  if (!app.state<State>().update_ready.load()) return;
  // The page script adds the button at most once per document; nobody hears of a failure.
  (void)webview.eval_script(show_update_script());
}

}  // namespace murel
