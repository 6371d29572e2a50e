// The credential store's failure texts, in Portuguese: the Secret Service store answers with them, and
// so does the in-memory store of the tests, so that a caller sees one text for one fault.
#pragma once

namespace shell::secret {

inline constexpr char kUnreachable[] = "O armazenamento seguro do sistema não está disponível.";
inline constexpr char kOnMainThread[] = "O armazenamento seguro não pode ser usado pela linha principal.";
inline constexpr char kReadFailed[] = "Não foi possível ler o armazenamento seguro.";
inline constexpr char kLocked[] = "O armazenamento seguro continua bloqueado.";
inline constexpr char kWriteFailed[] = "Não foi possível gravar no armazenamento seguro.";
inline constexpr char kDeleteFailed[] = "Não foi possível apagar do armazenamento seguro.";

}  // namespace shell::secret
