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

inline constexpr char kNoSessionBus[] = "Não foi possível conectar ao barramento da sessão.";
inline constexpr char kLoopNotStarted[] = "Não foi possível executar o laço de eventos da interface.";

inline std::string bus_name_unclaimed_text(std::string_view name) {
  return "Não foi possível obter o nome " + std::string(name) + " no barramento da sessão.";
}

inline std::string running_instance_silent_text(std::string_view name) {
  return "O processo que tem o nome " + std::string(name) +
         " no barramento da sessão não atendeu à abertura do aplicativo.";
}

inline std::string certificate_unreadable_text(std::string_view host) {
  return "Não foi possível ler o certificado de " + std::string(host) + ".";
}

}  // namespace shell::gtk
