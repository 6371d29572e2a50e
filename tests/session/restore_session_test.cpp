// restore_session: the stored token, the session check and when the token is removed.
#include <gtest/gtest.h>

#include <algorithm>

#include "session_fixture.h"
#include "web_client_body.h"

namespace murel::testing {
namespace {

// Outcome texts for store failures and for a check that cannot be sent.
const char kReadFailed[] = "Não foi possível abrir a credencial no armazenamento seguro do sistema.";
const char kNoConnection[] =
    "Sem conexão com a Murel. Conecte-se à internet e confira novamente; nenhuma operação foi reenviada.";
const char kDeleteFailed[] = "Não foi possível remover a credencial do armazenamento seguro.";
const char kUnavailable[] = "Não foi possível acessar o armazenamento seguro do sistema.";

using RestoreTest = SessionTest;

// With no stored token, restore answers kLogin without touching the network.
TEST_F(RestoreTest, NothingStoredAnswersLoginWithoutARequest) {
  EXPECT_EQ(invoke("restore_session"), kLogin);
  EXPECT_TRUE(api.requests().empty());
}

TEST_F(RestoreTest, TheSessionCheckCarriesOnlyTheCookieOfItsOwn) {
  store_token(kToken);
  core.control.fail_window_creation();  // stop at the window: only the request is looked at here
  (void)invoke("restore_session");
  auto sent = api.requests_to("/api/session");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].line, "GET /api/session HTTP/1.1");
  // The check sends only the session cookie, with none of the headers or body that the sign-in
  // requests carry.
  EXPECT_EQ(sent[0].values("cookie"), std::vector<std::string>{std::string("murel_session=") + kToken});
  EXPECT_TRUE(sent[0].values("origin").empty());
  EXPECT_TRUE(sent[0].values("x-murel-review").empty());
  EXPECT_TRUE(sent[0].values("content-type").empty());
  EXPECT_TRUE(sent[0].body.empty());
}

// The first restore opens the workspace. The second still sends a session check, but on the window
// it only appends show and focus.
TEST_F(RestoreTest, AConfirmedSessionOpensTheWorkspaceAndAnOpenOneIsOnlyBroughtForward) {
  store_token(kToken);
  EXPECT_EQ(invoke("restore_session"), kConnected);
  expect_workspace_open_for(kToken);
  EXPECT_EQ(stored_token(), kToken);

  auto before = *core.control.window("workspace");
  EXPECT_EQ(invoke("restore_session"), kConnected);
  auto after = *core.control.window("workspace");
  EXPECT_EQ(core.control.windows().size(), 2u);
  EXPECT_EQ(after.log, before.log);  // no second cookie, no navigation
  std::vector<std::string> ops = before.ops;
  ops.insert(ops.end(), {"show", "focus"});
  EXPECT_EQ(after.ops, ops);
  EXPECT_EQ(api.requests_to("/api/session").size(), 2u);
  EXPECT_EQ(stored_token(), kToken);
}

// A confirmed session whose window cannot open keeps its token, and the outcome is the refusal's
// text.
TEST(SessionRestore, AConfirmedSessionWhoseWindowCannotOpenKeepsTheTokenAndAnswersTheWorkspaceText) {
  for (const WorkspaceRefusal& refusal : workspace_refusals()) {
    SCOPED_TRACE(refusal.name);
    FakeApi api;
    auto core = test::start_core_app({.settings = settings_for(api.origin())});
    core.control.credentials().put(kCredentialService, api.origin(), kToken);
    refusal.arrange(core);

    EXPECT_EQ(outcome(core.control.invoke("control", "restore_session")), refusal.text);
    EXPECT_EQ(core.control.credentials().secret(kCredentialService, api.origin()), kToken);
    EXPECT_FALSE(core.handle().find_webview_window("workspace"));
  }
}

struct KeptCase {
  const char* name;
  std::string answer;
  std::string text;
};

