// The HTTPS client's own failure reasons, in Portuguese: callers append them to their own texts, which
// can reach a person.
#pragma once

namespace shell::http {

inline constexpr char kEnding[] = "o aplicativo está terminando";
inline constexpr char kNoAnswer[] = "o servidor não respondeu";
inline constexpr char kAmbiguousLength[] = "a resposta não diz sem ambiguidade onde o seu corpo termina";
inline constexpr char kHandedOn[] = "a resposta foi passada adiante";
inline constexpr char kOutOfMemory[] = "memória insuficiente";
inline constexpr char kLibraryMissing[] = "a biblioteca HTTPS não pôde ser carregada";
inline constexpr char kRootsUnreadable[] = "os certificados raiz embutidos não podem ser lidos";
inline constexpr char kRootUnusable[] = "um certificado raiz não pode ser usado";
inline constexpr char kRootsEmpty[] = "o conjunto de certificados raiz embutido está vazio";
inline constexpr char kProxyLookupNotStarted[] = "a consulta do proxy não pôde ser iniciada";
inline constexpr char kProxyLookupLate[] =
    "as configurações de proxy do sistema não responderam dentro do tempo de conexão";

}  // namespace shell::http
