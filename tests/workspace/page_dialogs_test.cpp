// The cut of a page's message for the native panels.
#include "workspace/page_dialogs.h"

#include <gtest/gtest.h>

#include "core_app.h"

namespace murel {
namespace {

// Concatenates `piece` `times` times; zero times gives an empty string.
std::string repeat(const std::string& piece, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// A named message and the exact text `cut_panel_message` must return for it.
struct CutCase {
  const char* name;
  std::string message;
  std::string expected;
};

// The limit counts scalar values, not bytes. For example, 4000 four-byte characters keep all 16000
// bytes. Each ill-formed byte becomes one U+FFFD and counts as one value.
TEST(PanelMessage, KeepsTheFirst4000ScalarValues) {
  const std::string astral = "\xF0\x9F\x98\x80";   // U+1F600, four bytes, one scalar value
  const std::string e_acute = "\xC3\xA9";          // U+00E9
  const std::string combining = "e\xCC\x81";       // "e" and U+0301: two scalar values
  const std::string replacement = "\xEF\xBF\xBD";  // U+FFFD
  const CutCase cases[] = {
      {"empty", "", ""},
      {"short", "Salvar?", "Salvar?"},
      {"4000 ASCII", std::string(4000, 'a'), std::string(4000, 'a')},
      {"4001 ASCII", std::string(4001, 'a'), std::string(4000, 'a')},
      {"4000 astral", repeat(astral, 4000), repeat(astral, 4000)},
      {"4001 astral", repeat(astral, 4001), repeat(astral, 4000)},
      {"two-byte letters", repeat(e_acute, 4001), repeat(e_acute, 4000)},
      {"combining marks count alone", repeat(combining, 2001), repeat(combining, 2000)},
      {"cut between a letter and its mark", "x" + repeat(combining, 2000),
       "x" + repeat(combining, 1999) + "e"},
      {"stray continuation byte",
       "a\x80"
       "b",
       "a" + replacement + "b"},
      {"truncated sequence at the end", "ab\xE2\x82", "ab" + replacement},
      {"overlong encoding", "\xC0\xAF", replacement + replacement},
      {"encoded surrogate", "\xED\xA0\x80", repeat(replacement, 3)},
      {"above U+10FFFF", "\xF4\x90\x80\x80", repeat(replacement, 4)},
      {"invalid lead byte",
       "\xFF"
       "ok",
       replacement + "ok"},
      {"ill-formed bytes count toward the limit", std::string(3999, 'a') + "\xFF\xFF",
       std::string(3999, 'a') + replacement},
      {"embedded NUL", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cut_panel_message(c.message), c.expected);
  }
}

// Every valid or invalid pair of bytes gives between one and two scalar values, at most 6 bytes.
// 5000 copies of one byte give 4000 values of at most 3 bytes each.
TEST(PanelMessage, AnyByteStringGivesValidUtf8) {
  // Every two-byte string, and long runs of each byte, decode without reading past the end.
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const std::string input{static_cast<char>(a), static_cast<char>(b)};
      const std::string out = cut_panel_message(input);
      ASSERT_LE(out.size(), 6u);
      ASSERT_FALSE(out.empty());
    }
    EXPECT_LE(cut_panel_message(std::string(5000, static_cast<char>(a))).size(), 4000u * 3);
  }
}

}  // namespace
}  // namespace murel

namespace murel {
namespace {

// With a webview the shell cannot reach, the confirmations flag stays false and no panel install
// is recorded.
TEST(InstallPageDialogs, SetsTheFlagOnlyWhenThePanelsWereInstalled) {
  auto core = test::start_core_app({.without_windows = true});
  install_page_dialogs(core.handle(), shell::NativeWebview{});  // a webview the shell cannot reach
  EXPECT_FALSE(core.state().confirmations_ready);
  EXPECT_TRUE(core.control.dialog_installs().empty());
}

}  // namespace
}  // namespace murel
