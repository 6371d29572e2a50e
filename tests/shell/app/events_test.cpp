// Events from the shell to pages: listeners registered through the event plug-in, the dispatch script.
#include <gtest/gtest.h>

#include <future>

#include "app_fixture.h"
#include "event_registry.h"

namespace {

using shell::Json;

// The JSON argument of "window.__shellDispatch(<json>);", or a discarded value when the script differs.
Json dispatched(const std::string& script) {
  // Checks that the script starts with head and ends with tail. Parsing with exceptions off turns
  // malformed JSON between them into a discarded value too.
  const std::string head = "window.__shellDispatch(", tail = ");";
  // The size test keeps head and tail from overlapping in a script too short to hold both.
  if (script.rfind(head, 0) != 0 || script.size() < head.size() + tail.size() ||
      script.compare(script.size() - tail.size(), tail.size(), tail) != 0) {
    return Json::value_t::discarded;
  }
  return Json::parse(script.substr(head.size(), script.size() - head.size() - tail.size()), nullptr, false);
}

// scripts() returns a copy of the scripts evaluated in the control window so far.
class Events : public ::testing::Test {
 protected:
  shell_test::TestApp t{shell::Builder()};
  std::vector<std::string> scripts() { return t.control.window("control")->scripts; }
  // Registers a listener from the control page for any target, expects status 200 and returns the
  // answer, which is the listener id.
  Json listen(const char* event) {
    auto answer = t.control.invoke("control", "plugin:event|listen",
                                   {{"event", event}, {"target", {{"kind", "Any"}}}, {"handler", 1}});
    EXPECT_EQ(answer->status, 200);
    return answer->json();
  }
};

TEST_F(Events, NothingIsEvaluatedWithoutAListenerForTheEvent) {
  // emit_to reports success even when no window has that label or no listener wants the event; in
  // those cases no script is evaluated.
  EXPECT_TRUE(t.handle().emit_to("control", "workspace-access", "texto"));
  EXPECT_TRUE(t.handle().emit_to("nobody", "workspace-access", "texto"));
  listen("other-event");
  EXPECT_TRUE(t.handle().emit_to("control", "workspace-access", "texto"));
  EXPECT_TRUE(scripts().empty());
}

TEST_F(Events, AListenedEventIsDeliveredWithItsPayloadUnchanged) {
  Json id = listen("workspace-access");
  ASSERT_TRUE(id.is_number_unsigned());
  // Quotes, a backslash, a newline, a closing script tag, U+2028 and a non-ASCII letter must all
  // arrive intact. The script embeds Json(text).dump() exactly as it is.
  const std::string text = "A janela \"continua\" aberta.\\\nLinha 2 </script> \u2028 ç";
  ASSERT_TRUE(t.handle().emit_to("control", "workspace-access", text));
  ASSERT_EQ(scripts().size(), 1u);
  EXPECT_EQ(scripts()[0], "window.__shellDispatch({\"event\":\"workspace-access\",\"payload\":" +
                              Json(text).dump() + "});");
  EXPECT_EQ(dispatched(scripts()[0]), (Json{{"event", "workspace-access"}, {"payload", text}}));

  // From a worker the delivery is a message to the main thread.
  std::async(std::launch::async, [h = t.handle()] {
    // The call succeeds at once on the worker, but the script is evaluated only when the main loop
    // is pumped, as the counts before and after pump() show.
    EXPECT_TRUE(h.emit_to("control", "workspace-access", 2));
  }).wait();
  EXPECT_EQ(scripts().size(), 1u);
  t.control.pump();
  ASSERT_EQ(scripts().size(), 2u);
  EXPECT_EQ(dispatched(scripts()[1])["payload"], 2);

  // Once unlistened, nothing more arrives.
  auto answer =
      t.control.invoke("control", "plugin:event|unlisten", {{"event", "workspace-access"}, {"eventId", id}});
  EXPECT_EQ(answer->status, 200);
  EXPECT_TRUE(t.handle().emit_to("control", "workspace-access", "depois"));
  EXPECT_EQ(scripts().size(), 2u);
}

TEST_F(Events, PagesEmitToEveryListenerOrToOneLabel) {
  listen("ping");
  // emit goes to every listener of "ping", and emit_to the control label reaches the control page.
  // emit_to the workspace label answers 200 but reaches nobody, since no such window exists, which
  // leaves two scripts.
  auto emit = t.control.invoke("control", "plugin:event|emit", {{"event", "ping"}, {"payload", {{"n", 1}}}});
  EXPECT_EQ(emit->status, 200);
  auto emit_to = t.control.invoke(
      "control", "plugin:event|emit_to",
      {{"target", {{"kind", "WebviewWindow"}, {"label", "control"}}}, {"event", "ping"}, {"payload", "x"}});
  EXPECT_EQ(emit_to->status, 200);
  auto elsewhere = t.control.invoke(
      "control", "plugin:event|emit_to",
      {{"target", {{"kind", "WebviewWindow"}, {"label", "workspace"}}}, {"event", "ping"}, {"payload", "y"}});
  EXPECT_EQ(elsewhere->status, 200);
  ASSERT_EQ(scripts().size(), 2u);
  EXPECT_EQ(dispatched(scripts()[0])["payload"], (Json{{"n", 1}}));
  EXPECT_EQ(dispatched(scripts()[1])["payload"], "x");

  // A listen without its event argument is rejected with status 400 and the missing-argument text.
  auto missing = t.control.invoke("control", "plugin:event|listen", {{"handler", 1}});
  EXPECT_EQ(missing->status, 400);
  EXPECT_EQ(missing->json(), "Command plugin:event|listen missing required argument event");
}

TEST_F(Events, AFailedEvaluationIsReportedAndAGoneWindowForgetsItsListeners) {
  listen("ping");
  t.control.fail_eval("control");
  // When evaluating the script fails, emit_to returns false, so the failure reaches the caller.
  EXPECT_FALSE(t.handle().emit_to("control", "ping", 1));
  t.control.fail_eval("control", false);
  // Once the window is destroyed its listeners are gone, so a later emit succeeds without
  // evaluating anything.
  ASSERT_TRUE(t.handle().find_webview_window("control")->destroy());
  EXPECT_TRUE(t.handle().emit_to("control", "ping", 1));
  EXPECT_TRUE(scripts().empty());
}

TEST_F(Events, IdsOutsideTheirRangeNameNoListener) {
  Json first = listen("e");
  ASSERT_EQ(first, 1);
  // 2^32 + 1 would wrap onto listener 1; negative, fractional and huge numbers are no ids either.
  const std::vector<std::pair<Json, std::string>> refused = {
      {Json(4294967297ULL), "Command plugin:event|unlisten has invalid arguments"},
      {Json(18446744073709551615ULL), "Command plugin:event|unlisten has invalid arguments"},
      {Json(-1), "Command plugin:event|unlisten missing required argument eventId"},
      {Json(1.0), "Command plugin:event|unlisten missing required argument eventId"},
      {Json(1e30), "Command plugin:event|unlisten missing required argument eventId"},
      {Json("1"), "Command plugin:event|unlisten missing required argument eventId"},
  };
  for (const auto& [id, text] : refused) {
    auto answer = t.control.invoke("control", "plugin:event|unlisten", {{"event", "e"}, {"eventId", id}});
    EXPECT_EQ(answer->status, 400) << id;
    EXPECT_EQ(answer->json(), text) << id;
  }
  // None of the refused ids removed anything, so listener 1 still receives the event.
  EXPECT_TRUE(t.handle().emit_to("control", "e", 1));
  EXPECT_EQ(scripts().size(), 1u) << "listener 1 is still there";
}

TEST_F(Events, APageHoldsABoundedNumberOfListeners) {
  // kListenerLimit listens from one page all succeed, and the next one is refused.
  for (size_t i = 0; i < shell::EventRegistry::kListenerLimit; ++i)
    ASSERT_TRUE(listen("e").is_number_unsigned());
  auto over = t.control.invoke("control", "plugin:event|listen", {{"event", "e"}, {"handler", 1}});
  EXPECT_EQ(over->status, 400);
  EXPECT_EQ(over->json(), "Command plugin:event|listen refused: too many listeners");
  // Removing one makes room for one.
  auto removed = t.control.invoke("control", "plugin:event|unlisten", {{"event", "e"}, {"eventId", 7}});
  EXPECT_EQ(removed->status, 200);
  EXPECT_TRUE(listen("e").is_number_unsigned());
}

// add_resource returns an id for a held value, and resource<T> gives the value back only when T
// matches the type it was stored as.
TEST(Resources, ClosingReleasesAHeldResourceOnceAndUnknownIdsAreErrors) {
  shell_test::TestApp t{shell::Builder()};
  auto held = std::make_shared<int>(5);
  uint32_t rid = t.handle().add_resource(held);
  EXPECT_EQ(t.handle().resource<int>(rid), held);
  EXPECT_EQ(t.handle().resource<std::string>(rid), nullptr);  // another type is no match
  // After the test drops its own pointer, the registry's reference still keeps the int alive until
  // it is closed.
  held.reset();
  EXPECT_EQ(t.control.invoke("control", "plugin:resources|close", {{"rid", rid}})->status, 200);
  EXPECT_EQ(t.handle().resource<int>(rid), nullptr);
  // Closing the same id again is an error, as is an id given as a text.
  auto again = t.control.invoke("control", "plugin:resources|close", {{"rid", rid}});
  EXPECT_EQ(again->status, 400);
  EXPECT_TRUE(again->json().is_string());
  EXPECT_EQ(t.control.invoke("control", "plugin:resources|close", {{"rid", "1"}})->status, 400);
}

// The first answer wins: the reject after resolve is ignored. The managed int 41 is read and
// answered as 42. An unmanaged type gives the missing-argument text with "state" as the argument
// name, and returning false leaves other commands unhandled.
TEST(Invocations, AreAnsweredOnceAndReportMissingStatesAndWindows) {
  struct Unmanaged {};
  std::optional<shell::Invocation> kept;
  shell::Builder builder;
  builder.manage(std::make_shared<int>(41));
  builder.invoke_handler([&](shell::Invocation& invocation) {
    if (invocation.command() == "twice") {
      invocation.resolve("first");
      invocation.reject("second");
    } else if (invocation.command() == "state") {
      auto state = invocation.state<int>();
      if (!state) return false;
      invocation.resolve(**state + 1);
    } else if (invocation.command() == "unmanaged") {
      auto state = invocation.state<Unmanaged>();
      invocation.reject(state ? "found" : state.error());
    } else if (invocation.command() == "later") {
      // The copy lets the handler return without answering, leaving the call pending.
      kept = invocation;  // answered later, from a task
    } else {
      return false;
    }
    return true;
  });
  // Kept running when its window goes, so that the late answer can still be delivered.
  shell_test::TestApp t(std::move(builder), shell_test::make_context(),
                        [](const shell::AppHandle&, shell::RunEvent& e) { e.prevent_exit(); });
  EXPECT_EQ(t.control.invoke("control", "twice")->json(), "first");
  EXPECT_EQ(t.control.invoke("control", "state")->json(), 42);
  EXPECT_EQ(t.control.invoke("control", "unmanaged")->json(),
            "Command unmanaged missing required argument state");

  // send_ipc does not wait for an answer; it returns a handle to poll.
  auto later = t.control.send_ipc("control", "later");
  ASSERT_TRUE(kept);
  ASSERT_TRUE(t.handle().find_webview_window("control")->destroy());
  // The task runs after the window is gone, so window() fails, and its error text is still
  // delivered as the rejection of the pending call.
  t.handle().spawn([inv = *kept] {
    auto window = inv.window();
    inv.reject(window ? "window" : window.error());
  });
  // The loop is pumped until the late answer arrives, or pump_until reports failure.
  ASSERT_TRUE(t.control.pump_until([&] { return later.answered(); }));
  EXPECT_EQ(later.answer()->json(), "Command later missing required argument window");
}

}  // namespace

