// The credential store over the Secret Service (libsecret's synchronous calls, run on workers).
#include <libsecret/secret.h>

#include <string>
#include <utility>

#include "shell/glib/error.h"
#include "shell/glib/handle.h"
#include "shell/secret/credential_store.h"
#include "shell/secret/store_texts.h"

namespace shell::secret {
namespace {

using SecretValuePtr = glib::Owned<SecretValue, secret_value_unref>;

// Entries are found by their two attributes alone, whatever schema name another program wrote.
const SecretSchema* credential_schema() {
  static const SecretSchema schema = {"shell.Credential",
                                      SECRET_SCHEMA_DONT_MATCH_NAME,
                                      {
                                          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                      },
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

// The sync calls spin a loop of their own until D-Bus answers, and an unlock waits for the user: on the
// thread that runs the event loop they would freeze every window.
bool on_event_loop_thread() { return g_main_context_is_owner(g_main_context_default()) != FALSE; }

class SecretServiceEntry final : public Entry {
 public:
  SecretServiceEntry(glib::GObjectPtr<SecretService> service, std::string service_name, std::string account)
      : service_(std::move(service)), service_name_(std::move(service_name)), account_(std::move(account)) {}

  Result<std::optional<std::string>> read() override {
    if (on_event_loop_thread()) return fail(kOnMainThread);
    glib::GErrorPtr error;
    // Locked items are found too; the unlock goes through the store's own prompt, and an item that
    // stays locked comes back without a secret.
    auto flags = static_cast<SecretSearchFlags>(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS);
    glib::GObjectListPtr items(secret_service_search_sync(
        service_.get(), credential_schema(), attributes().get(), flags, nullptr, glib::GErrorOut(error)));
    // No entry is an empty list without an error.
    if (Status searched = glib::status(std::move(error), kReadFailed); !searched) {
      return std::move(searched).take_error();
    }
    if (!items) return std::optional<std::string>();
    auto* item = static_cast<SecretItem*>(items->data);
    if (secret_item_get_locked(item)) return fail(kLocked);
    SecretValuePtr value(secret_item_get_secret(item));
    if (!value) return fail(kLocked);
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    if (!bytes) return fail(kReadFailed);
    return std::optional<std::string>(std::string(bytes, length));
  }

  Status write(const std::string& secret) override {
    if (on_event_loop_thread()) return fail(kOnMainThread);
    SecretValuePtr value(secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
    const std::string label = service_name_ + " " + account_;
    glib::GErrorPtr error;
    const bool stored = secret_service_store_sync(service_.get(), credential_schema(), attributes().get(),
                                                  SECRET_COLLECTION_DEFAULT, label.c_str(), value.get(),
                                                  nullptr, glib::GErrorOut(error));
    return glib::status(stored, std::move(error), kWriteFailed);
  }

  Result<bool> remove() override {
    if (on_event_loop_thread()) return fail(kOnMainThread);
    glib::GErrorPtr error;
    const bool deleted = secret_service_clear_sync(service_.get(), credential_schema(), attributes().get(),
                                                   nullptr, glib::GErrorOut(error));
    // Nothing to delete is FALSE without an error.
    if (Status cleared = glib::status(std::move(error), kDeleteFailed); !cleared) {
      return std::move(cleared).take_error();
    }
    return deleted;
  }

 private:
  // The two attributes that name the entry; the table borrows the strings of this object.
  glib::GHashTablePtr attributes() const {
    glib::GHashTablePtr table(g_hash_table_new(g_str_hash, g_str_equal));
    g_hash_table_insert(table.get(), const_cast<char*>("service"), const_cast<char*>(service_name_.c_str()));
    g_hash_table_insert(table.get(), const_cast<char*>("account"), const_cast<char*>(account_.c_str()));
    return table;
  }

  glib::GObjectPtr<SecretService> service_;
  std::string service_name_;
  std::string account_;
};

class SecretServiceStore final : public Store {
 public:
  Result<std::unique_ptr<Entry>> open(const std::string& service, const std::string& account) override {
    if (on_event_loop_thread()) return fail(kOnMainThread);
    glib::GErrorPtr error;
    // Opening the transfer session reaches the service itself, so a bus without one fails here.
    auto proxy =
        glib::adopt(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, glib::GErrorOut(error)));
    if (Status opened = glib::status(static_cast<bool>(proxy), std::move(error), kUnreachable); !opened) {
      return std::move(opened).take_error();
    }
    return std::unique_ptr<Entry>(std::make_unique<SecretServiceEntry>(std::move(proxy), service, account));
  }
};

}  // namespace

std::shared_ptr<Store> secret_service_store() { return std::make_shared<SecretServiceStore>(); }

}  // namespace shell::secret
