#include "schemes.h"

#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "c_boundary.h"
#include "shell/glib/error.h"
#include "shell/glib/handle.h"
#include "shell/url.h"
#include "thread_check.h"
#include "webkit_handles.h"

namespace shell::gtk {
namespace {

constexpr char kLabelKey[] = "shell-webview-label";
constexpr char kIpcScheme[] = "ipc";
constexpr char kJsonType[] = "application/json";
constexpr char kArgumentsHeader[] = "Shell-Arguments";

void finish(WebKitURISchemeRequest* request, LocalResponse answer) {
  const gsize length = answer.body.size();
  glib::GBytesPtr bytes(g_bytes_new(answer.body.data(), length));
  auto stream = glib::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto response = glib::adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(length)));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status), nullptr);
  if (!answer.content_type.empty()) {
    webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
  }
  SoupHeadersPtr headers(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
  if (!answer.content_type.empty()) {
    soup_message_headers_replace(headers.get(), "Content-Type", answer.content_type.c_str());
  }
  for (const auto& [name, value] : answer.headers) {
    soup_message_headers_append(headers.get(), name.c_str(), value.c_str());
  }
  // The response takes over the headers.
  webkit_uri_scheme_response_set_http_headers(response.get(), headers.release());
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void finish_unanswered(WebKitURISchemeRequest* request) {
  glib::GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "no answer"));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

void finish_not_found(WebKitURISchemeRequest* request) {
  glib::GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found"));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

// Both schemes answer only under the host "localhost": the local origin is exactly shell://localhost,
// and any other host of the scheme would be an origin of its own that the shell does not vouch for.
bool addressed_to_localhost(WebKitURISchemeRequest* request) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  auto url = Url::parse(uri ? uri : "");
  return url && url->has_host() && url->host() == kLocalHost;
}

// ---- shell://localhost/<path> ---------------------------------------------------------------------

void serve_local(WebKitURISchemeRequest* request, gpointer data) {
  auto& host = **static_cast<std::shared_ptr<Host>*>(data);
  guarded([&] {
    PlatformEvents* events = host.sink();
    if (!events) return finish_unanswered(request);
    if (!addressed_to_localhost(request)) return finish_not_found(request);
    const char* path = webkit_uri_scheme_request_get_path(request);
    finish(request, events->serve_local(path ? path : "/"));
  });
}

// ---- ipc://localhost/<command> --------------------------------------------------------------------

// The arguments travel percent-encoded in a request header, never in the body: the engine's reader of
// request bodies crashes the whole program on a body held in its blob registry (a Blob, a File, a
// FormData with a file), and a page can send any body it likes. Headers reach the shell as plain text.
void take_arguments(WebKitURISchemeRequest* request, IpcRequest& ipc) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* value = headers ? soup_message_headers_get_one(headers, kArgumentsHeader) : nullptr;
  if (!value || !*value) return;
  if (strnlen(value, kIpcBodyLimit + 1) > kIpcBodyLimit) {
    ipc.body_fault = IpcRequest::BodyFault::too_large;
    return;
  }
  glib::GErrorPtr error;
  glib::GBytesPtr bytes(g_uri_unescape_bytes(value, -1, nullptr, glib::GErrorOut(error)));
  // Whatever the error says (a broken escape, an escaped NUL), the arguments are malformed.
  if (!bytes || error) {
    ipc.body_fault = IpcRequest::BodyFault::malformed;
    return;
  }
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
  ipc.body.assign(data ? data : "", size);
}

std::string decoded_command(WebKitURISchemeRequest* request) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  std::string raw = path ? path : "";
  if (!raw.empty() && raw.front() == '/') raw.erase(0, 1);
  glib::GCharPtr decoded(g_uri_unescape_string(raw.c_str(), nullptr));
  // A path that does not decode (a broken escape, an escaped NUL) names no command; the shell
  // answers it as unknown under its raw name.
  return decoded ? std::string(decoded.get()) : raw;
}

std::string header(WebKitURISchemeRequest* request, const char* name) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
  return value ? value : "";
}

// One IPC request waiting for the shell's answer. Finished exactly once, always on the main thread;
// a request whose responder is dropped unanswered is failed so that the page's fetch settles.
class PendingIpc {
 public:
  PendingIpc(std::shared_ptr<Host> host, WebKitURISchemeRequest* request, std::string origin)
      : host_(std::move(host)),
        request_(glib::GObjectPtr<WebKitURISchemeRequest>::ref(request)),
        origin_(std::move(origin)) {}

