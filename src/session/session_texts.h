// Every text of sign-in and session that a person can see: the failures of `login_start`,
// `login_poll` and `restore_session`, which the control page shows unchanged.
#pragma once

namespace murel {

// The web application's desktop interface.
inline constexpr char kApiSendFailed[] =
    "A confirmação não chegou. Nenhum pedido será reenviado automaticamente; inicie outra conexão.";
inline constexpr char kApiReadFailed[] = "A confirmação não chegou. Inicie outra conexão pelo navegador.";
inline constexpr char kApiTooLarge[] = "Resposta da Murel inválida.";
inline constexpr char kApiNotJson[] = "Não foi possível confirmar a resposta da Murel.";
inline constexpr char kApiRefused[] =
    "Não foi possível concluir. Confira sua conexão e inicie outra conexão pelo navegador.";

// The start of a sign-in.
inline constexpr char kWorkspaceOpen[] = "Feche a janela da Murel antes de conectar outra sessão.";
inline constexpr char kBadRequestId[] = "Resposta de conexão inválida.";
inline constexpr char kBadAuthorizePath[] = "Endereço de autorização inválido.";
inline constexpr char kBrowserFailed[] = "Não foi possível abrir o navegador do sistema.";

// A poll of a sign-in.
inline constexpr char kNothingPending[] = "Inicie outra conexão no navegador.";
inline constexpr char kExpired[] = "A conexão expirou. Inicie outra conexão no navegador.";
inline constexpr char kBadToken[] = "Credencial recebida inválida.";

// The stored session.
inline constexpr char kStoreUnavailable[] = "Não foi possível acessar o armazenamento seguro do sistema.";
inline constexpr char kSessionNotStored[] =
    "Não foi possível guardar a sessão com segurança. Revogue esta conexão em Gerenciar aplicativos e "
    "tente novamente.";
inline constexpr char kReadFailed[] =
    "Não foi possível abrir a credencial no armazenamento seguro do sistema.";
inline constexpr char kNoConnection[] =
    "Sem conexão com a Murel. Conecte-se à internet e confira novamente; nenhuma operação foi reenviada.";
inline constexpr char kDeleteFailed[] = "Não foi possível remover a credencial do armazenamento seguro.";

}  // namespace murel
