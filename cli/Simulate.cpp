// Running a project or an image as a panel, headless.
#include <algorithm>
#include <map>

#include "base/File.h"
#include "cli/Commands.h"
#include "devices/Model.h"
#include "sim/Lines.h"
#include "sim/Simulator.h"

namespace {

constexpr size_t kMaxKeyFile = size_t(16) << 20;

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

  TZmSimulator sim;
  if (!sim.LoadFile(o.File, out, error)) return 1;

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

  sim.Start();
  // Link mode as the panel enters it after Back is held: its next system
  // tick leaves running and waits for a download.
  if (o.LinkMode) sim.Runtime.ModeRequest |= rtModeLink;
  CatchStopSignals();
  // Off-line simulated time runs as fast as it can; on-line it follows the
  // clock. An interrupt ends the run early, and the screen and state are
  // still written.
  auto shot = shots.begin();
  bool saved = true;
  TZmPortWatch watch;  // as the simulation window watches its ports
  sim.RunUntil(o.For, [&] {
    for (const TZmPortProblem& p : watch.Check(sim.Line(0), sim.Line(1))) problems << "kestrava-cli: " << p.Text() << std::endl;
    for (; saved && shot != shots.end() && shot->first == sim.Time(); ++shot) saved = sim.SaveScreen(shot->second, error);
    return saved && !StopRequested();
  });
  if (!saved) return 1;
  if (!o.Screen.empty() && !sim.SaveScreen(o.Screen, error)) return 1;
  if (!o.State.empty()) {
    const std::string json = sim.StateJson();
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
