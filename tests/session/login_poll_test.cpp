// login_poll: the pending record's life, the exchange, the token's checks and its storage.
#include <gtest/gtest.h>

#include "session_fixture.h"
#include "web_client_body.h"

namespace murel::testing {
namespace {

using namespace std::chrono_literals;

// Outcome when the slot holds no sign-in, at first or after any poll that ended one.
const char kNothingPending[] = "Inicie outra conexão no navegador.";
const char kExpired[] = "A conexão expirou. Inicie outra conexão no navegador.";
// Outcome for every exchange answer whose pending flag or token fails the checks, as the failure
// table below shows.
const char kBadToken[] = "Credencial recebida inválida.";

// Status 200, so only the body decides the outcome.
std::string exchange_answer(const shell::Json& body) { return http_answer(200, body.dump()); }

// SetUp runs login_start against the fake's default answers, so each test begins with a pending
// record for kRequestId that is due for a poll at once.
class PollTest : public SessionTest {
 protected:
  void SetUp() override { ASSERT_EQ(invoke("login_start"), "null"); }

  // Counts recorded exchange requests, to tell whether a poll reached the network.
  size_t exchanges() const { return api.requests_to("/api/desktop/exchange").size(); }

  // Changes the pending record in place, as the passing of time would.
  template <class F>
  void age(F change) {
    // Takes the record out, changes it outside the slot, and puts it back. A missing record fails
    // the test and leaves the slot empty.
    auto pending = state().pending_login.take();
    ASSERT_TRUE(pending);
    change(*pending);
    state().pending_login.put(std::move(*pending));
  }
};

TEST_F(PollTest, TheFirstPollExchangesAtOnceAndAPendingAnswerWaitsFourSeconds) {
  const auto before = shell::MonotonicClock::now();
  EXPECT_EQ(invoke("login_poll"), kPending);
  const auto after = shell::MonotonicClock::now();

  auto sent = api.requests_to("/api/desktop/exchange");
  ASSERT_EQ(sent.size(), 1u);
  auto pending = state().pending_login.take();
  ASSERT_TRUE(pending);
  // The body carries exactly the request id and the stored verifier, in that order.
  EXPECT_EQ(sent[0].body, R"({"request_id":")" + std::string(kRequestId) + R"(","verifier":")" +
                              pending->verifier + R"("})");
  EXPECT_EQ(sent[0].values("origin"), std::vector<std::string>{api.origin()});
  EXPECT_EQ(sent[0].values("x-murel-review"), std::vector<std::string>{"1"});
  // The default exchange answer is {"pending":true}, which pushes the next poll to 4 s after the
  // call.
  EXPECT_GE(pending->next_poll_at, before + 4s);
  EXPECT_LE(pending->next_poll_at, after + 4s);
  // before is taken after SetUp's login_start, so an expiry below before + 301 s shows that the
  // poll kept the start's 300 s rather than extending it.
  EXPECT_LT(pending->expires_at, before + 300s + 1s);  // the lifetime is not extended
  // take() emptied the slot, and the later polls need the record back.
  state().pending_login.put(std::move(*pending));

  // Too early: answered without a request, the record unchanged.
  auto kept = state().pending_login.with_lock([](auto& p) { return p->next_poll_at; });
  EXPECT_EQ(invoke("login_poll"), kPending);
  EXPECT_EQ(exchanges(), 1u);
  EXPECT_EQ(state().pending_login.with_lock([](auto& p) { return p->next_poll_at; }), kept);

  // Makes the record due now, so the next poll sends a second exchange.
  age([](PendingLogin& p) { p.next_poll_at = shell::MonotonicClock::now(); });
  EXPECT_EQ(invoke("login_poll"), kPending);
  EXPECT_EQ(exchanges(), 2u);
}

// Expiry is checked before the too-early rule: with the record already expired and the next poll 4
// s away, the result is kExpired with no exchange. The record is also gone, since the next poll
// finds nothing.
TEST_F(PollTest, ExpiryAtThreeHundredSecondsWinsEvenWhenItIsTooEarly) {
  age([](PendingLogin& p) {
    p.expires_at = shell::MonotonicClock::now();
    p.next_poll_at = shell::MonotonicClock::now() + 4s;
  });
  EXPECT_EQ(invoke("login_poll"), kExpired);
  EXPECT_EQ(invoke("login_poll"), kNothingPending);
  EXPECT_EQ(exchanges(), 0u);
}

// A true pending flag wins over a token that passes the checks: nothing is stored and the record
// stays.
TEST_F(PollTest, APendingAnswerWithATokenIsStillPending) {
  api.answer("/api/desktop/exchange", exchange_answer({{"pending", true}, {"session_token", kToken}}));
  EXPECT_EQ(invoke("login_poll"), kPending);
  EXPECT_EQ(stored_token(), std::nullopt);
  EXPECT_TRUE(state().pending_login.take());
}

struct PollFailure {
  const char* name;
  std::string answer;
  std::string text;
};

