#pragma once
// A periodic millisecond timer whose calls come on a timer thread of their
// own, for the simulated panel's 1 ms tick. Every change of Enabled,
// Interval, Resolution or OnTimer cancels the running timer and, when the
// interval is not 0, the timer is enabled and OnTimer is set, starts a new
// one. Periods that pass while a call runs late (a busy machine) are caught
// up by count when the thread runs again, so the number of calls follows
// the wall clock: after t ms, t / Interval calls have been made.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class TZMTimer {
public:
  // What a refused timer raises; the system's own text.
  static constexpr const char* kCreateError = "Timer create error!";
  // The periods and resolutions the platform's timer offers, in ms.
  static constexpr uint32_t kMinPeriod = 1;
  static constexpr uint32_t kMaxPeriod = 1000000;
  // Calls caught up at most after a stall (the machine slept, a debugger
  // stopped the program): beyond it the timer starts counting again.
  static constexpr uint64_t kMaxBacklogMs = 5000;

  TZMTimer() = default;
  TZMTimer(const TZMTimer&) = delete;
  TZMTimer& operator=(const TZMTimer&) = delete;
  // Disables the timer first: a call in progress finishes before it goes.
  ~TZMTimer();

  // Each setter returns false when the platform refuses the new timer:
  // Enabled is then false and LastError() is kCreateError.
  bool SetEnabled(bool enabled);
  bool SetInterval(uint32_t ms);
  // Below the platform's minimum the resolution becomes 0 (the best the
  // platform can do), above its maximum the maximum.
  bool SetResolution(uint32_t ms);
  bool SetOnTimer(std::function<void()> onTimer);

  bool Enabled() const { return IsEnabled; }
  uint32_t Interval() const { return Period; }
  uint32_t Resolution() const { return Accuracy; }
  const std::string& LastError() const { return Error; }
  // A periodic timer is running.
  bool Active() const { return Worker.joinable(); }
  // Calls made since the running timer started.
  uint64_t Calls() const { return Made.load(); }

private:
  bool Restart();
  void Cancel();
  void Run(uint32_t period, uint32_t resolution);

  bool IsEnabled = true;
  uint32_t Period = 1000;
  uint32_t Accuracy = 10;
  std::function<void()> OnTimer;
  std::string Error;

  std::thread Worker;
  std::mutex StopLock;
  std::condition_variable StopSignal;
  bool StopWanted = false;              // guarded by StopLock
  std::atomic<bool> Stopping{false};    // the same, read between catch-up calls
  std::atomic<uint64_t> Made{0};
};
