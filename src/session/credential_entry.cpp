/*
 * Opens the credential-store entry keyed by kCredentialService and the managed web origin.
 */
#include "credential_entry.h"

#include <string>

#include "model/settings.h"
#include "session_texts.h"

namespace murel {

shell::Result<std::unique_ptr<shell::secret::Entry>> credential_entry(const shell::AppHandle& app) {
  auto entry = app.credential_store()->open(kCredentialService, app.state<Settings>().web_origin);
  // Any store failure becomes kStoreUnavailable.
  if (!entry) return shell::fail(std::string(kStoreUnavailable));  // the store's own text is dropped
  return entry;
}

std::string_view session_store_error() { return kSessionNotStored; }

}  // namespace murel
