// post_api and read_api_response against a real TLS server on 127.0.0.1.
#include "web_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <optional>

#include "model/state.h"
#include "test_support.h"
#include "web_client_body.h"

namespace murel::testing {
namespace {

using namespace std::chrono_literals;
using shell::Json;

// Builds a State around a client made from the given HTTP client settings, so tests that need
// shorter timeouts can pass their own settings and the rest use web_client_settings().
State make_state(shell::http::ClientSettings settings = web_client_settings()) {
  return State(make_client(settings));
}

// Returns a JSON string literal whose whole length, quotes included, is exactly size. For 65536
// that is two quotes around 65534 'x' characters. Callers pass sizes of at least 2.
std::string json_text_of_size(size_t size) { return "\"" + std::string(size - 2, 'x') + "\""; }

// One raw HTTP response and what post_api must make of it: either failure holds the expected error
// text, or value holds the expected parsed JSON.
struct AnswerCase {
  const char* name;
  std::string answer;                  // the raw bytes the server sends
  std::optional<std::string> failure;  // the expected failure text, or none
  // Defaults to JSON null and is compared only when failure is empty.
  Json value = nullptr;                // the expected value when there is no failure
};

// The cases show the order of the checks. An oversized body fails as too large even with status
// 500 or a non-JSON body, so size is checked first. A 401 carrying HTML fails as not JSON rather
// than refused, so parsing comes before the status. Only a boolean false "ok" on a successful
// status is refused; "ok" given as a text, 0 or null passes.
TEST(WebClient, JudgesEachAnswerByItsSizeThenItsJsonThenItsStatusThenOk) {
  // Written out by hand with Content-Length 65537 and a 65537-byte body (two quotes around 65535
  // 'x'), one byte past the 65536 limit that the "exactly the limit" case reaches.
  const std::string too_large = "HTTP/1.1 200 OK\r\nContent-Length: 65537\r\n\r\n" + json_text_of_size(65537);
  // The declared Content-Type plays no part: HTML labelled as JSON is refused and JSON labelled as
  // HTML is accepted. The body must be exactly one JSON value with only whitespace around it, so
  // trailing text, a second value, a NUL or a byte-order mark are refused. Broken framing (a short
  // body, a bad chunk size, conflicting or combined lengths, a length together with chunking) is a
  // read failure, while the same Content-Length repeated in another letter case is accepted.
  const std::vector<AnswerCase> cases = {
      {"empty body", http_answer(200, ""), std::string(kApiNotJson)},
      {"exactly the limit", http_answer(200, json_text_of_size(65536)), std::nullopt,
       Json(std::string(65534, 'x'))},
      {"one byte over", too_large, std::string(kApiTooLarge)},
      {"over the limit, failing status", http_answer(500, json_text_of_size(65537)),
       std::string(kApiTooLarge)},
      {"over the limit, not JSON", http_answer(200, std::string(70000, '<')), std::string(kApiTooLarge)},
      {"401 with JSON", http_answer(401, R"({"error":"unauthorized"})"), std::string(kApiRefused)},
      {"404 with JSON", http_answer(404, "{}"), std::string(kApiRefused)},
      {"500 with JSON", http_answer(500, "null"), std::string(kApiRefused)},
      {"401 with HTML", http_answer(401, "<html>401</html>", "text/html"), std::string(kApiNotJson)},
      {"302 with JSON", http_answer(302, R"({"ok":true})"), std::string(kApiRefused)},
      {"302 with HTML", http_answer(302, "<a href=x>moved</a>", "text/html"), std::string(kApiNotJson)},
      {"trailing text", http_answer(200, R"({"ok":true} x)"), std::string(kApiNotJson)},
      {"two values", http_answer(200, "{} {}"), std::string(kApiNotJson)},
      {"a NUL after the value", http_answer(200, std::string("{\"ok\":true}\0", 12)),
       std::string(kApiNotJson)},
      {"a NUL and text after the value", http_answer(200, std::string("{}\0{\"x\":1}", 10)),
       std::string(kApiNotJson)},
      {"a leading byte-order mark", http_answer(200, "\xEF\xBB\xBF{}"), std::string(kApiNotJson)},
      {"nested 30,000 deep", http_answer(200, std::string(30000, '[') + std::string(30000, ']')),
       std::string(kApiNotJson)},
      {"nested at the depth limit",
       http_answer(200, std::string(shell::kJsonDepthLimit, '[') + std::string(shell::kJsonDepthLimit, ']')),
       std::nullopt,
       shell::read_json(std::string(shell::kJsonDepthLimit, '[') + std::string(shell::kJsonDepthLimit, ']'))
           .value()},
      {"whitespace around", http_answer(200, " \r\n\t{\"a\":1}\n "), std::nullopt, Json{{"a", 1}}},
      {"ok false", http_answer(200, R"({"ok":false,"x":1})"), std::string(kApiRefused)},
      {"ok true", http_answer(200, R"({"ok":true})"), std::nullopt, Json{{"ok", true}}},
      {"ok the text false", http_answer(200, R"({"ok":"false"})"), std::nullopt, Json{{"ok", "false"}}},
      {"ok zero", http_answer(200, R"({"ok":0})"), std::nullopt, Json{{"ok", 0}}},
      {"ok null", http_answer(200, R"({"ok":null})"), std::nullopt, Json{{"ok", nullptr}}},
      {"no ok", http_answer(200, R"({"pending":true})"), std::nullopt, Json{{"pending", true}}},
      {"an array", http_answer(200, R"([{"ok":false}])"), std::nullopt, Json::array({Json{{"ok", false}}})},
      {"a text", http_answer(200, R"("false")"), std::nullopt, Json("false")},
      {"created", http_answer(201, "{}"), std::nullopt, Json::object()},
      {"HTML served as JSON", http_answer(200, "<html>", "application/json"), std::string(kApiNotJson)},
      {"JSON served as HTML", http_answer(200, "{}", "text/html"), std::nullopt, Json::object()},
      {"body cut short",
       "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"ok\":", std::string(kApiReadFailed)},
      {"broken chunking", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n{}\r\n0\r\n\r\n",
       std::string(kApiReadFailed)},
      {"two different lengths",
       "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 11\r\n\r\n{\"ok\":false}",
       std::string(kApiReadFailed)},
      {"two lengths in one field", "HTTP/1.1 200 OK\r\nContent-Length: 11, 2\r\n\r\n{\"ok\":false}",
       std::string(kApiReadFailed)},
      {"a length and chunking",
       "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n",
       std::string(kApiReadFailed)},
      {"chunking and a length",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 2\r\n\r\n2\r\n{}\r\n0\r\n\r\n",
       std::string(kApiReadFailed)},
      {"the same length twice", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\ncontent-length: 2\r\n\r\n{}",
       std::nullopt, Json::object()},
  };
  // Each case gets its own server and State, so no connection or earlier answer carries over from
  // one case to the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TlsServer server(certs_dir(), answer_with(c.answer));
    State state = make_state();
    // The path and the empty object body are the same for every case; only the server's answer
    // varies.
    auto result = post_api(state, server.origin(), "/api/desktop/start", Json::object());
    if (c.failure) {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error(), *c.failure);
    } else {
      ASSERT_TRUE(result) << result.error();
      EXPECT_EQ(*result, c.value);
    }
    // Exactly one request per case, failures included, so post_api makes no retry whatever the
    // answer was.
    EXPECT_EQ(server.requests().size(), 1u);  // never sent twice
  }
}

