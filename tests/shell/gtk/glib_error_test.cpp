/*
 * Checks the GLib error helpers. A real failing file read fills a GErrorPtr through GErrorOut, and
 * matches() tells its domain and code apart. status() then folds the call's boolean result and its
 * GError into a Status carrying only the caller's own text. The second test walks all four pairs
 * of result and error, showing that a false result or a present error each count as failure.
 */
#include <gtest/gtest.h>

#include <string>

#include "shell/glib/error.h"

namespace {

using shell::glib::GErrorOut;
using shell::glib::GErrorPtr;

constexpr char kFailure[] = "Não foi possível ler o arquivo.";

// A real GLib call that fails with an English message holding the path it was given.
bool read_missing(GErrorPtr& error) {
  // It must start as null, because g_free on the next line runs whether or not the read succeeded.
  gchar* contents = nullptr;
  const bool read =
      g_file_get_contents("/nonexistent/private-folder/file", &contents, nullptr, GErrorOut(error));
  g_free(contents);  // stays null when the read fails
  return read;
}

TEST(GlibError, AFailedCallGivesTheCallersTextAndItsCodeCanBeToldApart) {
  GErrorPtr error;
  const bool read = read_missing(error);
  ASSERT_FALSE(read);
  ASSERT_TRUE(error) << "the out-parameter was not filled";
  // The raw GError message does carry the path. That is what makes the final check meaningful:
  // status drops it.
  EXPECT_NE(std::string(error->message).find("private-folder"), std::string::npos);
  EXPECT_TRUE(shell::glib::matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT));
  EXPECT_FALSE(shell::glib::matches(error, G_FILE_ERROR, G_FILE_ERROR_ACCES));

  // The GError is moved in, so the GErrorPtr no longer owns it after this call.
  shell::Status status = shell::glib::status(read, std::move(error), kFailure);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error(), kFailure);  // nothing of the GError's message or path
}

TEST(GlibError, EitherSignOfFailureFails) {
  struct Case {
    const char* name;
    bool succeeded;
    bool with_error;
    bool ok;
  };
  const Case cases[] = {
      {"success", true, false, true},
      {"false without an error", false, false, false},
      {"an error despite true", true, true, false},
      {"false with an error", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The GErrorPtr takes ownership of the newly made error, or holds null for the cases without
    // one.
    GErrorPtr error(c.with_error ? g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "broken") : nullptr);
    shell::Status status = shell::glib::status(c.succeeded, std::move(error), kFailure);
    EXPECT_EQ(status.ok(), c.ok);
    // Only a failed Status carries text, and it is always the caller's fixed message, never
    // "broken".
    if (!status) EXPECT_EQ(status.error(), kFailure);
  }
}

}  // namespace
