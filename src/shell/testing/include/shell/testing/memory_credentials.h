// The test back end's credential store: entries in memory, with switches for the store's failures.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/secret/credential_store.h"

namespace shell::testing {

class MemoryCredentials final : public secret::Store, public std::enable_shared_from_this<MemoryCredentials> {
 public:
  Result<std::unique_ptr<secret::Entry>> open(const std::string& service,
                                              const std::string& account) override;

  // ---- what the test sees and sets directly ----
  std::optional<std::string> secret(const std::string& service, const std::string& account) const;
  void put(const std::string& service, const std::string& account, std::string secret);
  void erase(const std::string& service, const std::string& account);
  // Every call the system made, in order: "open", "read", "write", "delete".
  std::vector<std::string> calls() const;

  // ---- failures ----
  void fail_open(bool fail = true);    // the store cannot be reached
  void fail_read(bool fail = true);    // reading a stored entry fails
  void fail_write(bool fail = true);   // creating or replacing fails
  void fail_delete(bool fail = true);  // deleting a stored entry fails
  // Stored entries stay locked: reading, writing and deleting them fails, as after a dismissed prompt.
  void lock(bool locked = true);

  // Called by the entries.
  Result<std::optional<std::string>> read_entry(const std::string& service, const std::string& account);
  Status write_entry(const std::string& service, const std::string& account, const std::string& secret);
  Result<bool> delete_entry(const std::string& service, const std::string& account);

 private:
  using Key = std::pair<std::string, std::string>;
  mutable std::mutex mutex_;
  std::map<Key, std::string> entries_;
  std::vector<std::string> calls_;
  bool fail_open_ = false;
  bool fail_read_ = false;
  bool fail_write_ = false;
  bool fail_delete_ = false;
  bool locked_ = false;
};

}  // namespace shell::testing