// The keys are set out of order (platform before challenge, verifier before request_id), yet each
// body must come out with its keys sorted and with no whitespace.
TEST(WebClient, PostsCompactSortedJsonWithItsThreeHeaders) {
  TlsServer server(certs_dir(), answer_with(http_answer(200, "{}")));
  State state = make_state();
  // Fixed sample texts, sent as opaque values; the test checks only that they reach the body
  // unchanged.
  const std::string challenge = "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM";
  const std::string request_id = "0123456789abcdefABCDEF0123456789";
  const std::string verifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
  Json start;
  start["platform"] = "macos";
  start["challenge"] = challenge;
  Json exchange;
  exchange["verifier"] = verifier;
  exchange["request_id"] = request_id;
  ASSERT_TRUE(post_api(state, server.origin(), "/api/desktop/start", start));
  ASSERT_TRUE(post_api(state, server.origin(), "/api/desktop/exchange", exchange));

  // Both calls reached the server, each recorded as its own request in the order the calls were
  // made.
  ASSERT_EQ(server.requests().size(), 2u);
  RequestHead first = parse_request(server.requests()[0]);
  RequestHead second = parse_request(server.requests()[1]);
  EXPECT_EQ(first.line, "POST /api/desktop/start HTTP/1.1");
  EXPECT_EQ(second.line, "POST /api/desktop/exchange HTTP/1.1");
  EXPECT_EQ(first.body, "{\"challenge\":\"" + challenge + "\",\"platform\":\"macos\"}");
  EXPECT_EQ(second.body, "{\"request_id\":\"" + request_id + "\",\"verifier\":\"" + verifier + "\"}");
  for (const RequestHead& head : {first, second}) {
    // The list must match exactly, so any extra header, or a missing one, fails the test.
    EXPECT_EQ(head.names(), (std::vector<std::string>{"accept", "content-length", "content-type", "host",
                                                      "origin", "user-agent", "x-murel-review"}));
    // The Origin header carries the origin the call was made to, which here is the test server's
    // own origin.
    EXPECT_EQ(head.values("origin"), std::vector<std::string>{server.origin()});
    EXPECT_EQ(head.values("x-murel-review"), std::vector<std::string>{"1"});
    EXPECT_EQ(head.values("content-type"), std::vector<std::string>{"application/json"});
    EXPECT_EQ(head.values("user-agent"), std::vector<std::string>{"MurelDesktop/0.1.0 (shell; online)"});
    EXPECT_EQ(head.values("accept"), std::vector<std::string>{"*/*"});
    // Content-Length must equal the byte size of the body that actually arrived.
    EXPECT_EQ(head.values("content-length"), std::vector<std::string>{std::to_string(head.body.size())});
  }
}

