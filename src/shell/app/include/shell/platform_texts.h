// The failure texts that the runtime and every back end answer with alike, so that a caller sees one
// text for one fault whichever back end runs. Portuguese: they can reach a person.
#pragma once

namespace shell {

inline constexpr char kWindowGoneText[] = "A janela não existe mais.";
inline constexpr char kAddressUnreadableText[] = "O endereço da página não pôde ser lido.";
inline constexpr char kCookieRefusedText[] = "O cookie não pôde ser guardado.";

}  // namespace shell
