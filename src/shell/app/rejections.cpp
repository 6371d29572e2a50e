/*
 * Builds the rejection texts from the command key. The protocol texts join "Command ", the key and
 * a fixed English tail, so not_allowed_text("plugin:x|y") gives "Command plugin:x|y not allowed by
 * ACL". The two texts a person reads are built apart from that, in Portuguese.
 */
#include "rejections.h"

namespace shell {
namespace {

// `what` carries its own leading space; nothing is inserted between.
std::string about(std::string_view command, std::string_view what) {
  return "Command " + std::string(command) + std::string(what);
}

}  // namespace

std::string not_found_text(std::string_view command) { return about(command, " not found"); }

std::string not_allowed_text(std::string_view command) { return about(command, " not allowed by ACL"); }

// The argument name comes last, after the tail's trailing space.
std::string missing_argument_text(std::string_view command, std::string_view argument) {
  return about(command, " missing required argument ") + std::string(argument);
}

std::string invalid_arguments_text(std::string_view command) {
  return about(command, " has invalid arguments");
}

std::string too_large_text(std::string_view command) {
  return about(command, " has arguments beyond the size limit");
}

std::string too_many_listeners_text(std::string_view command) {
  return about(command, " refused: too many listeners");
}

std::string command_failed_text(std::string_view command) {
  return "Não foi possível concluir o comando " + std::string(command) + ".";
}

std::string unknown_resource_text(uint64_t rid) {
  return "Recurso desconhecido: " + std::to_string(rid) + ".";
}

}  // namespace shell
