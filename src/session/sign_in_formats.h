// The proof key of the browser sign-in and the shapes of the identifiers the web application sends.
#pragma once

#include <string>
#include <string_view>

#include "shell/json.h"

namespace murel {

// The S256 challenge of a verifier: SHA-256 over its ASCII bytes as unpadded base64url (43 characters).
std::string proof_key_challenge(std::string_view verifier);

// A text of exactly 32 ASCII hexadecimal digits, either case.
bool is_request_id(const shell::Json& value);
// A text of exactly 43 characters of the unpadded base64url alphabet.
bool is_session_token(const shell::Json& value);

// The member `name` of an object answer, or nullptr when the answer is no object or lacks it.
const shell::Json* member(const shell::Json& answer, const char* name);

}  // namespace murel
