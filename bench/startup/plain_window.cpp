// The engine's floor for the start-up benchmark: one GTK window with one WebKit view showing the
// control page from the built page folder, with nothing of the shell. It serves the folder on the same
// local scheme, takes the same observing script and reports the page's load over the same IPC path,
// so both programs are timed to the same signal.
//
//   bench_plain_window <page folder> [probe script, run once the page has loaded ("": none)
//                      [address of a second window ("": none), certificate its host may present
//                       [page script of the second window]]]
//
// The second window, the floor of the workspace window, has a view of its own (so a web process of its
// own); its page reports as "workspace". Given a page script, it does what the program's workspace does:
// its website data in memory only (a context of its own), the script at the start of every document,
// the session cookie read from standard input set before its page is asked for, and the first window
// hidden once it is there.
// A certificate without a second window is accepted for "localhost", as the observed program accepts
// the fake web application's: the same TLS set-up at start-up on both sides.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "observe_script.h"

namespace {

std::string folder;
GtkWidget* first_window = nullptr;
WebKitWebView* second_view = nullptr;
std::string second_url;

void finish(WebKitURISchemeRequest* request, const std::string& body, const char* type) {
  GInputStream* stream =
      g_memory_input_stream_new_from_data(g_memdup2(body.data(), body.size()), body.size(), g_free);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(body.size()), type);
  g_object_unref(stream);
}

void serve(WebKitURISchemeRequest* request, gpointer) {
  std::string path = webkit_uri_scheme_request_get_path(request);
  std::ifstream file(folder + path, std::ios::binary);
  std::ostringstream body;
  body << file.rdbuf();
  const char* type = path.ends_with(".html")  ? "text/html"
                     : path.ends_with(".js")  ? "text/javascript"
                     : path.ends_with(".css") ? "text/css"
                                              : "application/octet-stream";
  finish(request, body.str(), type);
}

void ipc(WebKitURISchemeRequest* request, gpointer) {
  // The arguments travel in a header, as the shell's pages send them; taken, as the shell takes them.
  std::string arguments;
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    if (const char* value = soup_message_headers_get_one(headers, "Shell-Arguments")) arguments = value;
  }
  std::string path = webkit_uri_scheme_request_get_path(request);
  constexpr std::string_view kObserve = "/__observe/";
  if (path.starts_with(kObserve)) {
    // The report travels in the address, percent-encoded.
    if (char* report = g_uri_unescape_string(path.c_str() + kObserve.size(), nullptr)) {
      const bool second = webkit_uri_scheme_request_get_web_view(request) == second_view && second_view;
      std::cout << (second ? "PAGE workspace " : "PAGE control ") << report << std::endl;
      g_free(report);
    }
  }
  // Answered with CORS allowed, like the shell's answers.
  std::string answer = "null";
  GInputStream* stream =
      g_memory_input_stream_new_from_data(g_memdup2(answer.data(), answer.size()), answer.size(), g_free);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(answer.size()));
  webkit_uri_scheme_response_set_content_type(response, "application/json");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  const char* probe = static_cast<const char*>(data);
  if (event == WEBKIT_LOAD_FINISHED && probe && *probe) {
    webkit_web_view_evaluate_javascript(view, probe, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
}

void register_schemes(WebKitWebContext* context) {
  for (const char* scheme : {"shell", "ipc"}) {
    webkit_web_context_register_uri_scheme(context, scheme, scheme[0] == 's' ? serve : ipc, nullptr, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                          scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(
        webkit_web_context_get_security_manager(context), scheme);
  }
}

WebKitUserContentManager* with_scripts(const std::vector<std::string>& scripts) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  for (const std::string& source : scripts) {
    WebKitUserScript* user_script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, user_script);
    webkit_user_script_unref(user_script);
  }
  return content;
}

void on_cookie_added(GObject* manager, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  if (!webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(manager), result, &error)) {
    std::fprintf(stderr, "the cookie was refused: %s\n", error->message);
    g_error_free(error);
    gtk_main_quit();
    return;
  }
  webkit_web_view_load_uri(second_view, second_url.c_str());
  gtk_widget_hide(first_window);  // as the program hides its control window once the workspace is asked for
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <page folder> [probe]\n", argv[0]);
    return 2;
  }
  folder = argv[1];
  gtk_init(nullptr, nullptr);
  const bool like_workspace = argc > 5;
  std::string cookie_value;
  if (like_workspace) std::getline(std::cin, cookie_value);
  WebKitWebContext* context = webkit_web_context_new();
  WebKitWebContext* second_context = like_workspace ? webkit_web_context_new_ephemeral() : context;
  register_schemes(context);
  if (second_context != context) register_schemes(second_context);
  std::vector<std::string> scripts{std::string(observed::kObserveScript)};
  WebKitUserContentManager* content = with_scripts(scripts);
  std::string host;
  if (argc > 4) {
    GError* error = nullptr;
    GTlsCertificate* certificate = g_tls_certificate_new_from_file(argv[4], &error);
    if (!certificate) {
      std::fprintf(stderr, "%s: %s\n", argv[4], error->message);
      return 2;
    }
    GUri* address = *argv[3] ? g_uri_parse(argv[3], G_URI_FLAGS_NONE, nullptr) : nullptr;
    const char* named = address ? g_uri_get_host(address) : "localhost";
    if (named) {
      host = named;
      webkit_web_context_allow_tls_certificate_for_host(context, certificate, named);
      if (second_context != context)
        webkit_web_context_allow_tls_certificate_for_host(second_context, certificate, named);
    }
    if (address) g_uri_unref(address);
    g_object_unref(certificate);
  }
  if (like_workspace) {
    std::ifstream file(argv[5], std::ios::binary);
    std::ostringstream script;
    script << file.rdbuf();
    if (!file) {
      std::fprintf(stderr, "%s: cannot be read\n", argv[5]);
      return 2;
    }
    scripts.push_back(script.str());
  }

  GtkWidget* window = first_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Murel");
  gtk_window_set_default_size(GTK_WINDOW(window), 440, 520);
  GtkWidget* view = GTK_WIDGET(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), argc > 2 ? argv[2] : nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "shell://localhost/index.html");
  gtk_widget_show_all(window);
  if (argc > 3 && *argv[3]) {
    GtkWidget* second = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(second), "Murel");
    gtk_window_set_default_size(GTK_WINDOW(second), 1200, 820);
    WebKitUserContentManager* second_content = like_workspace ? with_scripts(scripts) : content;
    second_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", second_context,
                                               "user-content-manager", second_content, nullptr));
    gtk_container_add(GTK_CONTAINER(second), GTK_WIDGET(second_view));
    second_url = argv[3];
    if (like_workspace) {
      SoupCookie* cookie = soup_cookie_new("murel_session", cookie_value.c_str(), host.c_str(), "/", -1);
      soup_cookie_set_secure(cookie, TRUE);
      soup_cookie_set_http_only(cookie, TRUE);
      soup_cookie_set_same_site_policy(cookie, SOUP_SAME_SITE_POLICY_STRICT);
      // The page is asked for only once the cookie is in the store, as the program does.
      webkit_cookie_manager_add_cookie(webkit_web_context_get_cookie_manager(second_context), cookie, nullptr,
                                       on_cookie_added, nullptr);
      soup_cookie_free(cookie);
    } else {
      webkit_web_view_load_uri(second_view, second_url.c_str());
    }
    gtk_widget_show_all(second);
  }
  gtk_main();
  return 0;
}
