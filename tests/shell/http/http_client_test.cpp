// The HTTPS client against real TLS servers on 127.0.0.1.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "h2_server.h"
#include "http_texts.h"
#include "roots_store.h"
#include "test_support.h"

namespace murel::testing {
namespace {

using namespace std::chrono_literals;
using shell::http::Failure;
using shell::http::Request;

TEST(HttpClient, SendsTheDefaultHeadersOnceWithTheRequestsOwn) {
  // The answer is the same whatever arrives, so everything checked below comes from the recorded
  // request.
  TlsServer server(certs_dir(), answer_with(http_answer(200, "{\"authenticated\":true}")));
  auto client = make_client();
  // The request adds its own Cookie on top of the client's default headers.
  auto response =
      client.send(Request{"GET", server.url("/api/session"), {{"Cookie", "murel_session=abc"}}, ""});
  ASSERT_TRUE(response) << response.error();
  EXPECT_EQ(response->status(), 200);
  EXPECT_EQ(read_all(*response), "{\"authenticated\":true}");

  // Exactly one request reached the server, so nothing was retried.
  ASSERT_EQ(server.requests().size(), 1u);
  RequestHead head = parse_request(server.requests()[0]);
  EXPECT_EQ(head.line, "GET /api/session HTTP/1.1");
  // A single value shows the default user agent is sent once, not once per source.
  EXPECT_EQ(head.values("user-agent"), std::vector<std::string>{"MurelDesktop/0.1.0 (shell; online)"});
  EXPECT_EQ(head.values("user-agent")[0].size(), 34u);
  EXPECT_EQ(head.values("accept"), std::vector<std::string>{"*/*"});
  EXPECT_EQ(head.values("cookie"), std::vector<std::string>{"murel_session=abc"});
  // The exact name list shows the request carried these four headers and nothing else.
  EXPECT_EQ(head.names(), (std::vector<std::string>{"accept", "cookie", "host", "user-agent"}));
}

TEST(HttpClient, ARedirectIsTheAnswerItself) {
  TlsServer server(certs_dir(), answer_with(http_answer(302, "moved", "text/plain")));
  // A client made with make_client does not follow redirects, so the 302 and its own body are the
  // result.
  auto response = make_client().send(Request{"GET", server.url("/"), {}, ""});
  ASSERT_TRUE(response) << response.error();
  EXPECT_EQ(response->status(), 302);
  EXPECT_EQ(read_all(*response), "moved");
  // Only one request arrived, confirming the Location was not fetched.
  EXPECT_EQ(server.requests().size(), 1u);
}

// A server whose answers depend on the path: the answer given for it, else 404.
Handler routes(std::map<std::string, std::string> answers) {
  return [answers = std::move(answers)](Exchange& exchange) {
    const std::string& request = exchange.request();
    // With "GET /one HTTP/1.1", start is 4, the next space is at 8, and the path is substr(4, 4),
    // which is "/one".
    const size_t start = request.find(' ') + 1;
    const std::string path = request.substr(start, request.find(' ', start) - start);
    auto answer = answers.find(path);
    // A path with no entry gets a 404, so a redirect to an unexpected place shows up as a failed
    // case.
    exchange.send(answer != answers.end() ? answer->second : http_answer(404, "none", "text/plain"));
  };
}

std::string redirect(int status, std::string_view location) {
  // Content-Length 5 matches the five bytes of "moved", and the connection closes after each
  // answer.
  return "HTTP/1.1 " + std::to_string(status) + " Moved\r\nLocation: " + std::string(location) +
         "\r\nContent-Length: 5\r\nConnection: close\r\n\r\nmoved";
}

shell::http::ClientSettings following() {
  auto settings = web_client_settings();
  // Only this flag differs from the web settings used everywhere else, so its effect is isolated.
  settings.follow_redirects = true;
  return settings;
}

// A client that follows redirects follows only to https, five at most, never in a circle, and checks
// each hop as the first: its certificate against the same roots, a plain port never reached.
TEST(HttpClient, FollowsRedirectsToHttpsOnlyFiveAtMost) {
  // This plain TCP port is only there to prove, at the end, that a redirect to http was never
  // followed to it.
  TcpListener plain;
  TlsServer other(certs_dir(), answer_with(http_answer(200, "elsewhere", "text/plain")));
  // This server's certificate is from a CA the client does not trust.
  TlsServer untrusted(certs_dir(), answer_with(http_answer(200, "no", "text/plain")), ServerCert::untrusted);
  std::map<std::string, std::string> answers = {
      {"/end", http_answer(200, "end", "text/plain")},
      {"/one", redirect(302, "/end")},
      {"/two", redirect(301, "one")},  // relative to the address it answered
      {"/see-other", redirect(303, "/end")},
      {"/temporary", redirect(307, "/end")},
      {"/permanent", redirect(308, "/end")},
      {"/other-host", redirect(302, other.url("/x"))},
      {"/to-http", redirect(302, "http://127.0.0.1:" + std::to_string(plain.port()) + "/end")},
      {"/to-untrusted", redirect(302, untrusted.url("/x"))},
      {"/loop-a", redirect(302, "/loop-b")},
      {"/loop-b", redirect(302, "/loop-a")},
      {"/self", redirect(302, "/self")},
      {"/not-modified", "HTTP/1.1 304 Not Modified\r\nLocation: /end\r\nConnection: close\r\n\r\n"},
      {"/no-location", "HTTP/1.1 302 Found\r\nContent-Length: 4\r\nConnection: close\r\n\r\nhere"},
      {"/two-locations",
       "HTTP/1.1 302 Found\r\nLocation: /end\r\nLocation: /one\r\nContent-Length: 0\r\n\r\n"},
  };
  // /hop1 leads to /hop2 and so on up to /hop6, which goes to /end. Starting at /hop2 takes 5
  // redirects and succeeds, while /hop1 takes 6 and fails as too many.
  for (int hop = 1; hop <= 6; ++hop)
    answers["/hop" + std::to_string(hop)] =
        redirect(302, hop == 6 ? "/end" : "/hop" + std::to_string(hop + 1));
  TlsServer server(certs_dir(), routes(answers));
  const struct {
    const char* path;
    std::optional<int> status;  // none: the request fails with `failure`
    std::string body;
    // The default failure is only read for cases without a status.
    Failure failure = Failure::internal;
  } cases[] = {
      {"/one", 200, "end"},
      {"/two", 200, "end"},
      {"/see-other", 200, "end"},
      {"/temporary", 200, "end"},
      {"/permanent", 200, "end"},
      {"/other-host", 200, "elsewhere"},
      {"/hop2", 200, "end"},  // five redirects
      {"/hop1", std::nullopt, "", Failure::too_many_redirects},
      {"/to-http", std::nullopt, "", Failure::redirect_not_https},
      {"/to-untrusted", std::nullopt, "", Failure::tls},
      {"/loop-a", std::nullopt, "", Failure::redirect_loop},
      {"/self", std::nullopt, "", Failure::redirect_loop},
      {"/not-modified", 304, ""},
      {"/no-location", 302, "here"},
      {"/two-locations", std::nullopt, "", Failure::bad_answer},
  };
  // One client serves every case in turn, so a case relies on nothing left over from the previous
  // one.
  auto client = make_client(following());
  // A 304, or a 302 without Location, is returned as it stands. Two Location headers make the
  // answer unusable.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto response = client.send(Request{"GET", server.url(c.path), {}, ""});
    // The cases expected to fail must fail at send with the listed kind, not while reading a body.
    if (!c.status) {
      ASSERT_FALSE(response);
      EXPECT_EQ(response.error(), c.failure);
      continue;
    }
    ASSERT_TRUE(response) << response.error();
    EXPECT_EQ(response->status(), *c.status);
    EXPECT_EQ(read_all(*response), c.body);
  }
  // After all cases the plain port is still untouched, so /to-http was refused before any
  // connection.
  EXPECT_FALSE(plain.connected()) << "the plain port was contacted";
  // The redirect to the untrusted server failed in TLS before any request was sent to it.
  EXPECT_TRUE(untrusted.requests().empty());
}

TEST(HttpClient, ARedirectedHopCarriesTheSameHeadersAndOnlyGetAndHeadFollow) {
  TlsServer server(certs_dir(),
                   routes({{"/start", redirect(307, "/end")}, {"/end", http_answer(200, "end")}}));
  auto client = make_client(following());
  auto got = client.send(Request{"GET", server.url("/start"), {{"X-Test", "1"}}, ""});
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(read_all(*got), "end");
  // Both hops reached the same server, so its second recorded request is the redirected one.
  ASSERT_EQ(server.requests().size(), 2u);
  RequestHead second = parse_request(server.requests()[1]);
  EXPECT_EQ(second.line, "GET /end HTTP/1.1");
  // The request's own header is carried onto the redirected hop, like the default user agent
  // below.
  EXPECT_EQ(second.values("x-test"), std::vector<std::string>{"1"});
  EXPECT_EQ(second.values("user-agent"), std::vector<std::string>{"MurelDesktop/0.1.0 (shell; online)"});

  // A POST's body is never sent a second time, to that server or another.
  auto posted = client.send(Request{"POST", server.url("/start"), {}, "{}"});
  ASSERT_TRUE(posted) << posted.error();
  // The 307 to a POST is not followed; the client returns it as the answer.
  EXPECT_EQ(posted->status(), 307);
  // One more request arrived: the first exchange made 2, and this POST only 1.
  EXPECT_EQ(server.requests().size(), 3u);
}

TEST(HttpClient, ChunkedBodyArrivesWholeAndTrailersAreSkipped) {
  TlsServer server(certs_dir(),
                   answer_with("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTrailer: X-Sum\r\n\r\n"
                               "3\r\nabc\r\n3\r\ndef\r\n0\r\nX-Sum: 1\r\n\r\n"));
  auto response = make_client().send(Request{"GET", server.url("/"), {}, ""});
  ASSERT_TRUE(response) << response.error();
  EXPECT_EQ(read_all(*response), "abcdef");
}

// An answer whose head can be read as more than one body length keeps its status but never gives a
// body; heads that say one thing in several ways are read as usual.
TEST(HttpClient, AnAnswerOfAmbiguousLengthIsAFailedRead) {
  struct Case {
    const char* name;
    std::string answer;
    std::optional<std::string> body;  // none: the read fails
    bool head_refused = false;        // libcurl itself refuses the head: the send fails
  };
  // Repeated or listed lengths that agree are accepted. Only disagreement, a length with a chunked
  // coding, or an unreadable length makes the body unusable.
  const std::vector<Case> cases = {
      {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 2\r\n\r\nabc", std::nullopt},
      {"a list of two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2,3\r\n\r\nabc", std::nullopt},
      {"a length that is no number", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: x\r\n\r\nabc",
       std::nullopt, true},
      {"a length folded onto the next line", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n 2\r\n\r\nabc",
       std::nullopt},
      {"a length and a coding",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 1\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
       std::nullopt},
      {"a length and a coding after an interim head",
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 3\r\nTransfer-Encoding: "
       "chunked\r\n\r\n"
       "3\r\nabc\r\n0\r\n\r\n",
       std::nullopt},
      {"a second status line inside the head",
       "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nabc",
       std::nullopt, true},
      {"a length beyond 63 bits",
       "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 18446744073709551619\r\n\r\nabc",
       std::nullopt},
      {"one length repeated", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 003\r\n\r\nabc",
       "abc"},
      {"one length listed twice", "HTTP/1.1 200 OK\r\nContent-Length: 3, 3\r\n\r\nabc", "abc"},
      {"an interim head's length does not count",
       "HTTP/1.1 100 Continue\r\nContent-Length: 9\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc",
       "abc"},
      {"a trailer named like a length",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\nContent-Length: 7\r\n\r\n",
       "abc"},
  };
  // One client is reused while each case gets its own server, so each answer is the first on a
  // fresh connection.
  auto client = make_client();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TlsServer server(certs_dir(), answer_with(c.answer));
    auto response = client.send(Request{"GET", server.url("/"), {}, ""});
    // For these cases the head itself is refused, so the send already fails and there is no status
    // to check.
    if (c.head_refused) {
      EXPECT_FALSE(response);
      continue;
    }
    ASSERT_TRUE(response) << response.error();
    // An ambiguous head still yields a response with its status 200; the failure only comes when
    // the body is read.
    EXPECT_EQ(response->status(), 200);
    std::optional<std::string> body;
    // A read that throws std::runtime_error leaves body empty, and that is how the nullopt cases
    // compare equal.
    try {
      body = read_all(*response);
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(body, c.body);
  }
}

TEST(HttpClient, RefusesEveryAddressButHttpsBeforeConnecting) {
  TcpListener listener;
  const std::string port = std::to_string(listener.port());
  // Refused forms include plain http in either case, no scheme, other schemes, and https behind a
  // leading space.
  for (const std::string& url : {"http://127.0.0.1:" + port + "/", "HTTP://127.0.0.1:" + port + "/",
                                 "127.0.0.1:" + port + "/", "ftp://127.0.0.1:" + port + "/",
                                 " https://127.0.0.1:" + port + "/", "ws://127.0.0.1:" + port + "/"}) {
    auto response = make_client().send(Request{"GET", url, {}, ""});
    ASSERT_FALSE(response) << url;
    // Every one fails as not_https, not as a connection or parse failure.
    EXPECT_EQ(response.error(), Failure::not_https) << url;
  }
  // The listener never saw a connection, so the scheme check runs before any connect.
  EXPECT_FALSE(listener.connected());
}

TEST(HttpClient, RefusesAServerOfAnUntrustedCa) {
  TlsServer server(certs_dir(), answer_with(http_answer(200, "{}")), ServerCert::untrusted);
  auto response = make_client().send(Request{"GET", server.url("/"), {}, ""});
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error(), Failure::tls);
  // One connection was made, so the refusal came from the TLS handshake itself.
  EXPECT_EQ(server.connections(), 1);
  // No request was sent, so nothing of it left the client before the certificate check failed.
  EXPECT_TRUE(server.requests().empty());
}

TEST(HttpClient, TheEnvironmentCannotAddARoot) {
  TlsServer server(certs_dir(), answer_with(http_answer(200, "{}")), ServerCert::untrusted);
  const std::string file = certs_dir() + "/other-ca.pem";
  const std::string dir = certs_dir() + "/other-ca-dir";
  // The variables point at the CA that signed the untrusted server, so a successful request would
  // mean the environment was read.
  for (const char* name : {"SSL_CERT_FILE", "CURL_CA_BUNDLE"}) setenv(name, file.c_str(), 1);
  setenv("SSL_CERT_DIR", dir.c_str(), 1);
  auto response = make_client().send(Request{"GET", server.url("/"), {}, ""});
  // The variables are cleared right after the send because they change the whole process and would
  // leak into later tests.
  for (const char* name : {"SSL_CERT_FILE", "CURL_CA_BUNDLE", "SSL_CERT_DIR"}) unsetenv(name);
  EXPECT_FALSE(response);
  EXPECT_TRUE(server.requests().empty());
}

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The system's store, read once per client and shared by its connections: its file, whose certificates
// are decoded as chains ask for them (or loaded whole when it holds trust settings), and its hashed
// directory. Each connection trusts what they hold and nothing else; a file that cannot be read whole
// adds nothing.
TEST(HttpClient, TheSystemStoreTrustsItsFileAndDirectoryOnEveryConnection) {
  TlsServer ours(certs_dir(), answer_with(http_answer(200, "{}")));
  TlsServer other(certs_dir(), answer_with(http_answer(200, "{}")), ServerCert::untrusted);
  // mkdtemp replaces the trailing XXXXXX in place, so folder then names the new directory.
  char folder[] = "/tmp/system-store-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string both = std::string(folder) + "/both.pem";
  // The bundle holds both CAs, so a client reading it must trust both servers.
  std::ofstream(both) << file_text(certs_dir() + "/ca.pem") << file_text(certs_dir() + "/other-ca.pem");
  const std::string broken = std::string(folder) + "/broken.pem";
  // The broken file starts with our full CA but ends in an unterminated block. Even that complete
  // first certificate must then go untrusted.
  std::ofstream(broken) << file_text(certs_dir() + "/ca.pem") << "-----BEGIN CERTIFICATE-----\nMIIB\n";
  struct Case {
    const char* label;
    std::string file;
    std::string directory;
    bool trusts_ours;
    bool trusts_other;
  };
  for (const Case& c : std::vector<Case>{
           {"file", certs_dir() + "/ca.pem", "/nonexistent", true, false},
           {"file of two", both, "/nonexistent", true, true},
           {"file with trust settings", certs_dir() + "/ca-trusted.pem", "/nonexistent", true, false},
           {"directory", "/nonexistent", certs_dir() + "/other-ca-dir", false, true},
           {"broken file beside the directory", broken, certs_dir() + "/other-ca-dir", false, true},
           {"neither", "/nonexistent", "/nonexistent", false, false},
       }) {
    // The variables are set before Client::create because the system store is read when the client
    // is made.
    setenv("SSL_CERT_FILE", c.file.c_str(), 1);
    setenv("SSL_CERT_DIR", c.directory.c_str(), 1);
    shell::http::ClientSettings settings;
    settings.system_roots = true;
    auto client = shell::http::Client::create(settings);
    ASSERT_TRUE(client) << client.error();
    // A second round checks that later connections trust exactly what the first did, not more or
    // less.
    for (int round = 0; round < 2; ++round) {
      auto to_ours = client->send(Request{"GET", ours.url("/"), {}, ""});
      auto to_other = client->send(Request{"GET", other.url("/"), {}, ""});
      EXPECT_EQ(static_cast<bool>(to_ours), c.trusts_ours) << c.label << ", round " << round;
      EXPECT_EQ(static_cast<bool>(to_other), c.trusts_other) << c.label << ", round " << round;
      // A refused server fails as tls, never as a connection or timeout failure.
      if (!to_ours) EXPECT_EQ(to_ours.error(), Failure::tls) << c.label;
      if (!to_other) EXPECT_EQ(to_other.error(), Failure::tls) << c.label;
    }
  }
  for (const char* name : {"SSL_CERT_FILE", "SSL_CERT_DIR"}) unsetenv(name);
  // The temporary folder and both bundles are removed, and the variables were already cleared
  // above.
  std::filesystem::remove_all(folder);
}

std::string pem_block(const char* body) {
  // The body is wrapped between the PEM markers so each case only spells out its encoded bytes.
  return std::string("-----BEGIN CERTIFICATE-----\n") + body + "\n-----END CERTIFICATE-----\n";
}

// A bundle is read for its blocks and subjects up front, and refused when that fails: a certificate
// whose fields run past their ends or stop short is unusable, and a block that never ends unreadable.
TEST(RootStore, ReadsTheBundleUpFrontAndRefusesABrokenOne) {
  using shell::http::detail::RootStore;
  const std::string ca = file_text(certs_dir() + "/ca.pem");
  const std::string trusted = file_text(certs_dir() + "/ca-trusted.pem");
  struct Case {
    const char* label;
    std::string bundle;
    std::string error;  // empty: the store is made
  };
  for (const Case& c : std::vector<Case>{
           {"one certificate", ca, ""},
           {"with trust settings", trusted, ""},
           {"empty", "", shell::http::kRootsEmpty},
           {"no block", "no certificate here\n", shell::http::kRootsEmpty},
           {"a block that never ends", "-----BEGIN CERTIFICATE-----\nMIIB\n", shell::http::kRootsUnreadable},
           {"a length past the end", ca + pem_block("MIL//w=="), shell::http::kRootUnusable},
           {"a length of four bytes past the end", pem_block("MIT/////AA=="), shell::http::kRootUnusable},
           {"an indefinite length", pem_block("MIAAAA=="), shell::http::kRootUnusable},
           {"fields that stop short", pem_block("MAMwAQI="), shell::http::kRootUnusable},
           {"no subject", pem_block("MAowCKADAgECAgEA"), shell::http::kRootUnusable},
       }) {
    auto store = RootStore::parse(c.bundle);
    // A parsed store maps to an empty string, so one comparison covers both success and the
    // expected error.
    EXPECT_EQ(store ? std::string() : store.error(), c.error) << c.label;
  }
}

TEST(HttpClient, RefusesHeadersThatWouldSplitTheRequest) {
  TlsServer server(certs_dir(), answer_with(http_answer(200, "{}")));
  auto client = make_client();
  // The values hold a CR LF pair, a bare LF and a NUL, and the names hold a space or nothing at
  // all.
  for (const auto& header : std::vector<std::pair<std::string, std::string>>{
           {"Cookie", "murel_session=abc\r\nX-Injected: 1"},
           {"Cookie", "murel_session=abc\nX-Injected: 1"},
           {"Cookie", std::string("a\0b", 3)},
           {"Bad Name", "1"},
           {"", "1"},
       }) {
    auto response = client.send(Request{"GET", server.url("/"), {header}, ""});
    ASSERT_FALSE(response) << header.first << header.second;
    EXPECT_EQ(response.error(), Failure::bad_request);
  }
  // No connection was opened, so every bad header was refused before connecting.
  EXPECT_EQ(server.connections(), 0);
}

TEST(HttpClient, APeerThatNeverSpeaksTlsFailsAtTheConnectTimeout) {
  TcpListener listener;  // the kernel accepts the connection; no TLS handshake ever comes
  auto settings = web_client_settings();
  // The connect time-out also covers the TLS handshake here, since the TCP connect itself
  // succeeds.
  settings.connect_timeout = 300ms;
  auto response = make_client(settings).send(
      Request{"GET", "https://127.0.0.1:" + std::to_string(listener.port()) + "/", {}, ""});
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error(), Failure::timed_out);
  // The listener did accept, proving the 300ms limit ran out during the handshake wait.
  EXPECT_TRUE(listener.connected());
}

