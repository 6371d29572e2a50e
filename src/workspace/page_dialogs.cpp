/*
 * Cuts page dialog messages to a character limit and installs the native panels, setting
 * confirmations_ready only once they are installed.
 */
#include "workspace/page_dialogs.h"

#include "model/state.h"
#include "shell/utf8.h"
#include "workspace_texts.h"

namespace murel {
std::string cut_panel_message(std::string_view message) {
  std::string out;
  // A kept character takes at most four bytes, so the reservation stops at 16000 bytes whatever
  // the input's length.
  out.reserve(message.size() < 4 * kPanelMessageLimit ? message.size() : 4 * kPanelMessageLimit);
  std::size_t pos = 0;
  for (std::size_t count = 0; count < kPanelMessageLimit && pos < message.size(); ++count) {
    const shell::Utf8Char c = shell::decode_utf8(message, pos);
    // A valid sequence is copied byte for byte; an ill-formed one becomes U+FFFD and still
    // advances by c.size.
    out.append(c.valid ? message.substr(pos, c.size) : shell::kReplacementUtf8);
    pos += c.size;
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
  // Set only after a successful install, so open_workspace keeps refusing until the panels exist.
  app.state<State>().confirmations_ready.exchange(true);
}

}  // namespace murel
