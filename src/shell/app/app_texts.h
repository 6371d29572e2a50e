// Every text of the application runtime (app/) that can reach a person, in Portuguese.
#pragma once

#include <string>
#include <string_view>

namespace shell {

// Reported by build_context_thread when pthread_attr_init fails.
inline constexpr char kThreadAttributesFailed[] =
    "não foi possível preparar os atributos da linha de execução";
inline constexpr char kWebviewUnavailable[] = "Webview indisponível.";
inline constexpr char kNoPlatform[] = "Nenhuma plataforma foi dada.";
inline constexpr char kBuilderUsed[] = "O construtor já foi usado.";
inline constexpr char kDownloadPathUnavailable[] = "Não foi possível escolher onde salvar o arquivo.";
inline constexpr char kLoopGone[] = "O laço de eventos não está disponível.";
// Used by start when the set-up hook throws something that is not a std::exception.
inline constexpr char kUnknownFailure[] = "falha desconhecida";
inline constexpr char kPluginWithoutName[] = "Um plug-in precisa de um nome.";

// Joins the label and reason as given, without quoting. start prints this to stderr before
// quitting with the fatal status.
inline std::string window_not_created_text(std::string_view label, std::string_view why) {
  return "Não foi possível criar a janela " + std::string(label) + ": " + std::string(why);
}
// Returned by create_window when the label is already in the window table.
inline std::string window_exists_text(std::string_view label) {
  return "Já existe uma janela " + std::string(label) + ".";
}
inline std::string plugin_registered_text(std::string_view name) {
  return "O plug-in " + std::string(name) + " já está registrado.";
}

}  // namespace shell