TEST(HttpClient, AServerThatNeverAnswersFailsAtTheTotalTimeout) {
  std::promise<bool> closed;
  TlsServer server(certs_dir(),
                   [&closed](Exchange& exchange) { closed.set_value(exchange.wait_for_close(20s)); });
  auto settings = web_client_settings();
  settings.total_timeout = 3s;  // room for the handshake on a busy machine
  auto response = make_client(settings).send(Request{"GET", server.url("/"), {}, ""});
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error(), Failure::timed_out);
  auto client_closed = closed.get_future();
  // The 30s wait allows for the client's 3s limit plus slack, and failing it means the handler
  // never ran.
  ASSERT_EQ(client_closed.wait_for(30s), std::future_status::ready) << "the request never reached the server";
  EXPECT_TRUE(client_closed.get());  // the client gave up and closed the connection
  // The request did arrive once, so the failure came from the missing answer, not the send.
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST(HttpClient, AStalledBodyFailsAtTheTotalTimeout) {
  TlsServer server(certs_dir(), [](Exchange& exchange) {
    // The head promises 100 bytes but only 5 follow, so the body can never complete.
    exchange.send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"par");
    exchange.wait_for_close(20s);
  });
  auto settings = web_client_settings();
  settings.total_timeout = 3s;  // room for the handshake on a busy machine; the body never completes
  auto response = make_client(settings).send(Request{"GET", server.url("/"), {}, ""});
  ASSERT_TRUE(response) << response.error();
  bool failed = false;
  // At most 10 chunks are read. Each must be a piece of body or an error, because a success with
  // no chunk would mean the body ended.
  for (int i = 0; i < 10 && !failed; ++i) {
    auto chunk = response->next_chunk();
    ASSERT_TRUE(!chunk || chunk->has_value()) << "a cut body must not look complete";
    failed = !chunk;
    if (failed) EXPECT_EQ(chunk.error(), Failure::timed_out);
  }
  EXPECT_TRUE(failed);
}

