#include <algorithm>
#include <cctype>
#include <mutex>
#include <string_view>

#include "http_texts.h"
#include "proxy.h"
#include "shared.h"
#include "shell/http.h"
#include "shell/roots.h"
#include "shell/url.h"
#include "transfer.h"

namespace shell::http {
namespace {

// libcurl's global set-up, once, by the first request (it loads the library: libraries_on_demand.cpp).
bool global_init() {
  static std::once_flag once;
  static CURLcode code = CURLE_OK;
  std::call_once(once, [] { code = curl_global_init(CURL_GLOBAL_DEFAULT); });
  return code == CURLE_OK;
}

void lock_shared(CURL*, curl_lock_data data, curl_lock_access, void* user) noexcept {
  static_cast<Client::Shared*>(user)->locks.at(static_cast<size_t>(data)).lock();
}
void unlock_shared(CURL*, curl_lock_data data, void* user) noexcept {
  static_cast<Client::Shared*>(user)->locks.at(static_cast<size_t>(data)).unlock();
}

CURLcode install_roots(CURL*, void* ssl_ctx, void* roots) noexcept {
  return static_cast<const detail::RootStore*>(roots)->install(ssl_ctx) ? CURLE_OK : CURLE_SSL_CERTPROBLEM;
}

bool is_token(std::string_view text) {
  if (text.empty()) return false;
  return std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return std::isalnum(c) != 0 ||
           std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
  });
}

// A value that holds a line break or NUL would end the header early and let the rest become headers
// of its own: such a request cannot be formed.
bool is_header_value(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool valid_headers(const Headers& headers) {
  return std::all_of(headers.begin(), headers.end(), [](const auto& header) {
    return is_token(header.first) && is_header_value(header.second);
  });
}

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// The URL's scheme, lower case: the letters before the first ":".
std::string scheme_of(std::string_view url) {
  auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  std::string scheme;
  for (unsigned char c : url.substr(0, colon)) {
    if (std::isalnum(c) == 0 && c != '+' && c != '-' && c != '.') return {};
    scheme.push_back(static_cast<char>(std::tolower(c)));
  }
  return scheme;
}

HttpResult<detail::SlistPtr> header_list(const Headers& defaults, const Headers& own) {
  detail::SlistPtr list;
  auto add = [&list](const std::string& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (grown == nullptr) return false;
    list.release();
    list.reset(grown);
    return true;
  };
  auto line_of = [](const std::string& name, const std::string& value) {
    return value.empty() ? name + ";" : name + ": " + value;  // "name;" is how libcurl sends an empty value
  };
  for (const auto& header : defaults) {
    bool overridden = std::any_of(own.begin(), own.end(),
                                  [&header](const auto& h) { return same_name(h.first, header.first); });
    if (!overridden && !add(line_of(header.first, header.second))) return Failure::internal;
  }
  for (const auto& [name, value] : own)
    if (!add(line_of(name, value))) return Failure::internal;
  // Without this libcurl may hold a larger body back for a "100 Continue" first.
  if (!add("Expect:")) return Failure::internal;
  return list;
}

}  // namespace

// Building a client only checks its settings: the library itself (libraries_on_demand.cpp), its global
// set-up, the share and the compiled-in roots wait for the first request, which runs on a worker,
// not at start-up.
Result<Client> Client::create(ClientSettings settings) {
  if (!valid_headers(settings.default_headers)) return fail(kBadDefaultHeader);
  if (settings.connect_timeout.count() <= 0 || settings.total_timeout.count() <= 0)
    return fail(kTimeoutsNotPositive);
  auto shared = std::make_shared<Shared>();
  shared->roots = std::make_unique<const detail::RootsOnDemand>(
      settings.system_roots ? std::nullopt : std::optional<std::string_view>(root_certificates()));
  shared->settings = std::move(settings);
  return Client(std::move(shared));
}

namespace {

// The curl share of DNS answers and TLS sessions, made by the client's first request.
HttpResult<CURLSH*> share_of(const Client::Shared& shared) {
  std::call_once(shared.share_made, [&shared] {
    detail::SharePtr share(curl_share_init());
    CURLSH* made = share.get();
    // The lock callbacks get the client's shared part, whose locks live as long as the share.
    void* user = const_cast<Client::Shared*>(&shared);
    if (made != nullptr && curl_share_setopt(made, CURLSHOPT_LOCKFUNC, lock_shared) == CURLSHE_OK &&
        curl_share_setopt(made, CURLSHOPT_UNLOCKFUNC, unlock_shared) == CURLSHE_OK &&
        curl_share_setopt(made, CURLSHOPT_USERDATA, user) == CURLSHE_OK &&
        curl_share_setopt(made, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) == CURLSHE_OK &&
        curl_share_setopt(made, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) == CURLSHE_OK)
      shared.share = std::move(share);
  });
  if (!shared.share) return Failure::internal;
  return shared.share.get();
}

using TransferPtr = std::unique_ptr<Response::Transfer>;

// One request to `url` on a connection of its own, up to its answer head. The total limit counts from
// `started`, the start of the first hop.
HttpResult<TransferPtr> send_once(const std::shared_ptr<const Client::Shared>& shared, const Request& request,
                                  const std::string& url, const RequestLimits& limits,
                                  MonotonicClock::time_point started) {
  const ClientSettings& settings = shared->settings;
  const std::string scheme = scheme_of(url);
  if (scheme != "https" && (settings.https_only || scheme != "http")) return Failure::not_https;

  // Looking up the system's proxy is part of making the connection: it takes from the same time limits.
  const auto hop_started = MonotonicClock::now();
  auto proxy = shared->proxies.choose(url, hop_started + settings.connect_timeout);
  if (!proxy) return Failure::proxy;
  const auto since = [](MonotonicClock::time_point from) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(MonotonicClock::now() - from);
  };
  const auto connect_left =
      std::max<long>(1, static_cast<long>((settings.connect_timeout - since(hop_started)).count()));
  // A total limit of zero given for this request means none at all.
  const auto total = limits.total_timeout.value_or(settings.total_timeout);
  long total_left = 0;
  if (total.count() != 0) {
    total_left = static_cast<long>((total - since(started)).count());
    if (total_left <= 0) return Failure::timed_out;
  }

