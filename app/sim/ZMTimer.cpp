#include "app/sim/ZMTimer.h"

#include <sys/prctl.h>

#include <algorithm>
#include <chrono>
#include <system_error>

TZMTimer::~TZMTimer() { Cancel(); }

bool TZMTimer::SetEnabled(bool enabled)
{
  IsEnabled = enabled;
  return Restart();
}

bool TZMTimer::SetInterval(uint32_t ms)
{
  Period = ms;
  return Restart();
}

bool TZMTimer::SetResolution(uint32_t ms)
{
  Accuracy = ms < kMinPeriod ? 0 : std::min(ms, kMaxPeriod);
  return Restart();
}

bool TZMTimer::SetOnTimer(std::function<void()> onTimer)
{
  Cancel();  // the running thread still calls the old handler
  OnTimer = std::move(onTimer);
  return Restart();
}

void TZMTimer::Cancel()
{
  if (!Worker.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(StopLock);
    StopWanted = true;
    Stopping = true;
  }
  StopSignal.notify_all();
  // Waits for a call in progress: nothing it uses may go before it ends.
  Worker.join();
}

bool TZMTimer::Restart()
{
  Cancel();
  Error.clear();
  if (Period == 0 || !IsEnabled || !OnTimer) return true;
  if (Period > kMaxPeriod) {
    IsEnabled = false;
    Error = kCreateError;
    return false;
  }
  StopWanted = false;
  Stopping = false;
  Made = 0;
  try {
    Worker = std::thread(&TZMTimer::Run, this, Period, Accuracy);
  } catch (const std::system_error&) {
    IsEnabled = false;
    Error = kCreateError;
    return false;
  }
  return true;
}

void TZMTimer::Run(uint32_t period, uint32_t resolution)
{
  using Clock = std::chrono::steady_clock;
  // The resolution is how late a wake-up may come; the kernel may gather
  // wake-ups within it. 0 asks for the best it can do.
  prctl(PR_SET_TIMERSLACK, resolution ? static_cast<unsigned long>(resolution) * 1000000ul : 1ul, 0, 0, 0);
  const std::chrono::milliseconds step(period);
  const uint64_t backlog = kMaxBacklogMs / period + 1;
  const Clock::time_point start = Clock::now();
  uint64_t done = 0;  // periods handled (called, or skipped after a stall)
  std::unique_lock<std::mutex> lock(StopLock);
  while (!StopWanted) {
    lock.unlock();
    const uint64_t due = static_cast<uint64_t>((Clock::now() - start) / step);
    // A stall longer than the backlog is not replayed: time on the timer
    // falls behind by it, as a panel's would after a power cut.
    if (due > done + backlog) done = due - backlog;
    // Every period that has passed gets its call, late ones right after
    // each other.
    for (; done < due && !Stopping.load(std::memory_order_relaxed); ++done) {
      OnTimer();
      Made.fetch_add(1, std::memory_order_relaxed);
    }
    lock.lock();
    if (StopWanted) break;
    StopSignal.wait_until(lock, start + step * static_cast<int64_t>(done + 1));
  }
}