namespace {

// The command names the type it reads the argument `k` as; the answer is what it read, or the rejection.
void answer_read(const shell::Invocation& invocation, const auto& read) {
  // A failed read is passed on as the rejection; otherwise the value read is resolved as JSON.
  if (!read) return invocation.reject(read.error());
  invocation.resolve(Json(*read));
}

// The command name picks the C++ type used to read argument "k". Returning false for any other
// command leaves it unhandled.
bool read_typed_argument(shell::Invocation& invocation) {
  const std::string& type = invocation.command();
  if (type == "string") {
    answer_read(invocation, invocation.arg<std::string>("k"));
  } else if (type == "bool") {
    answer_read(invocation, invocation.arg<bool>("k"));
  } else if (type == "int") {
    answer_read(invocation, invocation.arg<int>("k"));
  } else if (type == "uint32") {
    answer_read(invocation, invocation.arg<uint32_t>("k"));
  } else if (type == "uint64") {
    answer_read(invocation, invocation.arg<uint64_t>("k"));
  } else if (type == "double") {
    answer_read(invocation, invocation.arg<double>("k"));
  } else if (type == "json") {
    answer_read(invocation, invocation.arg<Json>("k"));
  } else if (type == "optional") {
    // From 1 to 10, or nothing.
    auto read = invocation.arg<std::optional<double>>("k", [](double v) { return v >= 1 && v <= 10; });
    if (read) {
      invocation.resolve(*read ? Json(**read) : Json("nothing"));
    } else {
      invocation.reject(read.error());
    }
  } else {
    return false;
  }
  return true;
}

struct ArgCase {
  const char* type;
  Json args;
  Json expected;  // a resolved value; a rejection is the missing-argument text
  bool rejected = false;
};

TEST(Invocations, ReadATypedArgumentOrRejectWithTheOneArgumentText) {
  shell::Builder builder;
  builder.invoke_handler(read_typed_argument);
  shell_test::TestApp t(std::move(builder));
  // big is 2^32, one past the largest uint32.
  const Json big = Json(uint64_t{UINT32_MAX} + 1);
  // Integers outside the target type's range are refused rather than truncated, and integers are
  // not read as bools. A number counts as a double, but 1e30 is no uint64. A JSON null is a
  // present value for "json", while a missing key is not.
  const ArgCase cases[] = {
      {"string", {{"k", "texto"}}, "texto"},
      {"string", {{"k", 1}}, {}, true},
      {"string", {{"k", nullptr}}, {}, true},
      {"string", Json::object(), {}, true},
      {"string", Json::array({"k"}), {}, true},  // arguments that are no object name nothing
      {"string", Json("k"), {}, true},
      {"bool", {{"k", false}}, false},
      {"bool", {{"k", 0}}, {}, true},
      {"int", {{"k", -7}}, -7},
      {"int", {{"k", "7"}}, {}, true},
      {"int", {{"k", 7.5}}, {}, true},
      {"int", {{"k", INT32_MIN}}, INT32_MIN},
      {"int", {{"k", int64_t{INT32_MAX} + 1}}, {}, true},  // must not wrap onto a negative code
      {"int", {{"k", int64_t{INT32_MIN} - 1}}, {}, true},
      {"int", {{"k", (uint64_t{1} << 32) + 3}}, {}, true},  // nor onto 3
      {"uint32", {{"k", Json(uint64_t{UINT32_MAX})}}, Json(uint64_t{UINT32_MAX})},
      {"uint32", {{"k", big}}, {}, true},  // must not wrap onto a small id
      {"uint32", {{"k", -1}}, {}, true},
      {"uint32", {{"k", 1.0}}, {}, true},
      {"uint64", {{"k", big}}, big},
      {"uint64", {{"k", Json(1e30)}}, {}, true},
      {"double", {{"k", 2}}, 2.0},
      {"double", {{"k", 2.5}}, 2.5},
      {"double", {{"k", true}}, {}, true},
      {"json", {{"k", {{"label", "control"}}}}, {{"label", "control"}}},
      {"json", {{"k", nullptr}}, nullptr},
      {"json", {{"other", 1}}, {}, true},
      {"optional", Json::object(), "nothing"},
      {"optional", {{"k", nullptr}}, "nothing"},
      {"optional", {{"k", 10}}, 10.0},
      {"optional", {{"k", 0.5}}, {}, true},  // refused by the check
      {"optional", {{"k", "5"}}, {}, true},
  };
  for (const auto& c : cases) {
    // The test back end sends the arguments as the page does: one JSON text.
    shell::IpcRequest request{"control", "shell://localhost/index.html", c.type, "", c.args.dump()};
    auto call = t.control.send_ipc_request(request);
    ASSERT_TRUE(t.control.pump_until([&] { return call.answered(); }));
    auto answer = call.answer();
    SCOPED_TRACE(::testing::Message() << c.type << " " << c.args.dump() << " -> " << answer->body);
    if (c.rejected) {
      EXPECT_EQ(answer->status, 400);
      // Every kind of rejection (absent key, wrong type, out of range, refused by the check,
      // arguments that are no object) carries this same text.
      EXPECT_EQ(answer->json(), "Command " + std::string(c.type) + " missing required argument k");
    } else {
      EXPECT_EQ(answer->status, 200);
      EXPECT_EQ(answer->json(), c.expected);
    }
  }
}

}  // namespace
