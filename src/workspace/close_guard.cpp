#include "workspace/close_guard.h"

#include "core/labels.h"

namespace murel {

void confirm_and_quit(const shell::AppHandle& app) {
  // Without a workspace window there is no unsaved work to ask about: the guard succeeds at once.
  // The question to an open workspace page belongs to the workspace window, which this program does
  // not open yet.
  if (app.find_webview_window(kWorkspaceLabel)) return;
  app.request_exit(0);
}

}  // namespace murel