// Only the boolean true counts as pending, and the token must be exactly the 43-character form of
// kToken: no padding, '+', '/' or line break, and not a number. Each case sends one exchange,
// after which the slot is empty, so the second poll sends nothing. The login_start at the end
// gives the next case a fresh record.
TEST_F(PollTest, EveryFailedExchangeEndsTheSignInWithoutARepeat) {
  const std::vector<PollFailure> cases = {
      {"refused", http_answer(401, R"({"error":"unauthorized"})"), std::string(kApiRefused)},
      {"ok false", exchange_answer({{"ok", false}, {"session_token", kToken}}), std::string(kApiRefused)},
      {"not JSON", http_answer(200, "pending"), std::string(kApiNotJson)},
      {"pending false, no token", exchange_answer({{"pending", false}}), kBadToken},
      {"pending the text true", exchange_answer({{"pending", "true"}}), kBadToken},
      {"pending one", exchange_answer({{"pending", 1}}), kBadToken},
      {"no token", exchange_answer(shell::Json::object()), kBadToken},
      {"token with padding", exchange_answer({{"session_token", std::string(kToken) + "="}}), kBadToken},
      {"token of 42", exchange_answer({{"session_token", std::string(kToken).substr(1)}}), kBadToken},
      {"token with +", exchange_answer({{"session_token", "+" + std::string(kToken).substr(1)}}), kBadToken},
      {"token with /", exchange_answer({{"session_token", "/" + std::string(kToken).substr(1)}}), kBadToken},
      {"token with a line break", exchange_answer({{"session_token", "\n" + std::string(kToken).substr(1)}}),
       kBadToken},
      {"token a number", exchange_answer({{"session_token", 7}}), kBadToken},
      {"an array", http_answer(200, "[]"), kBadToken},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    api.answer("/api/desktop/exchange", c.answer);
    const size_t before = exchanges();
    EXPECT_EQ(invoke("login_poll"), c.text);
    EXPECT_EQ(exchanges(), before + 1);
    EXPECT_EQ(invoke("login_poll"), kNothingPending);
    EXPECT_EQ(exchanges(), before + 1);
    EXPECT_EQ(stored_token(), std::nullopt);
    ASSERT_EQ(invoke("login_start"), "null");
  }
}

// Failing to open the store and failing to write the token both end the sign-in.
TEST_F(PollTest, CredentialStoreFailuresEndTheSignIn) {
  api.answer("/api/desktop/exchange", exchange_answer({{"session_token", kToken}}));
  credentials().fail_open();
  EXPECT_EQ(invoke("login_poll"), "Não foi possível acessar o armazenamento seguro do sistema.");
  EXPECT_EQ(invoke("login_poll"), kNothingPending);
  credentials().fail_open(false);

  // The failed poll emptied the slot, so a new sign-in is needed before the write failure can be
  // reached.
  ASSERT_EQ(invoke("login_start"), "null");
  credentials().fail_write();
  EXPECT_EQ(invoke("login_poll"), std::string(session_store_error()));
  EXPECT_EQ(invoke("login_poll"), kNothingPending);
  EXPECT_EQ(stored_token(), std::nullopt);
}

// Success stores the token, opens the workspace and uses up the record. The second window is the
// workspace beside the control window, and the second poll sends no exchange.
TEST_F(PollTest, ATokenIsStoredTheWorkspaceOpensAndTheSignInIsUsedUp) {
  api.answer("/api/desktop/exchange", exchange_answer({{"session_token", kToken}}));
  EXPECT_EQ(invoke("login_poll"), kConnected);
  EXPECT_EQ(stored_token(), kToken);
  expect_workspace_open_for(kToken);

  EXPECT_EQ(invoke("login_poll"), kNothingPending);
  EXPECT_EQ(exchanges(), 1u);
  EXPECT_EQ(core.control.windows().size(), 2u);
}

// Each refusal gets its own server and core. The token is stored before the window fails, the
// outcome is the refusal's own text, and the record is still used up.
TEST(SessionPoll, TheTokenIsKeptAndTheWorkspaceTextAnsweredWhenTheWindowCannotOpen) {
  for (const WorkspaceRefusal& refusal : workspace_refusals()) {
    SCOPED_TRACE(refusal.name);
    FakeApi api;
    auto core = test::start_core_app({.settings = settings_for(api.origin())});
    auto invoke = [&](const char* command) { return outcome(core.control.invoke("control", command)); };
    api.answer("/api/desktop/exchange", exchange_answer({{"session_token", kToken}}));
    ASSERT_EQ(invoke("login_start"), "null");
    refusal.arrange(core);

    EXPECT_EQ(invoke("login_poll"), refusal.text);
    EXPECT_EQ(core.control.credentials().secret(kCredentialService, api.origin()), kToken);
    EXPECT_FALSE(core.handle().find_webview_window("workspace"));
    EXPECT_EQ(invoke("login_poll"), kNothingPending);
    EXPECT_EQ(api.requests_to("/api/desktop/exchange").size(), 1u);
  }
}

// A successful poll overwrites whatever token was stored before.
TEST_F(PollTest, AStoredTokenIsReplaced) {
  store_token("an-older-session");
  api.answer("/api/desktop/exchange", exchange_answer({{"session_token", kToken}}));
  (void)invoke("login_poll");
  EXPECT_EQ(stored_token(), kToken);
}

// No login_start has run, so the slot starts empty.
TEST(SessionPoll, NothingPendingAtFirst) {
  auto core = test::start_core_app();
  EXPECT_EQ(outcome(core.control.invoke("control", "login_poll")), kNothingPending);
}

// The record is put in directly because login_start would fail against this unreachable origin.
// The failed send removes the record rather than keeping it for a retry.
TEST(SessionPoll, AnExchangeThatCannotBeSentEndsTheSignIn) {
  auto core = test::start_core_app({.settings = settings_for("https://127.0.0.1:1")});
  core.state().pending_login.put(PendingLogin{.request_id = kRequestId,
                                              .verifier = std::string(43, 'v'),
                                              .expires_at = shell::MonotonicClock::now() + 300s,
                                              .next_poll_at = shell::MonotonicClock::now()});
  EXPECT_EQ(outcome(core.control.invoke("control", "login_poll")), std::string(kApiSendFailed));
  EXPECT_FALSE(core.state().pending_login.take());
}

}  // namespace
}  // namespace murel::testing
