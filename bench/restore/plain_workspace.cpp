// The engine's floor for the restore benchmark: one GTK window with one WebKit view that does what the
// program's workspace view does, with nothing of the shell: its website data in memory only, the page
// script at the start of every document of the main frame, the session cookie set before the workspace
// page is loaded over HTTPS. It trusts the server's certificate for that host the way the test program
// does, and prints one line when the main frame has finished loading, the same load event the program
// reports.
//
//   bench_plain_workspace <page address> <server certificate PEM> <page script file>
//                         (the cookie's value on standard input)
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

struct Load {
  WebKitWebView* view;
  std::string url;
};

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_FINISHED)
    std::cout << "LOAD finished " << webkit_web_view_get_uri(view) << std::endl;
}

// The page is asked for only once the cookie is in the store, as the program does.
void on_cookie_added(GObject* manager, GAsyncResult* result, gpointer data) {
  Load* load = static_cast<Load*>(data);
  g_autoptr(GError) error = nullptr;
  if (!webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(manager), result, &error)) {
    std::fprintf(stderr, "the cookie was refused: %s\n", error->message);
    gtk_main_quit();
    return;
  }
  webkit_web_view_load_uri(load->view, load->url.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <page address> <server certificate PEM> <page script file>\n", argv[0]);
    return 2;
  }
  std::ifstream script_file(argv[3], std::ios::binary);
  std::ostringstream script;
  script << script_file.rdbuf();
  if (!script_file) {
    std::fprintf(stderr, "%s: cannot be read\n", argv[3]);
    return 2;
  }
  std::string value;
  std::getline(std::cin, value);
  gtk_init(nullptr, nullptr);

  g_autoptr(GError) error = nullptr;
  g_autoptr(GUri) uri = g_uri_parse(argv[1], G_URI_FLAGS_NONE, &error);
  g_autoptr(GTlsCertificate) certificate = uri ? g_tls_certificate_new_from_file(argv[2], &error) : nullptr;
  if (!certificate) {
    std::fprintf(stderr, "%s\n", error->message);
    return 2;
  }
  const char* host = g_uri_get_host(uri);

  g_autoptr(WebKitWebContext) context = webkit_web_context_new_ephemeral();
  webkit_web_context_allow_tls_certificate_for_host(context, certificate, host);
  g_autoptr(WebKitUserContentManager) content = webkit_user_content_manager_new();
  WebKitUserScript* user_script =
      webkit_user_script_new(script.str().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, user_script);
  webkit_user_script_unref(user_script);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Murel");
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 820);
  GtkWidget* view = GTK_WIDGET(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  gtk_widget_show_all(window);

  g_autoptr(SoupCookie) cookie = soup_cookie_new("murel_session", value.c_str(), host, "/", -1);
  soup_cookie_set_secure(cookie, TRUE);
  soup_cookie_set_http_only(cookie, TRUE);
  soup_cookie_set_same_site_policy(cookie, SOUP_SAME_SITE_POLICY_STRICT);
  Load load{WEBKIT_WEB_VIEW(view), argv[1]};
  webkit_cookie_manager_add_cookie(webkit_web_context_get_cookie_manager(context), cookie, nullptr,
                                   on_cookie_added, &load);
  gtk_main();
  return 0;
}
