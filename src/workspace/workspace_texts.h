// Every text of the workspace window that a person can see: its title and panel buttons, the notices
// it sends to the control window, and the failures of opening it, closing it and preparing a restart
// (the control page shows a command's failure unchanged).
#pragma once

#include "model/product.h"

namespace murel {

// The window and the native page panels.
inline constexpr const auto& kWorkspaceTitle = kProductName;
inline constexpr const auto& kPanelTitle = kProductName;
inline constexpr char kPanelOk[] = "OK";
inline constexpr char kPanelCancel[] = "Cancelar";
inline constexpr char kPanelContinue[] = "Continuar";

// Opening the window.
inline constexpr char kNoConfirmations[] =
    "Não foi possível preparar as confirmações do sistema. Reabra a Murel antes de continuar.";
inline constexpr char kWaitForUpdate[] = "Aguarde a atualização antes de abrir a Murel.";
inline constexpr char kWindowFailed[] = "Não foi possível abrir a janela da Murel.";
inline constexpr char kInvalidAddress[] = "Endereço inválido.";
inline constexpr char kSessionFailed[] = "Não foi possível abrir a sessão do aplicativo.";

// Notices of the navigation policy, shown in the control window.
inline constexpr char kExternalLinksNotice[] =
    "Abra links externos no navegador. Para entrar novamente, conclua seu trabalho e feche a janela da "
    "Murel.";
inline constexpr char kBrowserFailedNotice[] = "Não foi possível abrir o link no navegador do sistema.";

// The close guard and the restart preparation.
inline constexpr char kClosePending[] = "Aguarde a confirmação na janela da Murel.";
inline constexpr char kCloseNotAsked[] =
    "Não foi possível conferir o trabalho aberto. Feche a janela após conferir os dados.";
inline constexpr char kCloseBusy[] = "Aguarde a operação em andamento antes de fechar ou atualizar.";
inline constexpr char kCloseFailed[] = "Não foi possível fechar a Murel.";
inline constexpr char kCloseRefused[] =
    "A janela continua aberta. Conclua ou preserve suas alterações antes de atualizar.";
inline constexpr char kStillOpenNotice[] =
    "A janela continua aberta. Conclua a operação ou confira as alterações antes de fechar.";
inline constexpr char kUpdateAlreadyRunning[] = "A atualização já está em andamento.";

}  // namespace murel
