// One-shot channels: a value, a closed sender, a deadline.
#include "shell/oneshot.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono_literals;
using shell::MonotonicClock;
using shell::RecvStatus;

TEST(Oneshot, DeliversAValueSentFromAnotherThreadBeforeTheDeadline) {
  auto [sender, receiver] = shell::oneshot_channel<std::string>();
  // The sender is moved into the thread. mutable lets the lambda call send on its own captured
  // copy.
  std::thread thread([s = std::move(sender)]() mutable { EXPECT_TRUE(s.send("allow")); });
  std::string out;
  EXPECT_EQ(receiver.recv_until(MonotonicClock::now() + 10s, out), RecvStatus::value);
  EXPECT_EQ(out, "allow");
  thread.join();
}

TEST(Oneshot, ReportsAClosedSenderAndATimeOut) {
  {
    auto [sender, receiver] = shell::oneshot_channel<std::string>();
    // The thread ends at once, destroying the sender it captured without sending, which is what
    // the receiver must report as closed.
    std::thread([s = std::move(sender)] {}).join();  // dropped without a value
    // The sentinel shows that a closed channel leaves the output untouched.
    std::string out = "unchanged";
    EXPECT_EQ(receiver.recv_until(MonotonicClock::now() + 10s, out), RecvStatus::closed);
    EXPECT_EQ(out, "unchanged");
  }
  {
    auto [sender, receiver] = shell::oneshot_channel<std::string>();
    std::string out;
    EXPECT_EQ(receiver.recv_until(MonotonicClock::now() + 1ms, out), RecvStatus::timed_out);
    // The sender is still there: a value sent after the time-out is taken by the next wait.
    EXPECT_TRUE(sender.send("late"));
    // A deadline of now has already passed, yet the pending value is still returned. The next test
    // pins this separately.
    EXPECT_EQ(receiver.recv_until(MonotonicClock::now(), out), RecvStatus::value);
    EXPECT_EQ(out, "late");
  }
}

TEST(Oneshot, TakesAValueThatArrivedEvenWhenTheDeadlineHasPassed) {
  auto [sender, receiver] = shell::oneshot_channel<int>();
  ASSERT_TRUE(sender.send(7));
  int out = 0;
  // The deadline is a second in the past, but a value already waiting is returned rather than a
  // time-out.
  EXPECT_EQ(receiver.recv_until(MonotonicClock::now() - 1s, out), RecvStatus::value);
  EXPECT_EQ(out, 7);
  // The sender is still in scope here, yet once its single value has been taken the channel
  // reports closed.
  EXPECT_EQ(receiver.recv_until(MonotonicClock::now() + 10s, out), RecvStatus::closed);  // only once
}

TEST(Oneshot, SendFailsOnceUsedOrWhenTheReceiverIsGone) {
  auto channel = shell::oneshot_channel<int>();
  EXPECT_TRUE(channel.sender.send(1));
  EXPECT_FALSE(channel.sender.send(2));
  auto other = shell::oneshot_channel<int>();
  { auto gone = std::move(other.receiver); }
  EXPECT_FALSE(other.sender.send(3));
}

TEST(Slot, PutIfEmptyRefusesASecondRecordAndTakeEmptiesIt) {
  shell::Slot<std::string> slot;
  EXPECT_TRUE(slot.put_if_empty("a"));
  EXPECT_FALSE(slot.put_if_empty("b"));
  EXPECT_EQ(slot.take(), "a");
  // After take the slot is empty again, so a second take yields nullopt.
  EXPECT_EQ(slot.take(), std::nullopt);
}

}  // namespace
