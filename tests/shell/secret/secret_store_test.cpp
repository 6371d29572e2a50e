// The Secret Service credential store against a real gnome-keyring-daemon (see with_keyring.sh).
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "shell/secret/credential_store.h"

namespace shell::secret {
namespace {

// Entries are stored under this service name plus an account, which secret-tool matches as the
// service and account attributes.
constexpr char kService[] = "org.example.shell-test";

// Turns a failed open into an exception, so the test stops at once with the store's message.
std::unique_ptr<Entry> open_entry(const std::string& account) {
  auto entry = secret_service_store()->open(kService, account);
  if (!entry) throw std::runtime_error(entry.error());
  return std::move(entry).value();
}

// The result is empty for an entry that does not exist; a read error throws instead.
std::optional<std::string> read_back(const std::string& account) {
  auto value = open_entry(account)->read();
  if (!value) throw std::runtime_error(value.error());
  return *value;
}

// What another program finds through the store's command-line tool; std::nullopt when it finds nothing.
std::optional<std::string> secret_tool_lookup(const std::string& account) {
  // Service and account go to the shell inside single quotes, so neither may contain one.
  std::string command =
      "secret-tool lookup service '" + std::string(kService) + "' account '" + account + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  std::array<char, 256> buffer{};
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe.get())) out.append(buffer.data(), n);
  // release() hands the FILE to this pclose so the unique_ptr does not close it a second time; a
  // nonzero exit, as when nothing is found, gives nullopt.
  if (pclose(pipe.release()) != 0) return std::nullopt;
  return out;
}

TEST(Keyring, WritesReadsBackReplacesAndDeletes) {
  const std::string account = "https://localhost:47443";
  // Every step opens a new entry, so no result can come from state kept in one Entry object.
  ASSERT_TRUE(open_entry(account)->write("first-secret"));
  EXPECT_EQ(read_back(account), "first-secret");
  EXPECT_EQ(secret_tool_lookup(account), "first-secret");

  ASSERT_TRUE(open_entry(account)->write("second-secret"));
  EXPECT_EQ(read_back(account), "second-secret");
  EXPECT_EQ(secret_tool_lookup(account), "second-secret");

  // remove() reports whether anything was removed: true here, false for an entry that never
  // existed.
  auto removed = open_entry(account)->remove();
  ASSERT_TRUE(removed) << removed.error();
  EXPECT_TRUE(*removed);
  EXPECT_EQ(read_back(account), std::nullopt);
  EXPECT_EQ(secret_tool_lookup(account), std::nullopt);
}

TEST(Keyring, AMissingEntryIsNoFailure) {
  const std::string account = "https://never-written.example";
  auto value = open_entry(account)->read();
  ASSERT_TRUE(value) << value.error();
  // A missing entry reads as a success holding nullopt, not as an error.
  EXPECT_EQ(*value, std::nullopt);
  auto removed = open_entry(account)->remove();
  ASSERT_TRUE(removed) << removed.error();
  EXPECT_FALSE(*removed);
}

TEST(Keyring, EntriesAreToldApartByServiceAndAccount) {
  ASSERT_TRUE(open_entry("https://a.example")->write("secret-a"));
  ASSERT_TRUE(open_entry("https://b.example")->write("secret-b"));
  // The same account under another service must not see secret-a.
  auto other_service = secret_service_store()->open("org.example.other", "https://a.example");
  ASSERT_TRUE(other_service);
  auto other = (*other_service)->read();
  ASSERT_TRUE(other);
  EXPECT_EQ(*other, std::nullopt);
  EXPECT_EQ(read_back("https://a.example"), "secret-a");
  EXPECT_EQ(read_back("https://b.example"), "secret-b");
}

TEST(Keyring, FindsAnEntryAnotherProgramWrote) {
  const std::string account = "https://written-by-tool.example";
  // printf %s passes the secret with no trailing newline, so the stored value is exactly
  // tool-secret.
  std::string command = "printf %s tool-secret | secret-tool store --label=x service '" +
                        std::string(kService) + "' account '" + account + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(read_back(account), "tool-secret");
}

TEST(Keyring, KeepsEveryByteOfTheSecret) {
  const std::string account = "https://bytes.example";
  // Newlines, a tab, double quotes and multibyte UTF-8 characters, all of which must come back
  // unchanged.
  const std::string secret = "line one\nline two\t\"quoted\" ç é 😀";
  ASSERT_TRUE(open_entry(account)->write(secret));
  EXPECT_EQ(read_back(account), secret);
}

TEST(Keyring, RefusesToBlockTheThreadThatRunsTheEventLoop) {
  // This thread takes ownership of the default main context, so open is called from the thread
  // that runs the event loop and is expected to fail instead of blocking.
  ASSERT_TRUE(g_main_context_acquire(g_main_context_default()));
  auto entry = secret_service_store()->open(kService, "https://main-thread.example");
  // Released before the expectation so the context is not left owned by this thread.
  g_main_context_release(g_main_context_default());
  EXPECT_FALSE(entry);
}

// Locks the default collection through the Secret Service itself (no prompt is needed to lock).
void lock_default_collection() {
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  // An ASSERT here returns only from this helper, not from the calling test.
  ASSERT_NE(service, nullptr) << error->message;
  SecretCollection* collection = secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT,
                                                                  SECRET_COLLECTION_NONE, nullptr, &error);
  ASSERT_NE(collection, nullptr) << error->message;
  // The list does not hold a reference of its own, so the list is freed and the collection is
  // unreferenced separately.
  GList* objects = g_list_append(nullptr, collection);
  gint locked = secret_service_lock_sync(service, objects, nullptr, nullptr, &error);
  g_list_free(objects);
  g_object_unref(collection);
  g_object_unref(service);
  // Exactly one object, the default collection, must have been locked.
  ASSERT_EQ(locked, 1) << (error ? error->message : "");
}

// How many items with these attributes the store holds, locked ones included, without unlocking.
int stored_items(const std::string& account) {
  // The table has no destroy functions and copies neither keys nor values, so account's string
  // must outlive the search.
  GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>(kService));
  g_hash_table_insert(attributes, const_cast<char*>("account"), const_cast<char*>(account.c_str()));
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, nullptr);
  GList* items =
      secret_service_search_sync(service, nullptr, attributes, SECRET_SEARCH_ALL, nullptr, nullptr);
  int count = static_cast<int>(g_list_length(items));
  g_list_free_full(items, g_object_unref);
  g_object_unref(service);
  g_hash_table_unref(attributes);
  return count;
}

// With no display the store's unlock prompt cannot be shown and ends dismissed: the entry stays locked.
TEST(LockedKeyring, ReadFailsAndTheEntryIsKept) {
  const std::string account = "https://locked.example";
  ASSERT_TRUE(open_entry(account)->write("kept-secret"));
  lock_default_collection();

  // Reading a locked entry must fail instead of reporting that nothing is stored, and writing to
  // it must fail too.
  auto value = open_entry(account)->read();
  EXPECT_FALSE(value) << "a locked entry must not read as missing";
  EXPECT_FALSE(open_entry(account)->write("other-secret"));
  // The failed write must neither add a second item nor remove the first.
  EXPECT_EQ(stored_items(account), 1);
}

TEST(NoSecretService, OpenFails) {
  // Expected to run where no Secret Service can be reached, so open must report a failure.
  auto entry = secret_service_store()->open(kService, "https://localhost:47443");
  EXPECT_FALSE(entry);
}

}  // namespace
}  // namespace shell::secret
