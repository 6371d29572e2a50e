#include "dialog_panels.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <string>

#include "c_boundary.h"
#include "shell/glib/handle.h"
#include "webkit_handles.h"

namespace shell::gtk {
namespace {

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

// The panel's message may be any length: it wraps (also inside words with no space), and past what the
// screen holds it scrolls, so that the panel stays on the screen with its buttons in reach.
constexpr int kMessageWidthChars = 60;
constexpr int kPanelFrame = 220;  // title, buttons and margins around the message, in pixels

// GTK takes texts as C strings: a NUL would end the message early, so it is shown as its symbol.
std::string displayable(const std::string& text) {
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    if (c == '\0') {
      shown += "\u2400";
    } else {
      shown += c;
    }
  }
  return shown;
}

GdkRectangle workarea_for(GtkWindow* parent) {
  GdkRectangle area{0, 0, 1024, 768};
  GdkDisplay* display = parent ? gtk_widget_get_display(GTK_WIDGET(parent)) : gdk_display_get_default();
  if (!display) return area;
  GdkWindow* window = parent ? gtk_widget_get_window(GTK_WIDGET(parent)) : nullptr;
  GdkMonitor* monitor =
      window ? gdk_display_get_monitor_at_window(display, window) : gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (monitor) gdk_monitor_get_workarea(monitor, &area);
  return area;
}

void add_message(GtkMessageDialog* panel, GtkWindow* parent, const std::string& text) {
  GtkWidget* label = gtk_label_new(displayable(text).c_str());
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_max_width_chars(GTK_LABEL(label), kMessageWidthChars);
  gtk_label_set_width_chars(GTK_LABEL(label),
                            std::min<int>(kMessageWidthChars, static_cast<int>(text.size())));
  gtk_label_set_xalign(GTK_LABEL(label), 0.0F);
  gtk_label_set_yalign(GTK_LABEL(label), 0.0F);
  gtk_label_set_selectable(GTK_LABEL(label), TRUE);
  gtk_widget_set_can_focus(label, FALSE);  // the keyboard goes to the buttons

  const GdkRectangle area = workarea_for(parent);
  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scroller), TRUE);
  gtk_scrolled_window_set_propagate_natural_width(GTK_SCROLLED_WINDOW(scroller), TRUE);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(scroller),
                                             std::max(80, area.height - kPanelFrame));
  gtk_scrolled_window_set_max_content_width(GTK_SCROLLED_WINDOW(scroller), std::max(160, area.width - 80));
  gtk_container_add(GTK_CONTAINER(scroller), label);
  gtk_box_pack_start(GTK_BOX(gtk_message_dialog_get_message_area(panel)), scroller, TRUE, TRUE, 0);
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
  add_message(GTK_MESSAGE_DIALOG(panel), toplevel_of(view), text);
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
  open->dialog = ScriptDialogPtr::ref(dialog);
  open->is_confirm = is_confirm;
  OpenPanel* raw = open.get();
  // The record lives as long as the panel: freed when the destroy handler is dropped with the widget.
  g_signal_connect_data(panel, "destroy", G_CALLBACK(on_destroy), glib::to_user_data(std::move(open)),
                        &glib::free_user_data<OpenPanel>, G_CONNECT_DEFAULT);
  g_signal_connect(panel, "response", G_CALLBACK(on_response), raw);

  gtk_widget_show_all(panel);
  gtk_widget_grab_focus(default_button);  // Return answers the default button
  gtk_window_present(GTK_WINDOW(panel));
}

gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer data) {
  const auto& host = *static_cast<std::shared_ptr<Host>*>(data);
  return guarded(FALSE, [&]() -> gboolean {
    const auto type = webkit_script_dialog_get_dialog_type(dialog);
    // A page gets no text prompt: prompt() returns null at once, as if cancelled (answering without
    // setting a text leaves the engine's null). A leave-page question is answered "leave" without a
    // word, as for a page without such a handler, so that closing is decided by the shell's own hooks.
    if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) return TRUE;
    if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
      webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
      return TRUE;
    }
    const bool is_confirm = type == WEBKIT_SCRIPT_DIALOG_CONFIRM;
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
                        glib::to_user_data(std::make_unique<std::shared_ptr<Host>>(std::move(host))),
                        &glib::free_user_data<std::shared_ptr<Host>>, G_CONNECT_DEFAULT);
}

}  // namespace shell::gtk
