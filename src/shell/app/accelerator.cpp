/*
 * Turns an accelerator text such as "CmdOrCtrl+Shift+S" into GTK's accelerator syntax, here
 * "<Primary><Shift>s". Every word before the last '+' must be a modifier and the last word must be
 * a key; any unknown word makes the whole text fail.
 */
#include "shell/accelerator.h"

#include <array>
#include <cctype>
#include <utility>
#include <vector>

namespace shell {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The GTK modifier for a modifier word; "CmdOrCtrl" is the platform's primary modifier (Control here).
std::optional<std::string_view> modifier(std::string_view word) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kModifiers{{
      {"cmdorctrl", "<Primary>"},
      {"commandorcontrol", "<Primary>"},
      {"cmdorcontrol", "<Primary>"},
      {"commandorctrl", "<Primary>"},
      {"ctrl", "<Control>"},
      {"control", "<Control>"},
      {"cmd", "<Super>"},
      {"command", "<Super>"},
      {"super", "<Super>"},
      {"alt", "<Alt>"},
      {"option", "<Alt>"},
      {"shift", "<Shift>"},
  }};
  // Matched case-insensitively, so "SHIFT" and "shift" both give <Shift>.
  std::string key = lower(word);
  for (const auto& [name, gtk] : kModifiers) {
    if (key == name) return gtk;
  }
  return std::nullopt;
}

// The GTK key name for a key word: a letter or digit, F1-F24, or one of the named keys.
std::optional<std::string> key_name(std::string_view word) {
  // A single letter or digit is lowercased, so "S" gives "s".
  if (word.size() == 1 && std::isalnum(static_cast<unsigned char>(word[0]))) return lower(word);
  std::string key = lower(word);
  if (key.size() >= 2 && key[0] == 'f') {
    std::string digits = key.substr(1);
    // Only one or two digits with no leading zero pass. "F12" gives "F12", while "F0", "F05",
    // "F25" and "F100" fall through to the named keys and fail there.
    bool numeric =
        digits.size() <= 2 && digits.find_first_not_of("0123456789") == std::string::npos && digits[0] != '0';
    if (numeric) {
      int n = std::stoi(digits);
      if (n >= 1 && n <= 24) return "F" + digits;
    }
  }
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kKeys{{
      {"enter", "Return"},
      {"return", "Return"},
      {"escape", "Escape"},
      {"esc", "Escape"},
      {"tab", "Tab"},
      {"space", "space"},
      {"backspace", "BackSpace"},
      {"delete", "Delete"},
      {"insert", "Insert"},
      {"home", "Home"},
      {"end", "End"},
      {"pageup", "Page_Up"},
      {"pagedown", "Page_Down"},
      {"up", "Up"},
      {"down", "Down"},
      {"left", "Left"},
  }};
  for (const auto& [name, gtk] : kKeys) {
    if (key == name) return std::string(gtk);
  }
  if (key == "right") return "Right";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> accelerator_to_gtk(std::string_view text) {
  std::vector<std::string_view> words;
  size_t start = 0;
  while (true) {
    // Splitting on every '+' keeps empty words, so an empty text, "Ctrl+" or "Ctrl++" yields an
    // empty word that no modifier or key matches.
    size_t plus = text.find('+', start);
    words.push_back(
        text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start));
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  std::string result;
  for (size_t i = 0; i + 1 < words.size(); ++i) {
    auto gtk = modifier(words[i]);
    // A modifier given twice fails, as in "Ctrl+Control+A", since both words map to <Control>.
    if (!gtk || result.find(*gtk) != std::string::npos) return std::nullopt;
    result += *gtk;
  }
  // A text with no '+' is a bare key with no modifiers.
  auto key = key_name(words.back());
  if (!key) return std::nullopt;
  return result + *key;
}

}  // namespace shell
