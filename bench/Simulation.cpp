// How much faster than real time the headless simulator runs the demo
// offline, the panel's calls in their order (1 ms: Tick1ms, every tenth
// SystemTick; 10 ms: KeyTick, PaintTick). Printed as simulated time / wall
// time (and / processor time), side by side for: the host's calls as they
// come (a repaint only when the panel asks for one), a full repaint on
// every 10 ms tick of the start scene, and the same on the scene with the
// most objects.
//
//   bench_Simulation [SECONDS]   (simulated seconds per row, default 60)
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "base/Language.h"
#include "model/DataRoot.h"
#include "model/Startup.h"
#include "sim/Simulator.h"

namespace {

struct TRow {
  const char* What;
  int32_t Scene;     // 0: the start scene
  bool EveryTick;    // a full repaint every 10 ms
};

struct TRatio {
  double Wall = 0, Cpu = 0;
};

TRatio Ratio(const std::string& demo, const TRow& row, uint64_t ms)
{
  TZmSimulator sim;
  std::ostringstream messages;
  std::string error;
  if (!sim.LoadFile(demo, messages, error)) {
    std::fprintf(stderr, "bench_Simulation: %s\n", error.c_str());
    std::exit(1);
  }
  sim.Start();
  if (row.Scene) GotoScene(sim.Runtime, row.Scene, 0);
  const auto t0 = std::chrono::steady_clock::now();
  const std::clock_t c0 = std::clock();
  for (uint64_t i = 0; i < ms; ++i) {
    if (row.EveryTick) sim.Runtime.Status |= rtRepaint;
    sim.Step();
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const double cpu = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
  if (!(sim.Runtime.Status & rtRunning)) {
    std::fprintf(stderr, "bench_Simulation: the demo does not run\n");
    std::exit(1);
  }
  const double simulated = static_cast<double>(ms) / 1000.0;
  return {simulated / wall, simulated / std::max(cpu, 1e-9)};
}

}  // namespace

int main(int argc, char** argv)
{
  const uint64_t seconds = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 60;
  const TZmStart& start = StartProgram({argv[0], KESTRAVA_BUILD_DIR "/data", 1033});
  LoadDataRoot(start.DataRoot, start.Language ? start.Language->LanguageExtension() : std::string());
  const std::string demo = start.DataRoot + "/demo/demo.ksv";
  const TRow rows[] = {
      {"start scene, repainted when asked", 0, false},
      {"start scene, repainted every 10 ms", 0, true},
      {"pumps scene (12 objects), repainted every 10 ms", 2, true},
  };
  // The processor time is printed beside the wall time: on a shared machine
  // the wall time also counts the other programs.
  std::printf("demo offline, %llu simulated seconds per row (goal: at least 1000 times real time)\n",
              static_cast<unsigned long long>(seconds));
  std::printf("  %-50s %12s %12s\n", "", "sim / wall", "sim / cpu");
  for (const TRow& row : rows) {
    const TRatio r = Ratio(demo, row, seconds * 1000);
    std::printf("  %-50s %12.0f %12.0f\n", row.What, r.Wall, r.Cpu);
  }
  return 0;
}
