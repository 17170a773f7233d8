/*
 * Tests EventLoop. Post queues closures from any thread and runs them on the thread that drives
 * the loop. PostAfter queues closures by due time. Run lasts until Quit, RunUntil lasts until a
 * condition or a deadline, and ProcessPending runs only what is already queued.
 */
#include "util/event_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace tunevale {
namespace {

using namespace std::chrono_literals;

TEST(EventLoop, RunsClosuresFromOtherThreadsOnItsOwnThreadInOrder) {
  EventLoop loop;
  const auto loopThread = std::this_thread::get_id();
  std::vector<int> seen;
  std::atomic<bool> otherThread{false};

  std::vector<std::thread> posters;
  // Four threads post 250 closures each, so the loop must run 1000. Each value encodes its thread
  // as t * 1000 + i.
  for (int t = 0; t < 4; ++t) {
    posters.emplace_back([&, t] {
      for (int i = 0; i < 250; ++i) {
        loop.Post([&, t, i] {
          if (std::this_thread::get_id() != loopThread) otherThread = true;
          seen.push_back(t * 1000 + i);
        });
      }
    });
  }
  for (auto& poster : posters) poster.join();
  // The posters have finished, so RunUntil only has to drain the queue. otherThread flags any
  // closure that ran off the loop thread.
  ASSERT_TRUE(loop.RunUntil([&] { return seen.size() == 1000; }, 10s));
  EXPECT_FALSE(otherThread);
  // Each thread's closures keep the order in which that thread posted them.
  std::vector<int> last(4, -1);
  for (int value : seen) {
    const int t = value / 1000;
    EXPECT_GT(value % 1000, last[t]);
    last[t] = value % 1000;
  }
}

TEST(EventLoop, RunEndsAtQuitAfterWhatWasPostedBefore) {
  EventLoop loop;
  std::vector<int> order;
  std::thread worker([&] {
    loop.Post([&] { order.push_back(1); });
    loop.Post([&] {
      loop.Post([&] { order.push_back(3); });
      order.push_back(2);
    });
    loop.Quit();
  });
  worker.join();
  // Quit was queued after the first two closures, so Run stops after running them.
  loop.Run();
  // The closure posted from inside the loop came after Quit and stays queued.
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  loop.ProcessPending();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(EventLoop, RunUntilGivesUpAtTheDeadline) {
  EventLoop loop;
  const auto start = std::chrono::steady_clock::now();
  // A condition that never holds makes RunUntil return false, and not before the 100 ms deadline.
  EXPECT_FALSE(loop.RunUntil([] { return false; }, 100ms));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
}

TEST(EventLoop, ProcessPendingRunsOnlyWhatIsQueuedNow) {
  EventLoop loop;
  int runs = 0;
  std::function<void()> again = [&] {
    ++runs;
    // The closure reposts itself, yet each ProcessPending call runs it just once, because the
    // repost lands after the queued work taken for that call.
    loop.Post(again);
  };
  loop.Post(again);
  loop.ProcessPending();
  EXPECT_EQ(runs, 1);
  loop.ProcessPending();
  EXPECT_EQ(runs, 2);
}

TEST(EventLoop, DelayedClosuresRunWhenDueInTimeOrder) {
  EventLoop loop;
  std::vector<std::string> order;
  const auto start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration lateRanAfter{};
  loop.PostAfter(150ms, [&] {
    order.push_back("late");
    lateRanAfter = std::chrono::steady_clock::now() - start;
  });
  loop.PostAfter(50ms, [&] { order.push_back("early"); });
  loop.PostAfter(50ms, [&] { order.push_back("early too"); });
  loop.Post([&] { order.push_back("now"); });
  // The delayed closures are not yet due, so only the immediate one runs here.
  loop.ProcessPending();
  EXPECT_EQ(order, std::vector<std::string>{"now"});
  ASSERT_TRUE(loop.RunUntil([&] { return order.size() == 4; }, 5s));
  // Closures with the same 50 ms delay keep their posting order, and the 150 ms one runs no
  // earlier than its delay.
  EXPECT_EQ(order, (std::vector<std::string>{"now", "early", "early too", "late"}));
  EXPECT_GE(lateRanAfter, 150ms);
}

TEST(EventLoop, RunWaitsForADelayedClosure) {
  EventLoop loop;
  const auto start = std::chrono::steady_clock::now();
  bool ran = false;
  loop.PostAfter(30ms, [&] {
    ran = true;
    loop.Quit();
  });
  // Run keeps waiting for the pending timer, not returning on an empty queue, until the timed
  // closure calls Quit.
  loop.Run();
  EXPECT_TRUE(ran);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
}

}  // namespace
}  // namespace tunevale
