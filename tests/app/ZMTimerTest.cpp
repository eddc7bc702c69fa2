// The 1 ms timer of the simulation: its calls on a thread of their own,
// the refusal the platform may give, and a call in progress outliving
// nothing it uses.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "app/sim/ZMTimer.h"

namespace {
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Waits (bounded, generously for a loaded machine) until `done` holds.
template <typename F>
bool WaitUntil(F done)
{
  for (int i = 0; i < 5000 && !done(); ++i) std::this_thread::sleep_for(2ms);
  return done();
}
}  // namespace

TEST(ZMTimer, ChangesRestartItAndARefusedTimerSaysSo)
{
  TZMTimer t;
  EXPECT_TRUE(t.Enabled());
  EXPECT_EQ(t.Interval(), 1000u);
  EXPECT_EQ(t.Resolution(), 10u);
  EXPECT_FALSE(t.Active()) << "no handler, no timer";
  std::atomic<int> calls{0};
  ASSERT_TRUE(t.SetInterval(1));
  ASSERT_TRUE(t.SetOnTimer([&] { ++calls; }));
  EXPECT_TRUE(t.Active());
  EXPECT_TRUE(WaitUntil([&] { return calls >= 20; }));
  ASSERT_TRUE(t.SetEnabled(false));
  EXPECT_FALSE(t.Active());
  const int stopped = calls;
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(calls, stopped);
  ASSERT_TRUE(t.SetInterval(0));
  ASSERT_TRUE(t.SetEnabled(true));
  EXPECT_FALSE(t.Active()) << "interval 0 runs nothing";

  // Resolution is kept inside the platform's range.
  t.SetResolution(0);
  EXPECT_EQ(t.Resolution(), 0u);
  t.SetResolution(TZMTimer::kMaxPeriod + 5);
  EXPECT_EQ(t.Resolution(), TZMTimer::kMaxPeriod);

  // A period the platform does not offer: refused, disabled, with its error.
  EXPECT_FALSE(t.SetInterval(TZMTimer::kMaxPeriod + 1));
  EXPECT_FALSE(t.Enabled());
  EXPECT_FALSE(t.Active());
  EXPECT_EQ(t.LastError(), "Timer create error!");
}

TEST(ZMTimer, LateCallsAreCaughtUpByCountAndNeverRunAhead)
{
  std::atomic<uint64_t> calls{0};
  TZMTimer t;
  t.SetEnabled(false);
  t.SetInterval(1);
  t.SetResolution(1);
  t.SetOnTimer([&] {
    // The first call stalls: the periods meanwhile are owed.
    if (calls++ == 0) std::this_thread::sleep_for(60ms);
  });
  const Clock::time_point start = Clock::now();
  ASSERT_TRUE(t.SetEnabled(true));
  ASSERT_TRUE(WaitUntil([&] { return calls >= 60; }));
  ASSERT_TRUE(t.SetEnabled(false));
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  EXPECT_LE(calls.load(), uint64_t(elapsed) + 1) << "one call per period that passed, never more";
  EXPECT_EQ(t.Calls(), calls.load());
}

TEST(ZMTimer, DestroyingWaitsForACallInProgress)
{
  std::atomic<int> state{0};  // 1 inside the call, 2 it finished
  auto t = std::make_unique<TZMTimer>();
  t->SetInterval(1);
  t->SetOnTimer([&] {
    if (state != 0) return;
    state = 1;
    std::this_thread::sleep_for(30ms);
    state = 2;
  });
  ASSERT_TRUE(WaitUntil([&] { return state != 0; }));
  t.reset();
  EXPECT_EQ(state, 2);
}
