// How closely the simulation window's panel time follows the wall clock:
// the demo runs on the window's 1 ms timer (missed periods caught up by
// count) while this thread plays a busy window thread (it takes a frame
// every 10 ms and, every two seconds, is busy for 300 ms). Beside it, the
// same panel driven the plain way, one simulated millisecond per wake-up of
// a 1 ms sleep, shows what counting wake-ups loses. Printed: wall time,
// simulated time, the difference, and simulated / wall.
//
//   bench_SimClock [SECONDS]   (wall seconds, default 60; goal: our row
//                               within a few ms of the wall clock)
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include "app/sim/SimSession.h"
#include "base/Language.h"
#include "model/DataRoot.h"
#include "model/Startup.h"
#include "sim/Simulator.h"

namespace {
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Print(const char* what, double wall, double simulated)
{
  std::printf("  %-44s %10.0f %10.0f %+9.1f %9.4f\n", what, wall, simulated, simulated - wall, simulated / wall);
}
}  // namespace

int main(int argc, char** argv)
{
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  const TZmStart& start = StartProgram({argv[0], KESTRAVA_BUILD_DIR "/data", 1033});
  LoadDataRoot(start.DataRoot, start.Language ? start.Language->LanguageExtension() : std::string());
  TZmSimulator compiled;
  std::ostringstream messages;
  std::string error;
  if (!compiled.LoadFile(start.DataRoot + "/demo/demo.ksv", messages, error)) {
    std::fprintf(stderr, "bench_SimClock: %s\n", error.c_str());
    return 1;
  }
  TZmSimSession timed, plain;
  if (!timed.Load(compiled.Image, true, error) || !plain.Load(compiled.Image, true, error)) {
    std::fprintf(stderr, "bench_SimClock: %s\n", error.c_str());
    return 1;
  }

  std::atomic<bool> stop{false};
  const Clock::time_point t0 = Clock::now();
  if (!timed.Start(true, error) || !plain.Start(false, error)) {
    std::fprintf(stderr, "bench_SimClock: %s\n", error.c_str());
    return 1;
  }
  std::thread counter([&] {
    while (!stop) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      plain.Advance(1);
    }
  });

  // The window thread: a frame every 10 ms, and now and then a long job.
  TZmSimView view;
  const Clock::time_point end = t0 + std::chrono::seconds(seconds);
  Clock::time_point busyAt = t0 + std::chrono::seconds(2);
  while (Clock::now() < end) {
    timed.Read(view, view.Flushes);
    if (Clock::now() >= busyAt) {
      const Clock::time_point until = Clock::now() + std::chrono::milliseconds(300);
      while (Clock::now() < until) {
      }
      busyAt += std::chrono::seconds(2);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  TZmSimView a, b;
  timed.Read(a, 0);
  plain.Read(b, 0);
  const double wall = Ms(Clock::now() - t0);
  stop = true;
  counter.join();
  timed.Stop();
  plain.Stop();

  std::printf("demo offline for %d wall seconds, the window thread busy 300 ms in every 2 s\n", seconds);
  std::printf("  %-44s %10s %10s %9s %9s\n", "", "wall ms", "sim ms", "sim-wall", "sim/wall");
  Print("1 ms timer, late periods caught up by count", wall, static_cast<double>(a.Time));
  Print("one simulated ms per wake-up of a 1 ms sleep", wall, static_cast<double>(b.Time));
  return 0;
}