  auto transfer = std::make_unique<Response::Transfer>();
  Response::Transfer& t = *transfer;
  t.shared = shared;
  t.request_body = request.body;
  t.stall_limited = limits.stall_timeout.count() > 0;
  t.total_limited = total_left != 0;
  t.total_limit_ms = total_left;
  auto list = header_list(settings.default_headers, request.headers);
  if (!list) return list.error();
  t.header_list = std::move(list).value();
  t.easy.reset(curl_easy_init());
  t.multi.reset(curl_multi_init());
  if (!t.easy || !t.multi) return Failure::internal;

  CURL* easy = t.easy.get();
  bool set = true;
  auto opt = [&set](CURLcode code) { set = set && code == CURLE_OK; };
  opt(curl_easy_setopt(easy, CURLOPT_URL, url.c_str()));
  opt(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, settings.https_only ? "https" : "http,https"));
  opt(curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https"));
  opt(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L));
  opt(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
  // HTTP/1.1 only: over HTTP/2 libcurl can wait for the rest of an upload that the server has already
  // answered, and may resend a request the server refused on its stream.
  opt(curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)));
  // One connection per request, closed after its answer: no request can find a reused connection dead
  // and be sent again on another. TLS sessions are still resumed through the share.
  opt(curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L));
  opt(curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L));
  opt(curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, on_request_start));
  opt(curl_easy_setopt(easy, CURLOPT_PREREQDATA, &t));
  opt(curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connect_left));
  opt(curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, total_left));
  if (t.stall_limited) {
    opt(curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L));
    opt(curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stall_timeout.count())));
  }
  // No CA file or directory is loaded: every TLS context gets the client's one parsed store, of the
  // compiled-in set or of the operating system, in place of whatever it holds.
  opt(curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr));
  opt(curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr));
  auto roots = shared->roots->get();
  if (!roots) return Failure::internal;
  opt(curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, install_roots));
  opt(curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, *roots));
  opt(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L));
  opt(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L));
  opt(curl_easy_setopt(easy, CURLOPT_SHARE, shared->share.get()));
  opt(curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L));
  opt(curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.header_list.get()));
  opt(curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header_line));
  opt(curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t));
  opt(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body_data));
  opt(curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t));
  if (request.method == "GET") {
    opt(curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L));
  } else if (request.method == "HEAD") {
    opt(curl_easy_setopt(easy, CURLOPT_NOBODY, 1L));
  } else {
    if (request.method != "POST") opt(curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str()));
    opt(curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.request_body.size())));
    opt(curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t.request_body.c_str()));
  }
  if (proxy->has_value()) opt(curl_easy_setopt(easy, CURLOPT_PROXY, (*proxy)->c_str()));
  if (!set) return Failure::internal;
  if (curl_multi_add_handle(t.multi.get(), easy) != CURLM_OK) return Failure::internal;

  if (auto head = t.await_head(); !head) return head.error();
  return transfer;
}

bool is_followed_status(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The address a redirect answer leads to, resolved against the address it answered.
HttpResult<std::string> redirect_target(const Response::Transfer& answer, const std::string& from) {
  const HeadFraming& head = answer.framing;
  if (head.locations_differ || head.location->empty()) return Failure::bad_answer;
  auto base = Url::parse(from);
  if (!base) return Failure::bad_answer;
  auto next = Url::parse(*head.location, &*base);
  if (!next) return Failure::bad_answer;
  if (next->scheme() != "https") return Failure::redirect_not_https;
  return next->href();
}

}  // namespace

HttpResult<Response> Client::send(const Request& request, const RequestLimits& limits) const {
  if (!is_token(request.method) || !valid_headers(request.headers)) return Failure::bad_request;
  if (!global_init()) return Failure::internal;
  if (auto share = share_of(*shared_); !share) return share.error();
  const bool follows =
      shared_->settings.follow_redirects && (request.method == "GET" || request.method == "HEAD");
  const auto started = MonotonicClock::now();
  std::vector<std::string> asked{request.url};
  for (;;) {
    auto answer = send_once(shared_, request, asked.back(), limits, started);
    if (!answer) return answer.error();
    const Response::Transfer& head = **answer;
    if (!follows || !is_followed_status(head.status) || !head.framing.location) {
      return Response(std::move(answer).value());
    }
    if (asked.size() > static_cast<size_t>(kMaxRedirects)) return Failure::too_many_redirects;
    auto next = redirect_target(head, asked.back());
    if (!next) return next.error();
    if (std::find(asked.begin(), asked.end(), *next) != asked.end()) return Failure::redirect_loop;
    asked.push_back(std::move(*next));
  }
}

}  // namespace shell::http
