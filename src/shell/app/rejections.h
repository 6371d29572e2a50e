// Every text the shell itself answers an invocation with, before or instead of a command's own answer:
// the router, the invocation's arguments and the shell's core plug-ins (event, app, resources).
//
// The "Command <key> ..." texts are the shell's IPC protocol, in English: the permission rules give
// the refusal "Command <key> not allowed by ACL" word for word, and pages and the shell's peers tell
// the others apart by them, so none may be translated or reworded. The rest can reach a person
// through the control page, which shows a rejection unchanged: they are Portuguese.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace shell {

// Protocol texts.
std::string not_found_text(std::string_view command);
std::string not_allowed_text(std::string_view command);
std::string missing_argument_text(std::string_view command, std::string_view argument);
std::string invalid_arguments_text(std::string_view command);
std::string too_large_text(std::string_view command);
std::string too_many_listeners_text(std::string_view command);

// Texts a person may read.
std::string command_failed_text(std::string_view command);  // the command raised instead of answering
std::string unknown_resource_text(uint64_t rid);

}  // namespace shell
