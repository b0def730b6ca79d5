#include "engine/platform/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/Engine.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(MainThreadQueue, DeterministicResultsAppearAtTheirDueTimeWhateverTheWorkersTiming) {
  engine::MainThreadQueue q(true);
  std::vector<int> seen;
  std::vector<std::thread> workers;
  // Reserved in this order, due at different times, fulfilled in reverse order and late.
  for (int i = 0; i < 4; ++i) {
    auto e = q.Expect(0.1 * (4 - i));
    workers.emplace_back([e, i, &seen] {
      std::this_thread::sleep_for(std::chrono::milliseconds(5 * (4 - i)));
      engine::MainThreadQueue::Fulfil(e, [i, &seen] { seen.push_back(i); });
    });
  }
  q.RunDue(0.05);
  EXPECT_TRUE(seen.empty());
  q.RunDue(0.2 + 1e-12);  // waits for the two results due by then
  EXPECT_EQ(seen, (std::vector<int>{3, 2}));
  q.RunDue(1.0);
  EXPECT_EQ(seen, (std::vector<int>{3, 2, 1, 0}));
  for (auto& t : workers) t.join();
  EXPECT_EQ(q.pendingCount(), 0u);
}

TEST(MainThreadQueue, InAWindowResultsRunAsSoonAsTheyArriveAndPostsFromThreadsAreSafe) {
  engine::MainThreadQueue q(false);
  std::atomic<int> posted{0};
  int ran = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 100; ++i) {
        q.Post([&ran] { ++ran; });
        ++posted;
      }
    });
  auto late = q.Expect(1e9);
  while (posted < 400) q.RunDue(0);
  for (auto& t : threads) t.join();
  q.RunDue(0);
  EXPECT_EQ(ran, 400);
  EXPECT_EQ(q.pendingCount(), 1u) << "an unfulfilled result does not block a window's frame";
  bool done = false;
  engine::MainThreadQueue::Fulfil(late, [&] { done = true; });
  q.RunDue(0);
  EXPECT_TRUE(done);
}

// The web build runs its workers inline in real time: a result, there at once,
// still waits for its due time (an ad answers after its latency).
TEST(MainThreadQueue, InlineWorkersInRealTimeKeepTheResultsDueTimes) {
  testing_support::TempDir content;
  engine::EngineConfig config;
  config.fixedTime = false;
  config.contentRoot = content.path();
  config.quietLog = true;
  config.settings["workers"] = "inline";
  engine::Engine e(config);
  bool done = false;
  engine::MainThreadQueue::Fulfil(e.tasks().Expect(e.RealTime() + 0.2), [&] { done = true; });
  e.RunFrame();
  EXPECT_FALSE(done) << "not before its due time";
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  e.RunFrame();
  EXPECT_TRUE(done);
}

}  // namespace
