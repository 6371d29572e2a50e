// The page script of the workspace window and the two scripts the shell evaluates there.
#pragma once

#include <string>
#include <string_view>

#include "shell/json.h"

namespace murel {

// The script given to every document of the workspace page at document start. It is also the prefix
// of every evaluated call: in a document where it has already run, the prefix does nothing.
// Defined from src/workspace/workspace_script.js, byte for byte, by the build.
extern const std::string_view WORKSPACE_SCRIPT;

// Asks the workspace page whether the window may close; the page answers with a close link that
// carries `nonce`.
inline std::string request_close_script(std::string_view nonce) {
  const std::string quoted =
      shell::Json(std::string(nonce)).dump(-1, ' ', false, shell::Json::error_handler_t::replace);
  std::string script(WORKSPACE_SCRIPT);
  script += "\nwindow.MurelDesktop.requestClose(";
  script += quoted;
  script += ");";
  return script;
}

// Shows the update button in the workspace page (at most one per document).
inline std::string show_update_script() {
  std::string script(WORKSPACE_SCRIPT);
  script += "\nwindow.MurelDesktop.showUpdate();";
  return script;
}

}  // namespace murel
