// login_start: the proof-key request, the checks of its answer, the browser and the pending record.
#include <gtest/gtest.h>

#include "session_fixture.h"
#include "sign_in_formats.h"
#include "web_client_body.h"

namespace murel::testing {
namespace {

using namespace std::chrono_literals;

// The authorize path an answer must carry, followed by the request id.
const std::string kConnect = "/desktop/connect?request=";

// A pending record whose id is 32 'e's, put in before a call so a test can tell whether that call
// replaced it, removed it or left it alone.
PendingLogin older_sign_in() {
  return PendingLogin{.request_id = std::string(32, 'e'),
                      .verifier = std::string(43, 'v'),
                      .expires_at = shell::MonotonicClock::now() + 300s,
                      .next_poll_at = shell::MonotonicClock::now()};
}

TEST_F(SessionTest, StartSendsTheChallengeOpensTheConnectPageAndKeepsTheSignInPending) {
  const auto before = shell::MonotonicClock::now();
  EXPECT_EQ(invoke("login_start"), "null");
  const auto after = shell::MonotonicClock::now();

  auto sent = api.requests_to("/api/desktop/start");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].line, "POST /api/desktop/start HTTP/1.1");
  EXPECT_EQ(sent[0].values("origin"), std::vector<std::string>{api.origin()});
  EXPECT_EQ(sent[0].values("x-murel-review"), std::vector<std::string>{"1"});
  EXPECT_EQ(sent[0].values("content-type"), std::vector<std::string>{"application/json"});

  auto pending = state().pending_login.take();
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->request_id, kRequestId);  // upper-case digits kept as received
  // The verifier passes the same is_session_token check that the tests apply to session tokens.
  EXPECT_TRUE(is_session_token(shell::Json(pending->verifier)));
  // Only the challenge derived from the verifier is sent, never the verifier itself.
  const std::string challenge = proof_key_challenge(pending->verifier);
  EXPECT_EQ(challenge.size(), 43u);
  EXPECT_EQ(sent[0].body, R"({"challenge":")" + challenge + R"(","platform":"macos"})");
  EXPECT_EQ(sent[0].body.find(pending->verifier), std::string::npos);

  // The record lives 300 s from the call, and its first poll is due at once.
  EXPECT_GE(pending->expires_at, before + 300s);
  EXPECT_LE(pending->expires_at, after + 300s);
  EXPECT_GE(pending->next_poll_at, before);
  EXPECT_LE(pending->next_poll_at, after);
  // The browser gets the server origin joined to the authorize path from the answer.
  EXPECT_EQ(core.control.opened_uris(), std::vector<std::string>{api.origin() + kConnect + kRequestId});
}

