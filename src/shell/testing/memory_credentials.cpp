/*
 * Keeps credentials in an in-memory map keyed by service and account, for tests that need a secret
 * store. Entries returned by open hold a shared pointer back to the store and forward read, write
 * and remove to it, so the store must already be owned by a shared_ptr when open is called. Each
 * of open, read, write and delete appends its name to the call log under the mutex, and switches
 * let a test make these fail or lock the store. The put, erase and secret helpers reach the map
 * directly and neither log nor fail.
 */
#include "shell/testing/memory_credentials.h"

#include "shell/secret/store_texts.h"

namespace shell::testing {
namespace {

// Holds shared ownership of the store, so an entry keeps the store alive after the test drops its
// own pointer.
class MemoryEntry final : public secret::Entry {
 public:
  MemoryEntry(std::shared_ptr<MemoryCredentials> store, std::string service, std::string account)
      : store_(std::move(store)), service_(std::move(service)), account_(std::move(account)) {}

  Result<std::optional<std::string>> read() override { return store_->read_entry(service_, account_); }
  Status write(const std::string& secret) override { return store_->write_entry(service_, account_, secret); }
  Result<bool> remove() override { return store_->delete_entry(service_, account_); }

 private:
  std::shared_ptr<MemoryCredentials> store_;
  std::string service_;
  std::string account_;
};

}  // namespace

Result<std::unique_ptr<secret::Entry>> MemoryCredentials::open(const std::string& service,
                                                               const std::string& account) {
  {
    std::lock_guard lock(mutex_);
    calls_.emplace_back("open");
    // The failure check happens under the lock, but the lock is released before the entry is
    // built.
    if (fail_open_) return fail(secret::kUnreachable);
  }
  // shared_from_this throws std::bad_weak_ptr when no shared_ptr owns this store.
  return std::unique_ptr<secret::Entry>(std::make_unique<MemoryEntry>(shared_from_this(), service, account));
}

Result<std::optional<std::string>> MemoryCredentials::read_entry(const std::string& service,
                                                                 const std::string& account) {
  std::lock_guard lock(mutex_);
  calls_.emplace_back("read");
  auto found = entries_.find({service, account});
  // A missing entry reads as an empty optional before the locked and failing checks are made, so a
  // locked store still answers "nothing" for an absent key and fails only for a present one.
  if (found == entries_.end()) return std::optional<std::string>();
  if (locked_) return fail(secret::kLocked);
  if (fail_read_) return fail(secret::kReadFailed);
  return std::optional<std::string>(found->second);
}

Status MemoryCredentials::write_entry(const std::string& service, const std::string& account,
                                      const std::string& secret) {
  std::lock_guard lock(mutex_);
  calls_.emplace_back("write");
  // A locked store refuses writes with the same error as fail_write; otherwise the secret inserts
  // or overwrites the entry.
  if (locked_ || fail_write_) return fail(secret::kWriteFailed);
  entries_[{service, account}] = secret;
  return ok();
}

Result<bool> MemoryCredentials::delete_entry(const std::string& service, const std::string& account) {
  std::lock_guard lock(mutex_);
  calls_.emplace_back("delete");
  auto found = entries_.find({service, account});
  // A missing entry answers false before the locked check, so deleting an absent key succeeds even
  // on a locked store.
  if (found == entries_.end()) return false;
  if (locked_ || fail_delete_) return fail(secret::kDeleteFailed);
  entries_.erase(found);
  return true;
}

// Reads the map for assertions without logging a call or honouring any failure switch.
std::optional<std::string> MemoryCredentials::secret(const std::string& service,
                                                     const std::string& account) const {
  std::lock_guard lock(mutex_);
  auto found = entries_.find({service, account});
  if (found == entries_.end()) return std::nullopt;
  return found->second;
}

void MemoryCredentials::put(const std::string& service, const std::string& account, std::string secret) {
  std::lock_guard lock(mutex_);
  entries_[{service, account}] = std::move(secret);
}

void MemoryCredentials::erase(const std::string& service, const std::string& account) {
  std::lock_guard lock(mutex_);
  entries_.erase({service, account});
}

// Returns a copy, so the caller can inspect it after the lock is released.
std::vector<std::string> MemoryCredentials::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void MemoryCredentials::fail_open(bool fail) {
  std::lock_guard lock(mutex_);
  fail_open_ = fail;
}
void MemoryCredentials::fail_read(bool fail) {
  std::lock_guard lock(mutex_);
  fail_read_ = fail;
}
void MemoryCredentials::fail_write(bool fail) {
  std::lock_guard lock(mutex_);
  fail_write_ = fail;
}
void MemoryCredentials::fail_delete(bool fail) {
  std::lock_guard lock(mutex_);
  fail_delete_ = fail;
}
// Being locked affects read, write and delete of existing entries, but not open.
void MemoryCredentials::lock(bool locked) {
  std::lock_guard lock(mutex_);
  locked_ = locked;
}

}  // namespace shell::testing