TEST(WebClient, EscapesTextsAsJsonRequires) {
  TlsServer server(certs_dir(), answer_with(http_answer(200, "{}")));
  State state = make_state();
  auto posted = post_api(state, server.origin(), "/p", Json{{"b", "a\"b\\c\n\x01"}, {"a", "ã"}});
  ASSERT_TRUE(posted) << posted.error();
  EXPECT_EQ(parse_request(server.requests()[0]).body, "{\"a\":\"ã\",\"b\":\"a\\\"b\\\\c\\n\\u0001\"}");
}

// Four ways to get no answer head: a certificate the client does not trust, a listener that never
// answers, port 1 with nothing expected to listen, and plain http to the TLS server's port. Each
// must give the same send-failure text.
TEST(WebClient, AnythingThatPreventsTheAnswerHeadIsOneSendFailure) {
  TlsServer untrusted(certs_dir(), answer_with(http_answer(200, "{}")), ServerCert::untrusted);
  TcpListener silent;
  auto quick = web_client_settings();
  // The short connect and total timeouts let the silent listener case fail within about half a
  // second instead of waiting for the defaults.
  quick.connect_timeout = 300ms;
  quick.total_timeout = 500ms;
  State state = make_state(quick);
  const std::vector<std::string> origins = {
      untrusted.origin(),
      "https://127.0.0.1:" + std::to_string(silent.port()),
      "https://127.0.0.1:1",
      "http://127.0.0.1:" + std::to_string(untrusted.port()),
  };
  for (const auto& origin : origins) {
    auto result = post_api(state, origin, "/api/desktop/start", Json::object());
    ASSERT_FALSE(result) << origin;
    EXPECT_EQ(result.error(), kApiSendFailed) << origin;
  }
  // The untrusted server recorded no request, neither from the refused TLS handshake nor from the
  // plain http attempt on its port.
  EXPECT_TRUE(untrusted.requests().empty());
}

