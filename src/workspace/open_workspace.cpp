#include "workspace/open_workspace.h"

namespace murel {

shell::Status open_workspace(const shell::AppHandle&, const std::string&) {
  // The workspace window is not built yet.
  return shell::fail("Não foi possível abrir a janela da Murel.");
}

}  // namespace murel
