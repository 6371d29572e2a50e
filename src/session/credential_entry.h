// The one credential-store entry of the system: the session token of the web application.
#pragma once

#include <memory>
#include <string_view>

#include "model/product.h"
#include "session_texts.h"
#include "shell/app.h"
#include "shell/result.h"
#include "shell/secret/credential_store.h"

namespace murel {

// The entry's service: the application identifier.
inline constexpr const auto& kCredentialService = kAppIdentifier;

// Opens the entry (service kCredentialService, account WEB_ORIGIN) afresh for one read, write or delete.
// Blocks: call it from a worker.
shell::Result<std::unique_ptr<shell::secret::Entry>> credential_entry(const shell::AppHandle& app);

// The text a sign-in answers when the token cannot be written.
std::string_view session_store_error();

}  // namespace murel
