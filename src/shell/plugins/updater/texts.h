// Every text the update client can answer a page with. The control page shows them unchanged, so all
// of them are Portuguese. A failure is a headline followed by its reason (a reason starts in lower
// case and ends with a full stop), or a sentence of its own.
#pragma once

#include <string>
#include <string_view>

#include "shell/http.h"

namespace shell::updater {

// Headlines, each followed by its reason.
inline std::string fetch_failed(std::string_view why) {
  return "Não foi possível buscar a atualização: " + std::string(why);
}
inline std::string download_failed(std::string_view why) {
  return "Não foi possível baixar a atualização: " + std::string(why);
}
inline std::string install_failed(std::string_view why) {
  return "Não foi possível instalar a atualização: " + std::string(why);
}
inline std::string release_refused(std::string_view why) {
  return "A atualização foi recusada: " + std::string(why);
}
// The feed's reasons are short notes in parentheses.
inline std::string feed_invalid(std::string_view why) {
  return "O servidor de atualizações enviou uma resposta inválida (" + std::string(why) + ").";
}

// Why a request of the feed or the download failed, as the HTTPS client names it.
inline std::string_view request_failure(http::Failure failure) {
  using http::Failure;
  switch (failure) {
    case Failure::not_https:
      return "o endereço não usa https.";
    case Failure::bad_request:
      return "o pedido não pôde ser formado.";
    case Failure::proxy:
      return "não foi possível usar o proxy do sistema.";
    case Failure::name_not_resolved:
      return "o nome do servidor não foi encontrado; confira sua conexão com a internet.";
    case Failure::connection_refused:
      return "não foi possível conectar ao servidor.";
    case Failure::tls:
      return "a conexão segura com o servidor falhou.";
    case Failure::timed_out:
      return "o servidor demorou demais para responder.";
    case Failure::stalled:
      return "o servidor parou de enviar dados.";
    case Failure::connection_lost:
      return "a conexão com o servidor foi interrompida.";
    case Failure::bad_answer:
      return "o servidor enviou uma resposta ilegível.";
    case Failure::redirect_not_https:
      return "o servidor redirecionou para um endereço que não usa https.";
    case Failure::too_many_redirects:
      return "o servidor redirecionou vezes demais.";
    case Failure::redirect_loop:
      return "o servidor redirecionou de volta a um endereço já visitado.";
    case Failure::ending:
      return "o aplicativo está terminando.";
    case Failure::internal:
      break;
  }
  return "a biblioteca HTTP não conseguiu fazer o pedido.";
}

// Reasons of the feed and the download.
inline std::string server_answered(int status) {
  return "o servidor respondeu " + std::to_string(status) + ".";
}
inline constexpr char kFeedTooLarge[] = "a resposta é grande demais.";
inline constexpr char kCacheRefusesFile[] = "a pasta de cache não aceita o arquivo.";
inline constexpr char kFileTooLarge[] = "o arquivo é grande demais.";
inline constexpr char kDownloadCancelled[] = "o download foi cancelado.";
inline constexpr char kCacheFull[] = "não há espaço na pasta de cache.";
inline constexpr char kFileIncomplete[] = "o arquivo chegou incompleto.";
inline std::string folder_not_made(std::string_view folder) {
  return "Não foi possível criar a pasta " + std::string(folder) + ".";
}

// Notes on a feed that cannot be used (the name of a member that is not text is one as well).
inline constexpr char kFeedNoteTooLarge[] = "grande demais";
inline constexpr char kFeedNoteNotJson[] = "não é JSON";
inline constexpr char kFeedNoteNoVersion[] = "sem versão";
inline constexpr char kFeedNoteNoHttpsUrl[] = "sem endereço https";
inline constexpr char kFeedNoteNoSignature[] = "sem assinatura";
inline constexpr char kFeedNoteBadVersion[] = "versão inválida";

// The key, the signature and the verification.
inline constexpr char kBadKey[] = "A chave pública de atualização é inválida.";
inline constexpr char kBadSignature[] = "A assinatura da atualização é inválida.";
inline constexpr char kSignatureMismatch[] = "A assinatura da atualização não confere.";
inline constexpr char kUnknownAlgorithm[] = "A assinatura da atualização usa um algoritmo desconhecido.";
inline constexpr char kCryptoUnavailable[] = "A biblioteca de criptografia não pôde ser iniciada.";
inline constexpr char kOtherKey[] = "A atualização foi assinada por outra chave.";
inline constexpr char kTrustedCommentMismatch[] = "O comentário confiável da assinatura não confere.";
inline constexpr char kDownloadUnreadable[] = "Não foi possível ler a atualização baixada.";
// Reasons: the trusted comment must hold exactly one "version:" and one "file:" field, naming this
// release's version and the file this build expects for it.
inline constexpr char kOtherVersion[] = "a assinatura pertence a outra versão.";
inline constexpr char kOtherFile[] =
    "a assinatura não é do arquivo desta versão para este sistema e arquitetura.";

// Reasons of the installation.
inline std::string program_not_found_at(std::string_view path) {
  return "o programa em uso não foi encontrado em " + std::string(path) + ".";
}
inline std::string folder_not_writable(std::string_view folder) {
  return "a pasta " + std::string(folder) + " não permite gravar o novo programa.";
}
inline std::string program_not_made_in(std::string_view folder) {
  return "não foi possível criar o novo programa em " + std::string(folder) + ".";
}
inline constexpr char kProgramNotWritten[] = "não foi possível gravar o novo programa.";
inline constexpr char kModeNotSet[] = "não foi possível dar o modo do programa.";
inline constexpr char kProgramNotSynced[] = "não foi possível gravar o novo programa no disco.";
inline constexpr char kProgramNotPlaced[] = "não foi possível pôr o novo programa no lugar.";

// The commands' own refusals.
inline constexpr char kUnknownUpdate[] =
    "Esta atualização não está mais disponível. Busque a atualização novamente.";
inline constexpr char kDownloadRunning[] = "O download desta atualização já está em andamento.";
inline constexpr char kDownloadFirst[] = "Baixe esta atualização antes de instalá-la.";
inline constexpr char kProgramUnknown[] = "Não foi possível encontrar o programa em uso.";

// The update client's configuration, checked at start.
inline constexpr char kConfigMissing[] = "A configuração de atualizações está ausente.";
inline constexpr char kEndpointNotHttps[] = "O endereço de atualizações precisa usar https.";
inline constexpr char kReleaseFileInvalid[] = "O nome dos arquivos de atualização configurado é inválido.";

}  // namespace shell::updater
