// Every text of the application core that a person can see: the answers of the control page's
// commands and the application menu. The control page shows a command's rejection text unchanged.
#pragma once

#include "model/product.h"

namespace murel {

// The caller check of every command.
inline constexpr char kWindowUnavailable[] = "Janela indisponível.";
inline constexpr char kNotLocalWindow[] = "Esta operação pertence à janela local da Murel.";

// The commands' own failures.
inline constexpr char kBrowserUnavailable[] = "Não foi possível abrir o navegador.";
inline constexpr char kUpdateNoticeFailed[] = "Não foi possível mostrar o aviso de atualização.";

// The application menu: its title and its three items.
inline constexpr const auto& kMenuTitle = kProductName;
inline constexpr char kMenuShow[] = "Murel e atualizações…";
inline constexpr char kMenuDevices[] = "Aplicativos conectados…";
inline constexpr char kMenuQuit[] = "Sair da Murel";

}  // namespace murel
