// The HTTPS client's own texts, in Portuguese: why a client cannot be set up, and the reasons its
// helpers (the proxy lookup, the root store) give. A failed request reports a Failure kind instead,
// which each caller words itself.
#pragma once

namespace shell::http {

inline constexpr char kBadDefaultHeader[] = "cabeçalho de pedido inválido";
inline constexpr char kTimeoutsNotPositive[] = "os tempos limite precisam ser positivos";
inline constexpr char kOutOfMemory[] = "memória insuficiente";
inline constexpr char kRootsUnreadable[] = "os certificados raiz embutidos não podem ser lidos";
inline constexpr char kRootUnusable[] = "um certificado raiz não pode ser usado";
inline constexpr char kRootsEmpty[] = "o conjunto de certificados raiz embutido está vazio";
inline constexpr char kProxyLookupNotStarted[] = "a consulta do proxy não pôde ser iniciada";
inline constexpr char kProxyLookupLate[] =
    "as configurações de proxy do sistema não responderam dentro do tempo de conexão";

}  // namespace shell::http
