#include "shell/gtk/dialog_panels.h"

#include <gtk/gtk.h>

#include <string>

#include "shell/gtk/c_boundary.h"
#include "shell/gtk/gobject_ptr.h"

namespace shell::gtk {
namespace {

struct ScriptDialogUnref {
  void operator()(WebKitScriptDialog* d) const { webkit_script_dialog_unref(d); }
};
using ScriptDialogPtr = std::unique_ptr<WebKitScriptDialog, ScriptDialogUnref>;

// One open panel and the page dialog it answers. The panel is shown without a nested main loop: the
// page's dialog is kept and closed from the panel's response, so nothing else runs inside the handler.
struct OpenPanel {
  ScriptDialogPtr dialog;
  bool is_confirm = false;
  bool answered = false;

  void answer(bool confirmed) {
    if (answered) return;
    answered = true;
    if (is_confirm) webkit_script_dialog_confirm_set_confirmed(dialog.get(), confirmed);
    webkit_script_dialog_close(dialog.get());
  }
};

void on_response(GtkDialog* panel, gint response, gpointer data) {
  guarded([&] {
    static_cast<OpenPanel*>(data)->answer(response == GTK_RESPONSE_ACCEPT);
    gtk_widget_destroy(GTK_WIDGET(panel));
  });
}

// A panel destroyed without a response (its window went away) still answers its page: a confirm with
// false.
void on_destroy(GtkWidget* /*panel*/, gpointer data) {
  guarded([&] { static_cast<OpenPanel*>(data)->answer(false); });
}

GtkWindow* toplevel_of(WebKitWebView* view) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  return gtk_widget_is_toplevel(top) && GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

void show_panel(WebKitWebView* view, WebKitScriptDialog* dialog, const DialogPanels& panels,
                bool is_confirm) {
  const char* message = webkit_script_dialog_get_message(dialog);
  const std::string text = panels.message_text ? panels.message_text(message ? message : "") : "";

  GtkWidget* panel = gtk_message_dialog_new(
      toplevel_of(view), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_OTHER, GTK_BUTTONS_NONE, "%s", panels.title.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(panel), "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(panel), panels.title.c_str());
  gtk_window_set_modal(GTK_WINDOW(panel), TRUE);

  GtkWidget* default_button = nullptr;
  if (is_confirm) {
    default_button =
        gtk_dialog_add_button(GTK_DIALOG(panel), panels.cancel_label.c_str(), GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(panel), panels.confirm_label.c_str(), GTK_RESPONSE_ACCEPT);
    gtk_dialog_set_default_response(GTK_DIALOG(panel), GTK_RESPONSE_CANCEL);
  } else {
    default_button = gtk_dialog_add_button(GTK_DIALOG(panel), panels.ok_label.c_str(), GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(panel), GTK_RESPONSE_OK);
  }

  auto open = std::make_unique<OpenPanel>();
  open->dialog.reset(webkit_script_dialog_ref(dialog));
  open->is_confirm = is_confirm;
  OpenPanel* raw = open.get();
  // The record lives as long as the panel: freed when the destroy handler is dropped with the widget.
  g_signal_connect_data(panel, "destroy", G_CALLBACK(on_destroy), to_user_data(std::move(open)),
                        &free_user_data<OpenPanel>, G_CONNECT_DEFAULT);
  g_signal_connect(panel, "response", G_CALLBACK(on_response), raw);

  gtk_widget_show_all(panel);
  gtk_widget_grab_focus(default_button);  // Return answers the default button
  gtk_window_present(GTK_WINDOW(panel));
}

gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer data) {
  const auto& host = *static_cast<std::shared_ptr<Host>*>(data);
  return guarded(FALSE, [&]() -> gboolean {
    const auto type = webkit_script_dialog_get_dialog_type(dialog);
    const bool is_confirm = type == WEBKIT_SCRIPT_DIALOG_CONFIRM;
    // Prompts and leave-page questions keep the engine's own handling.
    if (type != WEBKIT_SCRIPT_DIALOG_ALERT && !is_confirm) return FALSE;
    if (!host->panels) return FALSE;
    if (!host->on_main_thread()) {
      // No panel off the main thread: the alert returns, the confirm answers false.
      if (is_confirm) webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
      return TRUE;
    }
    show_panel(view, dialog, *host->panels, is_confirm);
    return TRUE;
  });
}

}  // namespace

void connect_dialog_panels(WebKitWebView* view, std::shared_ptr<Host> host) {
  g_signal_connect_data(view, "script-dialog", G_CALLBACK(on_script_dialog),
                        to_user_data(std::make_unique<std::shared_ptr<Host>>(std::move(host))),
                        &free_user_data<std::shared_ptr<Host>>, G_CONNECT_DEFAULT);
}

}  // namespace shell::gtk
