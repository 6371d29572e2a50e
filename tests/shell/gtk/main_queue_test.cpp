/*
 * Exercises MainQueue, which accepts closures from any thread and runs them on the thread that
 * iterates GLib's default main context. Each test posts work and then drives that context itself
 * through iterate_until, which may block in each iteration until a source is ready. It returns
 * only once the awaited effect is seen. The tests pin posting order, that a closure posted from a
 * running one waits for a later dispatch, that close frees unrun closures and refuses new ones,
 * and that a throwing closure does not stop the rest.
 */
#include "main_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Runs the default main context on this thread until `done` holds.
template <class Done>
void iterate_until(Done done) {
  while (!done()) g_main_context_iteration(nullptr, TRUE);
}

TEST(MainQueue, RunsWorkersClosuresOnTheLoopThreadInTheOrderPosted) {
  shell::gtk::MainQueue queue;
  const auto loop_thread = std::this_thread::get_id();
  std::vector<int> order;
  // The flag is atomic because it is written from the loop thread and read afterwards by the test
  // body.
  std::atomic<bool> off_loop{false};
  constexpr int kCount = 200;

  // A worker posts while this thread is between loop iterations: nothing may run on the worker.
  std::thread worker([&] {
    for (int i = 0; i < kCount; ++i) {
      // Each closure captures its own i, so the recorded order reveals whether dispatch kept
      // posting order.
      ASSERT_TRUE(queue.post([&, i] {
        if (std::this_thread::get_id() != loop_thread) off_loop = true;
        order.push_back(i);
      }));
    }
  });
  // Joining first means all 200 posts finish before the loop runs at all, so any closure already
  // run must have run on the worker.
  worker.join();
  EXPECT_TRUE(order.empty()) << "a closure ran before the loop did";
  iterate_until([&] { return order.size() == kCount; });

  EXPECT_FALSE(off_loop.load());
  for (int i = 0; i < kCount; ++i) EXPECT_EQ(order[i], i);
}

TEST(MainQueue, AClosurePostedFromTheLoopRunsLaterNotInside) {
  shell::gtk::MainQueue queue;
  std::vector<std::string> steps;
  ASSERT_TRUE(queue.post([&] {
    // The inner closure is posted while the outer one is still running. The expected order, outer
    // then inner, shows it did not run inside that call.
    ASSERT_TRUE(queue.post([&] { steps.push_back("inner"); }));
    steps.push_back("outer");
  }));
  iterate_until([&] { return steps.size() == 2; });
  EXPECT_EQ(steps, (std::vector<std::string>{"outer", "inner"}));
}

TEST(MainQueue, ClosingFreesClosuresThatNeverRanAndRefusesNewOnes) {
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> watch = token;
  {
    shell::gtk::MainQueue queue;
    // The closure now holds the only reference to the token, so the token dies exactly when the
    // queue drops the closure.
    ASSERT_TRUE(queue.post([token = std::move(token)] {}));
    queue.close();
    // close alone, with no loop iteration, must destroy the queued closure unrun.
    EXPECT_TRUE(watch.expired());
    // After close, post reports refusal with false rather than queuing.
    EXPECT_FALSE(queue.post([] {}));
  }
}

TEST(MainQueue, AThrowingClosureDoesNotStopTheOthers) {
  shell::gtk::MainQueue queue;
  bool after = false;
  ASSERT_TRUE(queue.post([] { throw std::runtime_error("boom"); }));
  ASSERT_TRUE(queue.post([&] { after = true; }));
  // The loop would never see after set if the exception had ended dispatching, so this wait also
  // checks that the second closure ran.
  iterate_until([&] { return after; });
  EXPECT_TRUE(after);
}

}  // namespace