TEST(ProofKey, ChallengeIsTheUnpaddedBase64urlSha256OfTheVerifier) {
  // RFC 7636, appendix B.
  EXPECT_EQ(proof_key_challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

struct StartFailure {
  const char* name;
  std::string answer;
  std::string text;
};

// Every case first puts in the older record, so an empty slot afterwards shows that a failure
// removes even an earlier sign-in. Per the cases, request_id must be a string of exactly 32 hex
// digits. authorize_path must equal kConnect plus that id exactly, in the same case and with
// nothing before or after it.
TEST_F(SessionTest, StartFailuresEmptyTheSlotAndOpenNoBrowser) {
  const std::string id = kRequestId;
  const std::string path = kConnect + id;
  const std::vector<StartFailure> cases = {
      {"refused status", http_answer(500, R"({"error":"x"})"), std::string(kApiRefused)},
      {"ok false", http_answer(200, R"({"ok":false,"request_id":")" + id + R"("})"),
       std::string(kApiRefused)},
      {"not JSON", http_answer(200, "<html>"), std::string(kApiNotJson)},
      {"no request_id", http_answer(200, R"({"authorize_path":")" + path + R"("})"),
       "Resposta de conexão inválida."},
      {"request_id a number", http_answer(200, R"({"request_id":12345678901234567890123456789012})"),
       "Resposta de conexão inválida."},
      {"31 digits", start_answer(id.substr(1), kConnect + id.substr(1)), "Resposta de conexão inválida."},
      {"33 digits", start_answer(id + "0", kConnect + id + "0"), "Resposta de conexão inválida."},
      {"a non-hex digit", start_answer("g" + id.substr(1), kConnect + "g" + id.substr(1)),
       "Resposta de conexão inválida."},
      {"an array", http_answer(200, "[]"), "Resposta de conexão inválida."},
      {"no authorize_path", http_answer(200, R"({"request_id":")" + id + R"("})"),
       "Endereço de autorização inválido."},
      {"authorize_path in another case", start_answer(id, kConnect + "0123456789ABCDEF0123456789abcdef"),
       "Endereço de autorização inválido."},
      {"authorize_path with more after it", start_answer(id, path + "&next=https://evil.example"),
       "Endereço de autorização inválido."},
      {"authorize_path elsewhere", start_answer(id, "https://evil.example" + path),
       "Endereço de autorização inválido."},
      {"authorize_path a number", http_answer(200, R"({"request_id":")" + id + R"(","authorize_path":1})"),
       "Endereço de autorização inválido."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    api.answer("/api/desktop/start", c.answer);
    state().pending_login.put(older_sign_in());
    EXPECT_EQ(invoke("login_start"), c.text);
    EXPECT_FALSE(state().pending_login.take());
  }
  EXPECT_TRUE(core.control.opened_uris().empty());
  EXPECT_EQ(api.requests().size(), cases.size());  // one request a call, never repeated
}

// The start request succeeded but the browser would not open, and that still removes the record.
TEST_F(SessionTest, StartFailsWhenTheBrowserCannotOpen) {
  state().pending_login.put(older_sign_in());
  core.control.fail_next_open();
  EXPECT_EQ(invoke("login_start"), "Não foi possível abrir o navegador do sistema.");
  EXPECT_FALSE(state().pending_login.take());
}

// No server listens at this origin, so the send fails once and no record is made.
TEST(SessionStart, FailsWithTheSendTextWhenNothingAnswersAndSendsOnce) {
  auto core = test::start_core_app({.settings = settings_for("https://127.0.0.1:1")});
  EXPECT_EQ(outcome(core.control.invoke("control", "login_start")), std::string(kApiSendFailed));
  EXPECT_FALSE(core.state().pending_login.take());
}

// With the workspace window open, the call is refused before any request, and the older record
// survives unchanged.
TEST(SessionStart, RefusedWhileTheWorkspaceWindowExistsAndTheSlotIsUntouched) {
  FakeApi api;
  auto core = test::start_core_app({.with_workspace = true, .settings = settings_for(api.origin())});
  core.state().pending_login.put(older_sign_in());
  EXPECT_EQ(outcome(core.control.invoke("control", "login_start")),
            "Feche a janela da Murel antes de conectar outra sessão.");
  auto pending = core.state().pending_login.take();
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->request_id, std::string(32, 'e'));
  EXPECT_TRUE(api.requests().empty());
}

// The second start replaces the first, so the poll carries only the second id. The two start
// bodies differ because each start makes a new verifier and challenge.
TEST_F(SessionTest, ASecondStartDiscardsTheFirstSignIn) {
  ASSERT_EQ(invoke("login_start"), "null");
  const std::string second = "fedcba9876543210fedcba9876543210";
  api.answer("/api/desktop/start", start_answer(second, kConnect + second));
  ASSERT_EQ(invoke("login_start"), "null");
  ASSERT_EQ(invoke("login_poll"), kPending);

  auto exchanges = api.requests_to("/api/desktop/exchange");
  ASSERT_EQ(exchanges.size(), 1u);
  EXPECT_NE(exchanges[0].body.find(second), std::string::npos);
  EXPECT_EQ(exchanges[0].body.find(kRequestId), std::string::npos);
  auto starts = api.requests_to("/api/desktop/start");
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_NE(starts[0].body, starts[1].body);  // a fresh verifier each time
}

}  // namespace
}  // namespace murel::testing