// The server answers the first request on a connection it keeps open and then ends the connection of
// the next request without answering: the second call fails with the send text and reached the server
// once, whatever connection it was sent on.
TEST(WebClient, AConnectionThatDiesBeforeTheAnswerFailsTheSendAndNothingIsResent) {
  // The same check runs twice: once with the server closing the connection cleanly and once with
  // it resetting the connection.
  for (bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "reset" : "closed");
    std::atomic<int> seen{0};
    TlsServer server(
        certs_dir(),
        [&seen, reset](Exchange& exchange) {
          // seen counts requests across the kept-alive connection. Only the first is answered,
          // with a keep-alive response, so the client may reuse that connection for the second
          // request.
          if (++seen == 1) {
            exchange.send(keep_alive_answer(200, R"({"request_id":"a"})"));
          } else if (reset) {
            exchange.reset_connection();
          } else {
            exchange.close_connection();
          }
        },
        ServerCert::trusted, Connections::keep_alive);
    State state = make_state();
    ASSERT_TRUE(post_api(state, server.origin(), "/api/desktop/start", Json::object()));
    auto second = post_api(state, server.origin(), "/api/desktop/exchange", Json{{"verifier", "v"}});
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), kApiSendFailed);

    // A direct client.send that bypasses post_api. Since seen is past 1, the handler ends this
    // connection too.
    auto third = state.client.send(shell::http::Request{"GET", server.url("/api/session"), {}, ""});
    EXPECT_FALSE(third) << "the server ends this one too";
    // Three requests in all: the failed exchange reached the server once and was not sent again on
    // a fresh connection.
    ASSERT_EQ(server.requests().size(), 3u);
    EXPECT_EQ(parse_request(server.requests()[1]).line, "POST /api/desktop/exchange HTTP/1.1");
    EXPECT_EQ(parse_request(server.requests()[2]).line, "GET /api/session HTTP/1.1");
  }
}

// The byte 0xff is not valid UTF-8, so the body cannot be serialised. The call fails with the send
// text before any connection is opened, which is why connections() stays 0.
TEST(WebClient, ATextThatIsNotUtf8CannotBeSent) {
  TlsServer server(certs_dir(), answer_with(http_answer(200, "{}")));
  State state = make_state();
  auto result = post_api(state, server.origin(), "/p", Json{{"a", "\xff"}});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), kApiSendFailed);
  EXPECT_EQ(server.connections(), 0);
}

TEST(WebClient, AnEndlessBodyIsCutOffAtTheLimitWithoutReadingOn) {
  std::promise<std::pair<bool, size_t>> outcome;  // (the server's writes failed, bytes it managed to send)
  // The server keeps writing one-byte chunks, each holding a quote character, and reports through
  // outcome whether its writes failed and how much it managed to send.
  TlsServer server(certs_dir(), endless_chunked_body(outcome, "1\r\n\"\r\n", 0x1000));
  State state = make_state();
  // send returns once the response head has arrived; the body is read afterwards by
  // read_api_response.
  auto response = state.client.send(shell::http::Request{"GET", server.url("/api/session"), {}, ""});
  ASSERT_TRUE(response) << response.error();
  auto result = read_api_response(std::move(response).value());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), kApiTooLarge);
  auto sending = outcome.get_future();
  // Waits at most 30 seconds for the server to stop. If the client kept draining the body, the
  // server would keep sending and this wait would time out.
  ASSERT_EQ(sending.wait_for(30s), std::future_status::ready) << "the server is still sending";
  auto [failed, sent] = sending.get();
  // Failed writes show that the client stopped reading and dropped the connection instead of
  // consuming the whole body.
  EXPECT_TRUE(failed) << "the server was read to the end";
  EXPECT_LT(sent, kEndlessBodyCap);
}

// The accumulation itself, chunk boundaries chosen by the test.
TEST(ApiBody, TheLimitIsTestedBeforeEachChunkIsAppended) {
  ApiBody body;
  // Sizes add up as 1 + 40000 + 25534 + 0 + 1 = 65536, which lands exactly on the limit.
  ASSERT_TRUE(body.append("\""));
  ASSERT_TRUE(body.append(std::string(40000, 'a')));
  ASSERT_TRUE(body.append(std::string(65536 - 40002, 'b')));
  ASSERT_TRUE(body.append(""));
  ASSERT_TRUE(body.append("\""));  // exactly at the limit
  // A single further byte would bring the body to 65537, so this chunk is refused before anything
  // is appended.
  auto crossing = body.append("x");
  ASSERT_FALSE(crossing);
  EXPECT_EQ(crossing.error(), kApiTooLarge);
  EXPECT_EQ(body.size(), 65536u);  // the refused chunk was not appended
  // 65536 + 0 does not exceed the limit, so an empty chunk is still accepted even when the body is
  // full.
  EXPECT_TRUE(body.append(""));    // an empty chunk still fits
  // judge parses what was accumulated: a JSON string holding 40000 'a' and 25534 'b', 65534
  // characters in all.
  auto value = body.judge(200);
  ASSERT_TRUE(value) << value.error();
  EXPECT_EQ(value->get<std::string>().size(), 65534u);
}

}  // namespace
}  // namespace murel::testing
