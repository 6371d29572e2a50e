#include "workspace/page_dialogs.h"

#include <cstdint>

#include "model/state.h"
#include "workspace_texts.h"

namespace murel {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one character at `pos` by the UTF-8 decoding rules of the Encoding standard: a maximal
// ill-formed subpart becomes one U+FFFD. Advances `pos` past what was read (at least one byte).
char32_t decode_one(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t first = byte(pos++);
  if (first < 0x80) return first;

  int needed = 0;
  char32_t code = 0;
  uint8_t lower = 0x80, upper = 0xBF;
  if (first >= 0xC2 && first <= 0xDF) {
    needed = 1;
    code = first & 0x1F;
  } else if (first >= 0xE0 && first <= 0xEF) {
    if (first == 0xE0) lower = 0xA0;
    if (first == 0xED) upper = 0x9F;  // no surrogates
    needed = 2;
    code = first & 0x0F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    if (first == 0xF0) lower = 0x90;
    if (first == 0xF4) upper = 0x8F;  // nothing above U+10FFFF
    needed = 3;
    code = first & 0x07;
  } else {
    return kReplacement;
  }
  for (int i = 0; i < needed; ++i) {
    if (pos >= text.size()) return kReplacement;
    const uint8_t next = byte(pos);
    if (next < lower || next > upper) return kReplacement;  // the byte starts the next character
    code = (code << 6) | (next & 0x3F);
    lower = 0x80;
    upper = 0xBF;
    ++pos;
  }
  return code;
}

void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

std::string cut_panel_message(std::string_view message) {
  std::string out;
  out.reserve(message.size() < 4 * kPanelMessageLimit ? message.size() : 4 * kPanelMessageLimit);
  std::size_t pos = 0;
  for (std::size_t count = 0; count < kPanelMessageLimit && pos < message.size(); ++count) {
    append_utf8(out, decode_one(message, pos));
  }
  return out;
}

void install_page_dialogs(const shell::AppHandle& app, const shell::NativeWebview& webview) {
  shell::DialogPanels panels{
      .title = kPanelTitle,
      .ok_label = kPanelOk,
      .cancel_label = kPanelCancel,
      .confirm_label = kPanelContinue,
      .message_text = [](std::string_view message) { return cut_panel_message(message); },
  };
  if (!shell::install_dialog_panels(webview, std::move(panels))) return;
  app.state<State>().confirmations_ready.exchange(true);
}

}  // namespace murel