// Error statuses, a false ok flag, a non-JSON or empty body, an oversized body and a body cut
// short by its Content-Length all keep the token. Each costs exactly one request.
TEST_F(RestoreTest, AnAnswerThatIsNotCompleteAndAcceptedKeepsTheToken) {
  const std::vector<KeptCase> cases = {
      {"401 with JSON", http_answer(401, R"({"authenticated":false})"), std::string(kApiRefused)},
      {"500 with JSON", http_answer(500, R"({"error":"x"})"), std::string(kApiRefused)},
      {"ok false", http_answer(200, R"({"ok":false,"authenticated":false})"), std::string(kApiRefused)},
      {"HTML", http_answer(200, "<html>", "text/html"), std::string(kApiNotJson)},
      {"empty", http_answer(200, ""), std::string(kApiNotJson)},
      {"too large", http_answer(200, "\"" + std::string(70000, 'x') + "\""), std::string(kApiTooLarge)},
      {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"authenticated\":false",
       std::string(kApiReadFailed)},
  };
  store_token(kToken);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    api.answer("/api/session", c.answer);
    EXPECT_EQ(invoke("restore_session"), c.text);
    EXPECT_EQ(stored_token(), kToken);
  }
  EXPECT_EQ(api.requests().size(), cases.size());
}

// A complete 200 JSON answer without authenticated set to the boolean true removes the token. The
// second restore then finds nothing stored and sends nothing.
TEST_F(RestoreTest, ACompleteAnswerThatDoesNotConfirmRemovesTheToken) {
  for (const char* body : {R"({"authenticated":false})", R"({})", R"({"authenticated":"true"})",
                           R"({"authenticated":1})", R"({"authenticated":null})", "[true]", "true", "null"}) {
    SCOPED_TRACE(body);
    store_token(kToken);
    api.answer("/api/session", http_answer(200, body));
    EXPECT_EQ(invoke("restore_session"), kLogin);
    EXPECT_EQ(stored_token(), std::nullopt);
    const size_t sent = api.requests().size();
    EXPECT_EQ(invoke("restore_session"), kLogin);
    EXPECT_EQ(api.requests().size(), sent);
  }
}

// When the store cannot be opened or read, no check is sent and the token stays.
TEST_F(RestoreTest, StoreFailuresKeepTheToken) {
  store_token(kToken);
  credentials().fail_open();
  EXPECT_EQ(invoke("restore_session"), kUnavailable);
  credentials().fail_open(false);

  credentials().fail_read();
  EXPECT_EQ(invoke("restore_session"), kReadFailed);
  credentials().fail_read(false);

  credentials().lock();  // a locked keyring is no missing entry: never "login"
  EXPECT_EQ(invoke("restore_session"), kReadFailed);
  credentials().lock(false);

  EXPECT_TRUE(api.requests().empty());
  EXPECT_EQ(stored_token(), kToken);
}

// A failed delete keeps the token and answers kDeleteFailed.
TEST_F(RestoreTest, FailuresAtTheDelete) {
  api.answer("/api/session", http_answer(200, R"({"authenticated":false})"));
  store_token(kToken);
  credentials().fail_delete();
  EXPECT_EQ(invoke("restore_session"), kDeleteFailed);
  EXPECT_EQ(stored_token(), kToken);
  credentials().fail_delete(false);

  // The store becomes unreachable while the check is under way.
  api.before_answer("/api/session", [this] { credentials().fail_open(); });
  EXPECT_EQ(invoke("restore_session"), kUnavailable);
  EXPECT_EQ(stored_token(), kToken);
  credentials().fail_open(false);

  // Another program removes the entry while the check is under way.
  api.before_answer("/api/session", [this] { credentials().erase(kCredentialService, api.origin()); });
  EXPECT_EQ(invoke("restore_session"), kLogin);
}

// The difference from before leaves only restore's calls. open, read, open, delete shows that the
// store is closed across the request and opened again for the delete.
TEST_F(RestoreTest, TheEntryIsReleasedBeforeTheRequestAndOpenedAgainForTheDelete) {
  api.answer("/api/session", http_answer(200, R"({"authenticated":false})"));
  store_token(kToken);
  const size_t before = credentials().calls().size();  // start-up's own look at the store
  ASSERT_EQ(invoke("restore_session"), kLogin);
  const std::vector<std::string> calls = credentials().calls();
  EXPECT_EQ(std::vector<std::string>(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end()),
            (std::vector<std::string>{"open", "read", "open", "delete"}));
}

// A token containing CR, LF or NUL answers kNoConnection without any request, and the token stays
// stored.
TEST_F(RestoreTest, ATokenThatCannotBeAHeaderValueIsNeverSent) {
  for (const std::string& token :
       {std::string("abc\r\nX-Injected: 1"), std::string("abc\ndef"), std::string("a\0b", 3)}) {
    store_token(token);
    EXPECT_EQ(invoke("restore_session"), kNoConnection);
    EXPECT_EQ(stored_token(), token);
  }
  EXPECT_TRUE(api.requests().empty());
}

