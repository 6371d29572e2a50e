// Every text of the GTK back end that can reach a person, in Portuguese (those it shares with the
// runtime and the test back end are in shell/platform_texts.h).
#pragma once

#include <string>
#include <string_view>

namespace shell::gtk {

inline constexpr char kInvalidIdentifier[] = "Identificador do aplicativo inválido.";
inline constexpr char kNoDisplay[] = "Não foi possível abrir a tela.";
inline constexpr char kNotStarted[] = "A interface não foi iniciada.";
inline constexpr char kBrowserFailed[] = "Não foi possível abrir o endereço no navegador.";
inline constexpr char kPanelsOffMainThread[] = "As confirmações só podem ser preparadas na linha principal.";
inline constexpr char kPanelsWithoutPage[] = "Página indisponível para as confirmações.";
inline constexpr char kPageNotCreated[] = "Não foi possível criar a página da janela.";
inline constexpr char kWindowNotCreated[] = "Não foi possível criar a janela.";

inline std::string certificate_unreadable_text(std::string_view host) {
  return "Não foi possível ler o certificado de " + std::string(host) + ".";
}

}  // namespace shell::gtk