TEST(HttpClient, ABodyThatStopsFailsAtTheStallLimitAsAStall) {
  TlsServer server(certs_dir(), [](Exchange& exchange) {
    exchange.send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nsome");
    exchange.wait_for_close(20s);
  });
  auto response = make_client().send(Request{"GET", server.url("/"), {}, ""},
                                     shell::http::RequestLimits{.total_timeout = 0ms, .stall_timeout = 1s});
  ASSERT_TRUE(response) << response.error();
  auto chunk = response->next_chunk();
  // The four bytes sent arrive first; only the wait for more fails.
  ASSERT_TRUE(chunk && chunk->has_value());
  chunk = response->next_chunk();
  ASSERT_FALSE(chunk);
  // The stall is reported as stalled, not timed_out, so a caller can tell the two apart.
  EXPECT_EQ(chunk.error(), Failure::stalled);
}

// What a caller learns of a request that failed: the kind, for it to word.
TEST(HttpClient, NamesTheKindOfEachFailure) {
  uint16_t closed_port = 0;
  {
    TcpListener gone;
    // The listener closes when its scope ends, leaving a port that refuses connections.
    closed_port = gone.port();
  }
  TlsServer ambiguous(certs_dir(),
                      answer_with("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 2\r\n\r\nabc"));
  TlsServer cut(certs_dir(),
                answer_with("HTTP/1.1 200 OK\r\nContent-Length: 9\r\nConnection: close\r\n\r\nabc"));
  // This server accepts the request and closes without writing anything.
  TlsServer silent_close(certs_dir(), [](Exchange& exchange) { exchange.close_connection(); });
  const struct {
    const char* name;
    std::string url;
    Failure failure;
  } cases[] = {
      {"a name that does not exist", "https://murel-test.invalid/", Failure::name_not_resolved},
      {"a port nobody listens on", "https://127.0.0.1:" + std::to_string(closed_port) + "/",
       Failure::connection_refused},
      {"a head of two lengths", ambiguous.url("/"), Failure::bad_answer},
      {"a body cut short", cut.url("/"), Failure::connection_lost},
      {"a connection closed without an answer", silent_close.url("/"), Failure::connection_lost},
  };
  auto client = make_client();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto response = client.send(Request{"GET", c.url, {}, ""});
    // A failure may come from send or from reading the body, so a response is drained until its
    // error appears.
    if (response) {
      auto body = response->next_chunk();
      while (body && body->has_value()) body = response->next_chunk();
      ASSERT_FALSE(body);
      EXPECT_EQ(body.error(), c.failure);
    } else {
      EXPECT_EQ(response.error(), c.failure);
    }
  }
}

