// The judging of an answer of the web application, apart from the transfer that delivers it, so that the
// reader and the fuzzer share one piece of code: the body is collected chunk by chunk under a size limit,
// then parsed and checked against the status and the `ok` member.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "shell/json.h"
#include "shell/result.h"

namespace murel {

inline constexpr size_t kApiBodyLimit = 65536;

inline constexpr std::string_view kApiSendFailed =
    "A confirmação não chegou. Nenhum pedido será reenviado automaticamente; inicie outra conexão.";
inline constexpr std::string_view kApiReadFailed =
    "A confirmação não chegou. Inicie outra conexão pelo navegador.";
inline constexpr std::string_view kApiTooLarge = "Resposta da Murel inválida.";
inline constexpr std::string_view kApiNotJson = "Não foi possível confirmar a resposta da Murel.";
inline constexpr std::string_view kApiRefused =
    "Não foi possível concluir. Confira sua conexão e inicie outra conexão pelo navegador.";

class ApiBody {
 public:
  // Appends one chunk unless the body would grow beyond the limit; then it fails with the size text and
  // keeps what it held (the caller stops reading).
  shell::Status append(std::string_view chunk);

  // Parses the collected body as one JSON value, then checks the status (2xx) and `ok` != false.
  shell::Result<shell::Json> judge(int status) const;

  size_t size() const { return buffer_.size(); }

 private:
  std::string buffer_;
};

}  // namespace murel
