// How much faster than real time the command line simulates the demo with
// simulated controllers: the panel's engine polls the station over the
// in-memory line paced at 9600 baud (the line's time is simulated time),
// the controller answers after its 3.5-character silence, the line monitor
// records every frame. Printed side by side as simulated time / wall time
// (and / processor time): the demo off-line, with simulated controllers,
// and with a ramp moving the tank level as well.
// Goal: at least 200 times real time with simulated controllers.
//
//   bench_SimControllers [SECONDS]   (simulated seconds per row, default 120)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <sstream>
#include <string>

#include "base/Language.h"
#include "model/DataRoot.h"
#include "model/Startup.h"
#include "sim/LineMonitor.h"
#include "sim/SimControllers.h"
#include "sim/SimPlan.h"
#include "sim/SimRegisters.h"
#include "sim/Simulator.h"

namespace {

enum class Mode { Offline, Controllers, Ramp };

struct TRatio {
  double Wall = 0, Cpu = 0;
  uint64_t Replies = 0;
};

[[noreturn]] void Fail(const std::string& what)
{
  std::fprintf(stderr, "bench_SimControllers: %s\n", what.c_str());
  std::exit(1);
}

TRatio Ratio(const std::string& demo, Mode mode, uint64_t ms)
{
  auto plan = std::make_shared<TZmSimPlan>();
  std::vector<uint8_t> image;
  const TZmModel* model = nullptr;
  std::ostringstream messages;
  std::string error;
  if (!LoadPanelImage(demo, image, model, messages, error, plan.get())) Fail(error);
  // As kestrava-cli simulate --controllers sets it up.
  std::unique_ptr<TZmSimControllers> controllers;
  std::unique_ptr<TZmSimRegisters> table;
  std::unique_ptr<TZmLineMonitor> monitor;
  TZmSimulator sim;
  if (!sim.LoadImage(std::move(image), error)) Fail(error);
  if (mode != Mode::Offline) {
    controllers = std::make_unique<TZmSimControllers>(plan);
    controllers->Attach(sim);
    table = std::make_unique<TZmSimRegisters>(plan, TZmSimMode::Controllers);
    table->Attach(sim, controllers.get());
    monitor = std::make_unique<TZmLineMonitor>(plan, sim);
    sim.Runtime.CommObserver = monitor.get();
    if (mode == Mode::Ramp) {
      const int32_t row = plan->Find("0:HR12");
      if (row < 0) Fail("the demo polls no 0:HR12");
      table->SetSource(static_cast<size_t>(row), {TZmValueSource::Ramp, 0, 100, 10000});
    }
  }
  sim.Start();
  const auto t0 = std::chrono::steady_clock::now();
  const std::clock_t c0 = std::clock();
  sim.RunUntil(ms);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const double cpu = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
  sim.Runtime.CommObserver = nullptr;
  if (!(sim.Runtime.Status & rtRunning)) Fail("the demo does not run");
  const RtPortCounters& c = sim.Runtime.Comm.Ports[0].Count;
  if (mode != Mode::Offline && (c.Replies == 0 || c.Rejected || c.Timeouts)) Fail("the simulated controller did not answer cleanly");
  const double simulated = static_cast<double>(ms) / 1000.0;
  return {simulated / std::max(wall, 1e-9), simulated / std::max(cpu, 1e-9), c.Replies};
}

}  // namespace

int main(int argc, char** argv)
{
  const uint64_t seconds = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 120;
  const TZmStart& start = StartProgram({argv[0], KESTRAVA_BUILD_DIR "/data", 1033});
  LoadDataRoot(start.DataRoot, start.Language ? start.Language->LanguageExtension() : std::string());
  const std::string demo = start.DataRoot + "/demo/demo.ksv";
  struct Row {
    const char* What;
    Mode M;
  };
  const Row rows[] = {
      {"off-line (no communication)", Mode::Offline},
      {"simulated controllers", Mode::Controllers},
      {"simulated controllers, a ramp on the level", Mode::Ramp},
  };
  std::printf("demo on the command line, %llu simulated seconds per row (goal: at least 200 times real time with "
              "simulated controllers)\n",
              static_cast<unsigned long long>(seconds));
  std::printf("  %-45s %12s %12s %10s\n", "", "sim / wall", "sim / cpu", "replies");
  bool met = true;
  for (const Row& row : rows) {
    const TRatio r = Ratio(demo, row.M, seconds * 1000);
    const bool rowMet = row.M == Mode::Offline || r.Wall >= 200.0;
    met = met && rowMet;
    std::printf("  %-45s %12.0f %12.0f %10llu%s\n", row.What, r.Wall, r.Cpu, static_cast<unsigned long long>(r.Replies),
                rowMet ? "" : "  (goal not met)");
  }
  std::printf("%s\n", met ? "goal met" : "goal NOT met");
  return met ? 0 : 1;
}