TEST(HttpClient, AReaderThatStopsLeavesTheRestUnread) {
  // The promise carries whether the server's writes failed and how many body bytes it managed to
  // send.
  std::promise<std::pair<bool, size_t>> outcome;  // (the server's writes failed, bytes it managed to send)
  TlsServer server(certs_dir(), endless_chunked_body(outcome, "", 0x4000));
  {
    auto response = make_client().send(Request{"GET", server.url("/"), {}, ""});
    ASSERT_TRUE(response) << response.error();
    auto first = response->next_chunk();
    ASSERT_TRUE(first && first->has_value());
  }  // the answer is dropped here with nearly all of its body unread
  auto result = outcome.get_future();
  ASSERT_EQ(result.wait_for(30s), std::future_status::ready) << "the server is still sending";
  // The server's writes failing before kEndlessBodyCap shows the dropped answer closed the
  // connection instead of reading on.
  auto [failed, sent] = result.get();
  EXPECT_TRUE(failed);
  EXPECT_LT(sent, kEndlessBodyCap);
}

// A server that offers HTTP/2 and answers before it has read the request body: the answer completes the
// request (over HTTP/2 libcurl would wait for the rest of the upload until the total time-out).
TEST(HttpClient, APostAnsweredBeforeItsBodyWentOutCompletesWithThatAnswer) {
  EarlyAnswerServer server;
  auto settings = web_client_settings();
  // A long total time-out makes a stall show up as a failure instead of hiding behind a short
  // limit.
  settings.total_timeout = 30s;
  auto response = make_client(settings).send(Request{"POST",
                                                     server.url("/api/desktop/exchange"),
                                                     {{"Content-Type", "application/json"}},
                                                     std::string(8u << 20, ' ')});
  ASSERT_TRUE(response) << response.error();
  EXPECT_EQ(response->status(), 200);
  // The server's early answer is the whole result even though most of the upload was never sent.
  EXPECT_EQ(read_all(*response), R"({"early":true,"version":"1.1"})");
}

TEST(HttpClient, ServesManyThreadsAtOnce) {
  TlsServer server(certs_dir(), answer_with(http_answer(200, "{\"ok\":true}")));
  auto client = make_client();
  std::atomic<int> good{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 3; ++i) {
        auto response = client.send(Request{"GET", server.url("/"), {}, ""});
        // A request only counts if its status and its full body are both right.
        if (response && response->status() == 200 && read_all(*response) == "{\"ok\":true}") ++good;
      }
    });
  for (auto& thread : threads) thread.join();
  // 6 threads times 3 requests gives 18 good responses.
  EXPECT_EQ(good.load(), 18);
}

TEST(HttpClient, RejectsSettingsThatCannotWork) {
  auto bad_header = web_client_settings();
  // A default header whose value holds CR LF makes Client::create fail before any request is made.
  bad_header.default_headers.emplace_back("user-agent", "x\r\ny");
  EXPECT_FALSE(shell::http::Client::create(bad_header));
  auto no_time = web_client_settings();
  // A zero total time-out in the client settings is refused as well.
  no_time.total_timeout = 0ms;
  EXPECT_FALSE(shell::http::Client::create(no_time));
}

}  // namespace
}  // namespace murel::testing
