/*
 * Checks the shapes of the values the web application sends, and derives the proof-key challenge
 * from a verifier.
 */
#include "sign_in_formats.h"

#include <algorithm>

#include "shell/crypto.h"

namespace murel {
namespace {

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool is_base64url(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

template <class Pred>
bool is_text_of(const shell::Json& value, size_t length, Pred allowed) {
  // A value that is not a string fails whatever its type, and a string fails when its length
  // differs or any character is outside `allowed`.
  if (!value.is_string()) return false;
  const auto& text = value.get_ref<const std::string&>();
  return text.size() == length && std::all_of(text.begin(), text.end(), allowed);
}

}  // namespace

std::string proof_key_challenge(std::string_view verifier) {
  return shell::crypto::base64url_encode(shell::crypto::sha256(verifier));
}

bool is_request_id(const shell::Json& value) { return is_text_of(value, 32, is_hex_digit); }

bool is_session_token(const shell::Json& value) { return is_text_of(value, 43, is_base64url); }

const shell::Json* member(const shell::Json& answer, const char* name) {
  // Arrays, strings, numbers and null give nullptr, so callers can test the result without first
  // checking the answer's type.
  if (!answer.is_object()) return nullptr;
  auto found = answer.find(name);
  return found == answer.end() ? nullptr : &*found;
}

}  // namespace murel
