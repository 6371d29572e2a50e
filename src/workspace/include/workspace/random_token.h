// One-use secrets: the close-guard nonce and the sign-in verifier.
#pragma once

#include <string>

namespace murel {

// 32 bytes from the secure random source as unpadded base64url: always 43 characters of
// A-Z, a-z, 0-9, "-" and "_".
std::string random_token();

}  // namespace murel
