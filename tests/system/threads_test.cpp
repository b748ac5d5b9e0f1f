// The one-shot signal a host's answer is handed over with, on both editions' own threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

#include "system/threads.h"

namespace norvalume::system {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

TEST(OneShotSignal, AwaitsTheRaiseOrTheDeadline) {
  // Not raised: it waits out the deadline, and no longer than a loaded machine needs.
  OneShotSignal quiet;
  const auto start = steady_clock::now();
  EXPECT_FALSE(quiet.Await(start + milliseconds(200)));
  EXPECT_GE(steady_clock::now() - start, milliseconds(200));

  // Raised on another thread long before the deadline: what it wrote first is seen.
  auto signal = std::make_shared<OneShotSignal>();
  auto value = std::make_shared<int>(0);
  ASSERT_TRUE(StartDetachedThread([signal, value] {
    SleepFor(milliseconds(50));
    *value = 42;
    signal->Raise();
  }));
  EXPECT_TRUE(signal->Await(steady_clock::now() + std::chrono::minutes(10)));
  EXPECT_EQ(*value, 42);
  // Once raised, a later wait returns at once, even with its deadline gone.
  EXPECT_TRUE(signal->Await(steady_clock::now()));
}

TEST(OneShotSignal, ManyHandOversNoneLost) {
  // The hang this replaces was one lost wake-up in a loaded run: many, side by side.
  constexpr int kThreads = 64;
  std::atomic<int> raised{0};
  std::vector<std::shared_ptr<OneShotSignal>> signals;
  for (int i = 0; i < kThreads; ++i) {
    signals.push_back(std::make_shared<OneShotSignal>());
    ASSERT_TRUE(StartDetachedThread([s = signals.back(), &raised] {
      ++raised;
      s->Raise();
    }));
  }
  for (const auto& s : signals)
    EXPECT_TRUE(s->Await(steady_clock::now() + std::chrono::minutes(5)));
  EXPECT_EQ(raised.load(), kThreads);
}

}  // namespace
}  // namespace norvalume::system
