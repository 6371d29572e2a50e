// Where downloads are written: safe names, and a reserved free path that never takes over a file.
#include "shell/download_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Only the text after the last slash or backslash is kept. Leading dots and control characters are
// then removed, and the name falls back to "download" when nothing is left, as with "", ".." and
// "/".
TEST(DownloadPath, SuggestedNamesLoseTheirFoldersLeadingDotsAndControlCharacters) {
  const std::pair<const char*, const char*> kNames[] = {
      {"documento.pdf", "documento.pdf"},
      {"../../etc/passwd", "passwd"},
      {"a\\b\\c.txt", "c.txt"},
      {".bashrc", "bashrc"},
      {"..", "download"},
      {"", "download"},
      {"x\ny\t.pdf", "xy.pdf"},
      {"/", "download"},
  };
  for (const auto& [suggested, safe] : kNames) {
    SCOPED_TRACE(suggested);
    EXPECT_EQ(shell::safe_download_name(suggested), safe);
  }
}

TEST(DownloadPath, AFileThatStandsThereIsNeverTakenAndFreeNamesFollowEachOther) {
  // The process id in the directory name keeps separate test runs from sharing a directory.
  auto dir = std::filesystem::temp_directory_path() / ("murel-downloads-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "documento.pdf") << "meu";
  // The existing documento.pdf is skipped and a number goes before the extension. The second call
  // gets (2) because the path returned by the first call already counts as taken.
  auto first = shell::reserve_download_path(dir.string(), "documento.pdf");
  auto second = shell::reserve_download_path(dir.string(), "documento.pdf");
  auto no_extension = shell::reserve_download_path(dir.string(), "LEIAME");
  ASSERT_TRUE(first && second && no_extension);
  EXPECT_EQ(*first, (dir / "documento (1).pdf").string());
  EXPECT_EQ(*second, (dir / "documento (2).pdf").string());
  EXPECT_EQ(*no_extension, (dir / "LEIAME").string());
  std::ifstream kept(dir / "documento.pdf");
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "meu");
  // Reserving inside a directory that does not exist fails instead of returning a path.
  EXPECT_FALSE(shell::reserve_download_path((dir / "missing").string(), "x"));
  std::filesystem::remove_all(dir);
}

}  // namespace
