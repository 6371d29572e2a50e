// The close guard on its three roads, and its races.
#include "workspace/close_guard.h"

#include <gtest/gtest.h>

#include <regex>

#include "manual_clock.h"
#include "workspace/restart.h"
#include "workspace_app.h"

namespace murel {
namespace {

const char kStillOpen[] =
    "A janela continua aberta. Conclua a operação ou confira as alterações antes de fechar.";
const std::vector<std::string> kForward = {"show", "unminimize", "focus"};

bool workspace_gone(const test::CoreApp& core) { return !core.handle().find_webview_window("workspace"); }
bool slot_empty(test::CoreApp& core) {
  return core.state().close_challenge.with_lock([](auto& slot) { return !slot.has_value(); });
}
std::vector<std::string> control_ops_since(const test::CoreApp& core, size_t before) {
  auto ops = core.control.window("control")->ops;
  return {ops.begin() + static_cast<long>(before), ops.end()};
}

// A close of the workspace window; returns once the page has been asked.
std::string close_and_wait_for_question(test::CoreApp& core, size_t questions_before = 0) {
  EXPECT_TRUE(core.control.close("workspace"));  // kept open while the page is asked
  EXPECT_TRUE(test::wait_for_questions(core, questions_before + 1));
  return test::asked_nonce(core);
}

TEST(CloseGuard, AWindowCloseAnsweredAllowRemovesTheWindowAndBringsTheControlWindowForward) {
  auto core = test::start_with_workspace();
  size_t ops = core.control.window("control")->ops.size();
  std::string nonce = close_and_wait_for_question(core);
  EXPECT_TRUE(std::regex_match(nonce, std::regex("[A-Za-z0-9_-]{43}")));
  EXPECT_FALSE(slot_empty(core));
  test::answer(core, nonce, "allow");
  ASSERT_TRUE(core.control.pump_until([&] { return control_ops_since(core, ops) == kForward; }));
  EXPECT_TRUE(workspace_gone(core));
  EXPECT_TRUE(slot_empty(core));
  EXPECT_TRUE(test::notices(core).empty());
  auto workspace = *core.control.window("workspace");
  EXPECT_EQ(workspace.ops.back(), "destroy");
  EXPECT_FALSE(core.control.exit_code().has_value());
}

TEST(CloseGuard, EveryOtherAnswerOnAWindowCloseKeepsTheWindowWithTheNoticeThenTheControlWindow) {
  for (const char* answer : {"busy", "cancel"}) {
    SCOPED_TRACE(answer);
    auto core = test::start_with_workspace();
    size_t ops = core.control.window("control")->ops.size();
    test::answer(core, close_and_wait_for_question(core), answer);
    ASSERT_TRUE(core.control.pump_until([&] { return control_ops_since(core, ops) == kForward; }));
    EXPECT_EQ(test::notices(core), std::vector<std::string>{kStillOpen});
    EXPECT_FALSE(workspace_gone(core));
    EXPECT_TRUE(slot_empty(core));
  }
}

TEST(CloseGuard, AfterEveryOutcomeTheNextCloseIsAskedWithANewNonce) {
  auto core = test::start_with_workspace();
  std::string first = close_and_wait_for_question(core);
  test::answer(core, first, "cancel");
  ASSERT_TRUE(core.control.pump_until([&] { return test::notices(core).size() == 1; }));
  std::string second = close_and_wait_for_question(core, 1);
  EXPECT_NE(second, first);
  // The old nonce no longer answers anything.
  test::answer(core, first, "allow");
  EXPECT_FALSE(slot_empty(core));
  test::answer(core, second, "allow");
  ASSERT_TRUE(core.control.pump_until([&] { return workspace_gone(core); }));
}

TEST(CloseGuard, ASecondCloseWhileOneIsPendingFailsAtOnceAndTheFirstGoesOn) {
  auto core = test::start_with_workspace();
  std::string nonce = close_and_wait_for_question(core);
  EXPECT_TRUE(core.control.close("workspace"));
  ASSERT_TRUE(core.control.pump_until([&] { return test::notices(core).size() == 1; }));
  EXPECT_EQ(test::notices(core), std::vector<std::string>{kStillOpen});
  EXPECT_EQ(test::asked_nonce(core), nonce);  // no second question
  test::answer(core, nonce, "allow");
  ASSERT_TRUE(core.control.pump_until([&] { return workspace_gone(core); }));
}

TEST(CloseGuard, AQuitDuringAPendingCloseOnlyBringsTheControlWindowForward) {
  auto core = test::start_with_workspace();
  std::string nonce = close_and_wait_for_question(core);
  size_t ops = core.control.window("control")->ops.size();
  core.control.choose_menu("quit");
  ASSERT_TRUE(core.control.pump_until([&] { return control_ops_since(core, ops) == kForward; }));
  EXPECT_TRUE(test::notices(core).empty());
  EXPECT_FALSE(core.control.exit_code().has_value());
  test::answer(core, nonce, "allow");
  ASSERT_TRUE(core.control.pump_until([&] { return workspace_gone(core); }));
  core.control.pump();
  EXPECT_FALSE(core.control.exit_code().has_value());
}

TEST(CloseGuard, QuitAnsweredAllowExitsWithCodeZeroAndQuitWithoutWorkspaceExitsAtOnce) {
  {
    auto core = test::start_with_workspace();
    core.control.choose_menu("quit");
    ASSERT_TRUE(test::wait_for_questions(core, 1));
    test::answer(core, test::asked_nonce(core), "allow");
    ASSERT_TRUE(core.control.pump_until([&] { return core.control.exit_code().has_value(); }));
    EXPECT_EQ(core.control.exit_code(), 0);
    EXPECT_TRUE(workspace_gone(core));
  }
  {
    auto core = test::start_core_app();
    core.control.choose_menu("quit");
    ASSERT_TRUE(core.control.pump_until([&] { return core.control.exit_code().has_value(); }));
    EXPECT_EQ(core.control.exit_code(), 0);
  }
}

TEST(CloseGuard, ARefusedQuitKeepsTheWindowAndBringsTheControlWindowForward) {
  auto core = test::start_with_workspace();
  size_t ops = core.control.window("control")->ops.size();
  core.control.choose_menu("quit");
  ASSERT_TRUE(test::wait_for_questions(core, 1));
  test::answer(core, test::asked_nonce(core), "busy");
  ASSERT_TRUE(core.control.pump_until([&] { return control_ops_since(core, ops) == kForward; }));
  EXPECT_FALSE(core.control.exit_code().has_value());
  EXPECT_TRUE(test::notices(core).empty());
}

// The guard's own messages, as the restart road shows them.
shell::Status guard_on_worker(test::CoreApp& core, const std::function<void()>& while_waiting,
                              const AnswerClock& clock = monotonic_answer_clock()) {
  shell::AppHandle app = core.handle();
  auto future = std::async(std::launch::async, [app, &clock] { return confirm_workspace_close(app, clock); });
  core.control.pump_until([&] {
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready ||
           !test::asked_nonce(core).empty();
  });
  if (!test::asked_nonce(core).empty()) while_waiting();
  core.control.pump_until(
      [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  core.control.pump();
  return future.get();
}

TEST(CloseGuard, EachOutcomeHasItsMessageAndLeavesTheSlotEmpty) {
  const char kRefused[] = "A janela continua aberta. Conclua ou preserve suas alterações antes de atualizar.";
  using std::chrono::milliseconds;
  struct Row {
    const char* name;
    std::function<void(test::CoreApp&, test::ManualClock&)> page;
    const char* message;  // nullptr: success
  };
  const Row kRows[] = {
      {"allow", [](test::CoreApp& core, auto&) { test::answer(core, test::asked_nonce(core), "allow"); },
       nullptr},
      {"busy", [](test::CoreApp& core, auto&) { test::answer(core, test::asked_nonce(core), "busy"); },
       "Aguarde a operação em andamento antes de fechar ou atualizar."},
      {"cancel", [](test::CoreApp& core, auto&) { test::answer(core, test::asked_nonce(core), "cancel"); },
       kRefused},
      // The channel closes without an answer; a late answer then finds nothing.
      {"channel closed",
       [](test::CoreApp& core, auto&) {
         std::string nonce = test::asked_nonce(core);
         (void)core.state().close_challenge.take();
         test::answer(core, nonce, "allow");
       },
       kRefused},
      // The deadline passes; the answer that follows finds no question.
      {"deadline passed",
       [](test::CoreApp& core, test::ManualClock& clock) {
         std::string nonce = test::asked_nonce(core);
         ASSERT_TRUE(core.control.pump_until([&] { return clock.waiting() == 1; }));
         clock.advance(kCloseAnswerLimit);
         ASSERT_TRUE(core.control.pump_until([&] { return slot_empty(core); }));
         test::answer(core, nonce, "allow");
       },
       kRefused},
      {"answered just before the deadline",
       [](test::CoreApp& core, test::ManualClock& clock) {
         ASSERT_TRUE(core.control.pump_until([&] { return clock.waiting() == 1; }));
         clock.advance(kCloseAnswerLimit - milliseconds(1));
         test::answer(core, test::asked_nonce(core), "allow");
       },
       nullptr},
      // The page allows, but the event loop no longer takes the destroy request.
      {"allowed, the destroy refused",
       [](test::CoreApp& core, auto&) {
         core.control.refuse_messages();
         test::answer(core, test::asked_nonce(core), "allow");
       },
       "Não foi possível fechar a Murel."},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    auto core = test::start_with_workspace();
    test::ManualClock clock;
    auto status = guard_on_worker(
        core, [&] { row.page(core, clock); }, clock);
    if (row.message) {
      ASSERT_FALSE(status.ok());
      EXPECT_EQ(status.error(), row.message);
      EXPECT_FALSE(workspace_gone(core));
    } else {
      EXPECT_TRUE(status.ok()) << status.error();
      EXPECT_TRUE(workspace_gone(core));
    }
    EXPECT_TRUE(slot_empty(core));
  }
}

TEST(CloseGuard, AQuestionThatCannotBeEvaluatedIsWithdrawnAtOnce) {
  auto core = test::start_with_workspace();
  core.control.fail_eval("workspace");
  auto status = guard_on_worker(core, [] {});
  EXPECT_EQ(status.error(),
            "Não foi possível conferir o trabalho aberto. Feche a janela após conferir os dados.");
  EXPECT_TRUE(slot_empty(core));
  EXPECT_FALSE(workspace_gone(core));
}

TEST(CloseGuard, AGuardThatEndsLeavesAnotherAttemptsQuestionInPlace) {
  auto core = test::start_with_workspace();
  shell::AppHandle app = core.handle();
  auto first = std::async(std::launch::async, [app] { return confirm_workspace_close(app); });
  ASSERT_TRUE(test::wait_for_questions(core, 1));
  // The page answers, and before the first guard wakes another attempt puts its own question in.
  std::string nonce = test::asked_nonce(core);
  core.state().close_challenge.with_lock([&](std::optional<CloseChallenge>& slot) {
    std::string answer = "cancel";
    (void)slot->reply.send(answer);
    auto other = shell::oneshot_channel<std::string>();
    slot = CloseChallenge{"other-attempt", std::move(other.sender)};
  });
  core.control.pump_until(
      [&] { return first.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  EXPECT_FALSE(first.get().ok());
  auto left = core.state().close_challenge.take();
  ASSERT_TRUE(left.has_value());
  EXPECT_EQ(left->nonce, "other-attempt");
}

TEST(PrepareRestart, WithoutWorkspaceSucceedsAndKeepsTheFlagSoTheWorkspaceCannotOpen) {
  auto core = test::start_core_app();
  auto answer = core.control.invoke("control", "prepare_restart");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body, "null");
  EXPECT_TRUE(core.state().update_in_progress);
  EXPECT_EQ(test::open_on_worker(core).error(), "Aguarde a atualização antes de abrir a Murel.");
  ASSERT_EQ(core.control.invoke("control", "cancel_restart")->status, 200);
  EXPECT_TRUE(test::open_on_worker(core).ok());
}

TEST(PrepareRestart, ASecondPreparationFailsWhileTheFirstWaitsAndARefusalClearsTheFlag) {
  auto core = test::start_with_workspace();
  auto first = core.control.send_ipc("control", "prepare_restart");
  ASSERT_TRUE(test::wait_for_questions(core, 1));
  auto second = core.control.invoke("control", "prepare_restart");
  EXPECT_EQ(second->json(), "A atualização já está em andamento.");
  EXPECT_TRUE(core.state().update_in_progress);

  test::answer(core, test::asked_nonce(core), "busy");
  ASSERT_TRUE(core.control.pump_until([&] { return first.answered(); }));
  EXPECT_EQ(first.answer()->json(), "Aguarde a operação em andamento antes de fechar ou atualizar.");
  EXPECT_FALSE(core.state().update_in_progress);
}

TEST(PrepareRestart, APendingWindowCloseRefusesItAndClearsTheFlag) {
  auto core = test::start_with_workspace();
  std::string nonce = close_and_wait_for_question(core);
  auto answer = core.control.invoke("control", "prepare_restart");
  EXPECT_EQ(answer->json(), "Aguarde a confirmação na janela da Murel.");
  EXPECT_FALSE(core.state().update_in_progress);
  test::answer(core, nonce, "allow");
  ASSERT_TRUE(core.control.pump_until([&] { return workspace_gone(core); }));
}

TEST(PrepareRestart, AnAllowedRestartRemovesTheWorkspaceAndKeepsTheFlag) {
  auto core = test::start_with_workspace();
  auto call = core.control.send_ipc("control", "prepare_restart");
  ASSERT_TRUE(test::wait_for_questions(core, 1));
  test::answer(core, test::asked_nonce(core), "allow");
  ASSERT_TRUE(core.control.pump_until([&] { return call.answered(); }));
  EXPECT_EQ(call.answer()->body, "null");
  EXPECT_TRUE(workspace_gone(core));
  EXPECT_TRUE(core.state().update_in_progress);
}

}  // namespace
}  // namespace murel
