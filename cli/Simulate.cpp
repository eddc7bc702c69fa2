// Running a project or an image as a panel, headless.
#include <algorithm>
#include <fstream>
#include <map>

#include "base/File.h"
#include "cli/Commands.h"
#include "devices/Model.h"
#include "model/Project.h"
#include "sim/LineMonitor.h"
#include "sim/Lines.h"
#include "sim/SimControllers.h"
#include "sim/SimPlan.h"
#include "sim/SimRegisters.h"
#include "sim/SimState.h"
#include "sim/Simulator.h"

namespace {

constexpr size_t kMaxKeyFile = size_t(16) << 20;
constexpr size_t kMaxValuesFile = size_t(16) << 20;

bool IsProjectFile(const std::string& path)
{
  std::ifstream f(path, std::ios::binary);
  char head[4] = {};
  return f.read(head, sizeof head) && std::equal(head, head + 4, kProjectMagic);
}

bool ParseTime(const std::string& text, uint64_t& ms)
{
  if (text.empty() || text.size() > 12 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  ms = std::stoull(text);
  return true;
}

}  // namespace

int SimulateCommand(const TZmSimulateOptions& o, std::ostream& out, std::ostream& problems, std::string& error)
{
  // Screens at given times, checked before anything runs.
  std::multimap<uint64_t, std::string> shots;
  for (const std::string& item : o.ScreenAt) {
    const size_t colon = item.find(':');
    uint64_t ms;
    if (colon == std::string::npos || colon + 1 == item.size() || !ParseTime(item.substr(0, colon), ms)) {
      error = "bad --screen-at \"" + item + "\" (expected MS:OUT.png)";
      return 1;
    }
    if (ms > o.For) {
      error = "--screen-at " + std::to_string(ms) + " lies after the end of the run (--for " + std::to_string(o.For) + ")";
      return 1;
    }
    shots.emplace(ms, item.substr(colon + 1));
  }

  const bool online = !o.Port1.empty() || !o.Port2.empty();
  if (o.Controllers && online) {
    error = "--controllers and --port1/--port2 exclude each other: simulated controllers take the ports' place";
    return 1;
  }
  if (online && (!o.Set.empty() || !o.Values.empty())) {
    error = "--set and --values act on simulated controllers (--controllers) or an off-line panel, not on-line";
    return 1;
  }
  for (const std::string& item : o.Set)
    if (item.find('=') == std::string::npos || item.front() == '=' || item.back() == '=') {
      error = "bad --set \"" + item + "\" (expected ADDRESS=VALUE, e.g. 1:HR10=123)";
      return 1;
    }
  // The table, the controllers and the monitor need the project's stations
  // and registers: a compiled image does not hold them.
  const bool needsPlan = o.Controllers || !o.Set.empty() || !o.Values.empty();
  if (needsPlan && !IsProjectFile(o.File)) {
    error = o.File + ": --controllers, --set and --values need a project file (.ksv); a compiled image holds no stations";
    return 1;
  }

  // The simulator goes after what it runs against (declared first, gone last).
  auto plan = std::make_shared<TZmSimPlan>();
  std::unique_ptr<TZmSimControllers> controllers;
  std::unique_ptr<TZmSimRegisters> table;
  std::unique_ptr<TZmLineMonitor> monitor;
  TZmSimulator sim;
  {
    std::vector<uint8_t> image;
    const TZmModel* model = nullptr;
    if (!LoadPanelImage(o.File, image, model, out, error, plan.get()) || !sim.LoadImage(std::move(image), error)) return 1;
  }

  if (!o.Keys.empty()) {
    std::string script = o.Keys;
    if (script[0] == '@') {
      std::vector<uint8_t> bytes;
      if (!ReadWholeFile(script.substr(1), bytes, error, kMaxKeyFile)) return 1;
      script.assign(bytes.begin(), bytes.end());
    }
    std::vector<TZmSimKeyEvent> events;
    if (!ParseKeyScript(script, *sim.Model, events, error)) return 1;
    sim.SetKeyScript(std::move(events));
  }
  if (!o.Flash.empty() && !sim.Host.LoadFlashFile(o.Flash, error)) return 1;

  // On-line: the panel's ports reach PC serial ports, opened before the
  // panel starts so that a wrong name stops here.
  const std::string* names[2] = {&o.Port1, &o.Port2};
  for (int32_t port = 0; port < 2; ++port) {
    if (names[port]->empty()) continue;
    if (port >= sim.Model->COMCnt) {
      error = "the panel model " + sim.Model->Name + " has " + std::to_string(sim.Model->COMCnt) +
              " serial port(s); --port" + std::to_string(port + 1) + " has nothing to attach to";
      return 1;
    }
    auto line = std::make_unique<TZmPortLine>(*names[port]);
    if (!line->Open(error)) return 1;
    sim.SetLine(port, std::move(line));
  }

  // Simulated controllers on every port with stations, the register table
  // over them (or over the off-line panel), and the line monitor.
  const TZmSimMode mode = o.Controllers ? TZmSimMode::Controllers : online ? TZmSimMode::Online : TZmSimMode::Offline;
  if (o.Controllers) {
    controllers = std::make_unique<TZmSimControllers>(plan);
    controllers->Attach(sim);
  }
  table = std::make_unique<TZmSimRegisters>(plan, mode);
  table->Attach(sim, controllers.get());
  monitor = std::make_unique<TZmLineMonitor>(plan, sim);
  std::string trace;
  if (!o.Trace.empty()) monitor->Sink = [&trace](const TZmLineRecord& r) { trace += TraceLine(r) + "\n"; };
  sim.Runtime.CommObserver = monitor.get();
  if (!o.Values.empty()) {
    std::vector<uint8_t> bytes;
    std::vector<std::string> skipped;
    if (!ReadWholeFile(o.Values, bytes, error, kMaxValuesFile)) return 1;
    if (!table->ApplyValues(std::string(bytes.begin(), bytes.end()), true, skipped, error)) {
      error = o.Values + ": " + error;
      return 1;
    }
  }
  for (const std::string& item : o.Set) {
    const size_t eq = item.find('=');
    if (!table->Set(item.substr(0, eq), item.substr(eq + 1), error)) {
      error = "--set " + item + ": " + error;
      return 1;
    }
  }

  sim.Start();
  table->PanelStarted();
  // Link mode as the panel enters it after Back is held: its next system
  // tick leaves running and waits for a download.
  if (o.LinkMode) sim.Runtime.ModeRequest |= rtModeLink;
  CatchStopSignals();
  // Off-line simulated time runs as fast as it can; on-line it follows the
  // clock. An interrupt ends the run early, and the screen and state are
  // still written.
  auto shot = shots.begin();
  bool saved = true;
  TZmLostPorts lost;  // as the simulation window watches its ports
  sim.RunUntil(o.For, [&] {
    for (const TZmPortProblem& p : lost.Check(sim.Line(0), sim.Line(1))) problems << "kestrava-cli: " << p.Text() << std::endl;
    for (; saved && shot != shots.end() && shot->first == sim.Time(); ++shot) saved = sim.SaveScreen(shot->second, error);
    return saved && !StopRequested();
  });
  if (!saved) return 1;
  if (!o.Screen.empty() && !sim.SaveScreen(o.Screen, error)) return 1;
  monitor->Flush();
  sim.Runtime.CommObserver = nullptr;
  if (!o.Trace.empty() &&
      !WriteFileAtomic(o.Trace, std::span(reinterpret_cast<const uint8_t*>(trace.data()), trace.size()), error))
    return 1;
  if (!o.State.empty()) {
    std::string json = sim.StateJson();
    if (needsPlan || !plan->Registers.empty())
      json = AddToStateJson(json, "controllers", ControllersJson(*table, controllers.get(), monitor.get()));
    if (!WriteFileAtomic(o.State, std::span(reinterpret_cast<const uint8_t*>(json.data()), json.size()), error))
      return 1;
  }
  if (!o.Flash.empty() && !sim.Host.SaveFlashFile(o.Flash, error)) return 1;

  const RtRuntime& rt = sim.Runtime;
  out << "Simulated " << sim.Time() << " ms on " << sim.Model->Name << ": "
      << (rt.Status & rtRunning ? "running, scene " + std::to_string(rt.SceneNumber) : std::string("not running"))
      << "\n";
  if (rt.Error != 0) {
    error = "the image does not run: error " + std::to_string(rt.Error) + ", " + std::string(VerifyErrorText(rt.Error));
    return 3;
  }
  return 0;
}
