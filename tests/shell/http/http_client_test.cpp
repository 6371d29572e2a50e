// The HTTPS client against real TLS servers on 127.0.0.1.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <optional>
#include <thread>

#include "h2_server.h"
#include "test_support.h"

namespace murel::testing {
namespace {

using namespace std::chrono_literals;
using shell::http::Request;

TEST(HttpClient, SendsTheDefaultHeadersOnceWithTheRequestsOwn) {
  TlsServer server(certs_dir(), answer_with(http_answer(200, "{\"authenticated\":true}")));
  auto client = make_client();
  auto response =
      client.send(Request{"GET", server.url("/api/session"), {{"Cookie", "murel_session=abc"}}, ""});
  ASSERT_TRUE(response) << response.error();
  EXPECT_EQ(response->status(), 200);
  EXPECT_EQ(read_all(*response), "{\"authenticated\":true}");

  ASSERT_EQ(server.requests().size(), 1u);
  RequestHead head = parse_request(server.requests()[0]);
  EXPECT_EQ(head.line, "GET /api/session HTTP/1.1");
  EXPECT_EQ(head.values("user-agent"), std::vector<std::string>{"MurelDesktop/0.1.0 (shell; online)"});
  EXPECT_EQ(head.values("user-agent")[0].size(), 34u);
  EXPECT_EQ(head.values("accept"), std::vector<std::string>{"*/*"});
  EXPECT_EQ(head.values("cookie"), std::vector<std::string>{"murel_session=abc"});
  EXPECT_EQ(head.names(), (std::vector<std::string>{"accept", "cookie", "host", "user-agent"}));
}

TEST(HttpClient, ARedirectIsTheAnswerItself) {
  TlsServer server(certs_dir(), answer_with(http_answer(302, "moved", "text/plain")));
  auto response = make_client().send(Request{"GET", server.url("/"), {}, ""});
  ASSERT_TRUE(response) << response.error();
  EXPECT_EQ(response->status(), 302);
  EXPECT_EQ(read_all(*response), "moved");
  EXPECT_EQ(server.requests().size(), 1u);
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
  auto client = make_client();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TlsServer server(certs_dir(), answer_with(c.answer));
    auto response = client.send(Request{"GET", server.url("/"), {}, ""});
    if (c.head_refused) {
      EXPECT_FALSE(response);
      continue;
    }
    ASSERT_TRUE(response) << response.error();
    EXPECT_EQ(response->status(), 200);
    std::optional<std::string> body;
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
  for (const std::string& url : {"http://127.0.0.1:" + port + "/", "HTTP://127.0.0.1:" + port + "/",
                                 "127.0.0.1:" + port + "/", "ftp://127.0.0.1:" + port + "/",
                                 " https://127.0.0.1:" + port + "/", "ws://127.0.0.1:" + port + "/"}) {
    auto response = make_client().send(Request{"GET", url, {}, ""});
    EXPECT_FALSE(response) << url;
  }
  EXPECT_FALSE(listener.connected());
}

TEST(HttpClient, RefusesAServerOfAnUntrustedCa) {
  TlsServer server(certs_dir(), answer_with(http_answer(200, "{}")), ServerCert::untrusted);
  auto response = make_client().send(Request{"GET", server.url("/"), {}, ""});
  EXPECT_FALSE(response);
  EXPECT_EQ(server.connections(), 1);
  EXPECT_TRUE(server.requests().empty());
}

TEST(HttpClient, TheEnvironmentCannotAddARoot) {
  TlsServer server(certs_dir(), answer_with(http_answer(200, "{}")), ServerCert::untrusted);
  const std::string file = certs_dir() + "/other-ca.pem";
  const std::string dir = certs_dir() + "/other-ca-dir";
  for (const char* name : {"SSL_CERT_FILE", "CURL_CA_BUNDLE"}) setenv(name, file.c_str(), 1);
  setenv("SSL_CERT_DIR", dir.c_str(), 1);
  auto response = make_client().send(Request{"GET", server.url("/"), {}, ""});
  for (const char* name : {"SSL_CERT_FILE", "CURL_CA_BUNDLE", "SSL_CERT_DIR"}) unsetenv(name);
  EXPECT_FALSE(response);
  EXPECT_TRUE(server.requests().empty());
}

TEST(HttpClient, RefusesHeadersThatWouldSplitTheRequest) {
  TlsServer server(certs_dir(), answer_with(http_answer(200, "{}")));
  auto client = make_client();
  for (const auto& header : std::vector<std::pair<std::string, std::string>>{
           {"Cookie", "murel_session=abc\r\nX-Injected: 1"},
           {"Cookie", "murel_session=abc\nX-Injected: 1"},
           {"Cookie", std::string("a\0b", 3)},
           {"Bad Name", "1"},
           {"", "1"},
       }) {
    EXPECT_FALSE(client.send(Request{"GET", server.url("/"), {header}, ""})) << header.first << header.second;
  }
  EXPECT_EQ(server.connections(), 0);
}

TEST(HttpClient, APeerThatNeverSpeaksTlsFailsAtTheConnectTimeout) {
  TcpListener listener;  // the kernel accepts the connection; no TLS handshake ever comes
  auto settings = web_client_settings();
  settings.connect_timeout = 300ms;
  auto response = make_client(settings).send(
      Request{"GET", "https://127.0.0.1:" + std::to_string(listener.port()) + "/", {}, ""});
  EXPECT_FALSE(response);
  EXPECT_TRUE(listener.connected());
}

TEST(HttpClient, AServerThatNeverAnswersFailsAtTheTotalTimeout) {
  std::promise<bool> closed;
  TlsServer server(certs_dir(),
                   [&closed](Exchange& exchange) { closed.set_value(exchange.wait_for_close(20s)); });
  auto settings = web_client_settings();
  settings.total_timeout = 3s;  // room for the handshake on a busy machine
  auto response = make_client(settings).send(Request{"GET", server.url("/"), {}, ""});
  EXPECT_FALSE(response);
  auto client_closed = closed.get_future();
  ASSERT_EQ(client_closed.wait_for(30s), std::future_status::ready) << "the request never reached the server";
  EXPECT_TRUE(client_closed.get());  // the client gave up and closed the connection
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST(HttpClient, AStalledBodyFailsAtTheTotalTimeout) {
  TlsServer server(certs_dir(), [](Exchange& exchange) {
    exchange.send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"par");
    exchange.wait_for_close(20s);
  });
  auto settings = web_client_settings();
  settings.total_timeout = 3s;  // room for the handshake on a busy machine; the body never completes
  auto response = make_client(settings).send(Request{"GET", server.url("/"), {}, ""});
  ASSERT_TRUE(response) << response.error();
  bool failed = false;
  for (int i = 0; i < 10 && !failed; ++i) {
    auto chunk = response->next_chunk();
    ASSERT_TRUE(!chunk || chunk->has_value()) << "a cut body must not look complete";
    failed = !chunk;
  }
  EXPECT_TRUE(failed);
}

TEST(HttpClient, AReaderThatStopsLeavesTheRestUnread) {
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
  auto [failed, sent] = result.get();
  EXPECT_TRUE(failed);
  EXPECT_LT(sent, kEndlessBodyCap);
}

// A server that offers HTTP/2 and answers before it has read the request body: the answer completes the
// request (over HTTP/2 libcurl would wait for the rest of the upload until the total time-out).
TEST(HttpClient, APostAnsweredBeforeItsBodyWentOutCompletesWithThatAnswer) {
  EarlyAnswerServer server;
  auto settings = web_client_settings();
  settings.total_timeout = 30s;
  auto response = make_client(settings).send(Request{"POST",
                                                     server.url("/api/desktop/exchange"),
                                                     {{"Content-Type", "application/json"}},
                                                     std::string(8u << 20, ' ')});
  ASSERT_TRUE(response) << response.error();
  EXPECT_EQ(response->status(), 200);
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
        if (response && response->status() == 200 && read_all(*response) == "{\"ok\":true}") ++good;
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(good.load(), 18);
}

TEST(HttpClient, RejectsSettingsThatCannotWork) {
  auto bad_header = web_client_settings();
  bad_header.default_headers.emplace_back("user-agent", "x\r\ny");
  EXPECT_FALSE(shell::http::Client::create(bad_header));
  auto no_time = web_client_settings();
  no_time.total_timeout = 0ms;
  EXPECT_FALSE(shell::http::Client::create(no_time));
}

}  // namespace
}  // namespace murel::testing
