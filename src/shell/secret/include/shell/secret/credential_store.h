// The system credential store: entries named by a service and an account, each holding one secret text.
// Every call blocks (the store may ask the user to unlock it), so none may run on the main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "shell/result.h"

namespace shell::secret {

// One entry of the store, opened for its read, write or delete and released after it.
class Entry {
 public:
  virtual ~Entry() = default;
  // The stored secret, or std::nullopt when no entry is stored. Every other failure is an error, a
  // locked collection or item that stays locked after the store's own unlock prompt included.
  virtual Result<std::optional<std::string>> read() = 0;
  // Creates the entry, or replaces the secret of the one stored.
  virtual Status write(const std::string& secret) = 0;
  // True when an entry was deleted, false when none was stored.
  virtual Result<bool> remove() = 0;
};

class Store {
 public:
  virtual ~Store() = default;
  // Opens the entry for `service` and `account`; fails when the store cannot be reached.
  virtual Result<std::unique_ptr<Entry>> open(const std::string& service, const std::string& account) = 0;
};

// The Secret Service of the user's session bus (string attributes "service" and "account").
std::shared_ptr<Store> secret_service_store();

}  // namespace shell::secret