  ~PendingIpc() {
    if (host_->on_main_thread()) {
      if (!answered_.load()) finish_unanswered(request_.get());
      return;
    }
    // The request object belongs to the main thread: release it there.
    bool answered = answered_.load();
    auto request = std::make_shared<glib::GObjectPtr<WebKitURISchemeRequest>>(std::move(request_));
    if (!host_->post([request, answered] {
          if (!answered) finish_unanswered(request->get());
        })) {
      (void)request->release();  // the loop is gone: the process is ending, leave it be
    }
  }

  // Claims the one answer; false when it was given already.
  bool claim() { return !answered_.exchange(true); }

  void finish_with(int status, std::string content_type, std::string body) {
    require_main_thread(*host_);
    if (content_type.empty()) content_type = kJsonType;
    http::Headers headers{{"Access-Control-Allow-Origin", origin_.empty() ? "*" : origin_}};
    finish(request_.get(),
           LocalResponse{status, std::move(content_type), std::move(headers), std::move(body)});
  }

  Host& host() { return *host_; }

 private:
  std::shared_ptr<Host> host_;
  glib::GObjectPtr<WebKitURISchemeRequest> request_;
  std::string origin_;
  std::atomic<bool> answered_{false};
};

IpcResponder make_responder(std::shared_ptr<PendingIpc> pending) {
  return [pending](int status, std::string content_type, std::string body) {
    if (!pending->claim()) return;
    auto finish_now = [pending, status, content_type = std::move(content_type),
                       body = std::move(body)]() mutable {
      pending->finish_with(status, std::move(content_type), std::move(body));
    };
    if (pending->host().on_main_thread()) {
      finish_now();
    } else {
      (void)pending->host().post(std::move(finish_now));
    }
  };
}

void handle_ipc(WebKitURISchemeRequest* request, gpointer data) {
  const auto& host = *static_cast<std::shared_ptr<Host>*>(data);
  guarded([&] {
    PlatformEvents* events = host->sink();
    if (!events) return finish_unanswered(request);
    std::string origin = header(request, "Origin");
    auto pending = std::make_shared<PendingIpc>(host, request, origin);

    // Commands travel only as POST: a page must not run one by pointing an image or a link at the
    // endpoint.
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    if (!method || std::string_view(method) != "POST") {
      pending->claim();
      return pending->finish_with(405, kJsonType, Json(std::string("Method not allowed")).dump());
    }
    if (!addressed_to_localhost(request)) {
      pending->claim();
      return pending->finish_with(404, kJsonType, Json(std::string("Not found")).dump());
    }

    IpcRequest ipc;
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    if (view) {
      if (const auto* label = static_cast<const std::string*>(g_object_get_data(G_OBJECT(view), kLabelKey))) {
        ipc.webview_label = *label;
      }
      if (const char* uri = webkit_web_view_get_uri(view)) ipc.page_url = uri;
    }
    ipc.command = decoded_command(request);
    ipc.origin = std::move(origin);
    // A page that is not local is refused whatever it sends: its arguments are not even read.
    if (ipc_from_local_page(ipc)) take_arguments(request, ipc);
    events->ipc(std::move(ipc), make_responder(std::move(pending)));
  });
}

void register_one(WebKitWebContext* context, const char* scheme, WebKitURISchemeRequestCallback callback,
                  const std::shared_ptr<Host>& host) {
  webkit_web_context_register_uri_scheme(context, scheme, callback,
                                         glib::to_user_data(std::make_unique<std::shared_ptr<Host>>(host)),
                                         &glib::free_user_data_notify<std::shared_ptr<Host>>);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
}

}  // namespace

void register_schemes(WebKitWebContext* context, std::shared_ptr<Host> host) {
  register_one(context, std::string(kLocalScheme).c_str(), &serve_local, host);
  register_one(context, kIpcScheme, &handle_ipc, host);
}

void set_webview_label(WebKitWebView* view, const std::string& label) {
  g_object_set_data_full(G_OBJECT(view), kLabelKey, glib::to_user_data(std::make_unique<std::string>(label)),
                         &glib::free_user_data_notify<std::string>);
}

}  // namespace shell::gtk