// With a session stored at start, the workspace's web process starts before the page asks for anything,
// and the session check goes out: the page's first check takes its answer, so that one request answers
// it. The workspace takes the process, and every other outcome lets it go.
TEST(SessionRestore, AStoredSessionPrestartsTheWorkspaceAndChecksTheSessionOnceAhead) {
  struct Case {
    const char* name;
    std::string answer;
    std::string outcome;
  };
  const std::vector<Case> cases = {
      {"confirmed", http_answer(200, R"({"authenticated":true})"), kConnected},
      {"not confirmed", http_answer(200, R"({"authenticated":false})"), kLogin},
      {"refused", http_answer(401, R"({"ok":false})"),
       "Não foi possível concluir. Confira sua conexão e inicie outra conexão pelo navegador."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeApi api;
    api.answer("/api/session", c.answer);
    // A token stored at start-up makes the core prestart the workspace's web process and send the
    // check at once.
    auto core = test::start_core_app({.settings = settings_for(api.origin()), .stored_token = kToken});
    EXPECT_TRUE(core.control.prestarted());

    EXPECT_EQ(outcome(core.control.invoke("control", "restore_session")), c.outcome);
    // Runs the pending work, so the prestarted process is either taken or let go.
    core.control.pump();
    EXPECT_FALSE(core.control.prestarted());
    auto sent = api.requests_to("/api/session");
    // The early check and the page's request share one session check.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].values("cookie"), std::vector<std::string>{std::string("murel_session=") + kToken});
    auto workspace = core.control.window("workspace");
    EXPECT_EQ(workspace.has_value(), c.outcome == kConnected);
    if (workspace) EXPECT_TRUE(workspace->took_prestarted);

    // Later checks send their own and start nothing again.
    (void)core.control.invoke("control", "restore_session");
    core.control.pump();
    EXPECT_EQ(core.control.prestarts(), 1);
    EXPECT_FALSE(core.control.prestarted());
    EXPECT_EQ(api.requests_to("/api/session").size(), c.outcome == kLogin ? 1u : 2u);  // "login": none stored
  }
}

// A check sent ahead with another token than the one stored when the page asks answers nothing: the
// page's check goes out with the stored token.
TEST(SessionRestore, ACheckAheadForAnotherTokenIsNotTaken) {
  FakeApi api;
  // Start-up checks ahead with "old-token", and kToken is stored before the page asks.
  auto core = test::start_core_app({.settings = settings_for(api.origin()), .stored_token = "old-token"});
  core.control.credentials().put(kCredentialService, api.origin(), kToken);
  EXPECT_EQ(outcome(core.control.invoke("control", "restore_session")), kConnected);
  EXPECT_EQ(core.control.window("workspace")->cookies.at(0).value, kToken);
  // The one sent ahead with the old token may still be on its way; the page's own went out with the new.
  const std::vector<std::string> cookie{std::string("murel_session=") + kToken};
  auto sent = api.requests_to("/api/session");
  // Exactly one check carries kToken's cookie, whether or not the early one for the old token has
  // also arrived.
  EXPECT_EQ(
      std::count_if(sent.begin(), sent.end(), [&](const auto& r) { return r.values("cookie") == cookie; }),
      1);
}

// The fixture starts with no token stored, so nothing is prestarted, and the workspace opened
// later takes no prestarted process.
TEST_F(RestoreTest, NothingStoredAtStartPrestartsNothing) {
  EXPECT_EQ(core.control.prestarts(), 0);
  store_token(kToken);
  EXPECT_EQ(invoke("restore_session"), kConnected);
  EXPECT_FALSE(core.control.window("workspace")->took_prestarted);
  EXPECT_EQ(core.control.prestarts(), 0);
}

// With no server at this origin, the outcome is kNoConnection and the token stays stored.
TEST(SessionRestore, NoNetworkKeepsTheToken) {
  auto core = test::start_core_app({.settings = settings_for("https://127.0.0.1:1")});
  core.control.credentials().put(kCredentialService, "https://127.0.0.1:1", kToken);
  EXPECT_EQ(outcome(core.control.invoke("control", "restore_session")), kNoConnection);
  EXPECT_EQ(core.control.credentials().secret(kCredentialService, "https://127.0.0.1:1"), kToken);
}

}  // namespace
}  // namespace murel::testing
