/*
 * Owns the simulator, its port lines and the register table, controllers and line monitor. It
 * steps the panel one millisecond per call, either from its timer's thread through Tick or from
 * the caller through Advance. Lock guards all of these: the methods that touch the simulator take
 * it, and WithTools hands the tools out only inside it. SetPlan must come before Load, which
 * builds the lines and tools from the stored plan; Start follows. Key presses, port problems and
 * the screen pass between threads through fields and Read, under the same lock.
 */
#include "app/sim/SimSession.h"

#include "devices/Model.h"
#include "runtime/Runtime.h"
#include "sim/LineMonitor.h"
#include "sim/SimControllers.h"

TZmSimSession::TZmSimSession()
{
  Timer.SetEnabled(false);
  Timer.SetInterval(1);
  Timer.SetResolution(1);
  Timer.SetOnTimer([this] { Tick(); });
}

TZmSimSession::~TZmSimSession()
{
  Stop();
  // The panel lets go of the controllers' lines and hooks before they go.
  Sim.EachMillisecond.clear();
  Sim.Runtime.CommObserver = nullptr;
  for (int32_t port = 0; port < 2; ++port) Sim.SetLine(port, nullptr);
}

void TZmSimSession::SetPortNames(const std::string& port1, const std::string& port2) { PortNames = {port1, port2}; }

void TZmSimSession::SetOnBeep(std::function<void(int32_t hz)> f)
{
  std::lock_guard<std::mutex> lock(Lock);
  // The hook is kept so Load can give it to the host again after a new image.
  BeepHook = std::move(f);
  Sim.Host.OnBeep = BeepHook;
}

void TZmSimSession::SetTwoWire(bool dropEcho, bool rtsTransmitEnable)
{
  // There is no lock here, because these settings apply only to lines the next Load creates.
  DropEcho = dropEcho;
  RtsTransmitEnable = rtsTransmitEnable;
}

bool TZmSimSession::Load(std::vector<uint8_t> image, bool offline, std::string& error)
{
  // Stopping first keeps the timer thread from stepping while the runtime and image are replaced.
  Stop();
  std::lock_guard<std::mutex> lock(Lock);
  Offline = offline;
  Sim.Runtime = RtRuntime{};
  if (!Sim.LoadImage(std::move(image), error)) return false;
  Sim.Host.OnBeep = BeepHook;
  // On-line, each panel port with a PC port gets a line; the panel opens it
  // when it sets the port up (off-line nothing is ever opened).
  for (size_t i = 0; i < Ports.size(); ++i) {
    // Ports keeps plain pointers to lines that Sim now owns. They stay null off-line or for a port
    // with no name.
    Ports[i] = nullptr;
    std::unique_ptr<TZmPortLine> line;
    if (!Offline && !PortNames[i].empty()) {
      line = std::make_unique<TZmPortLine>(PortNames[i]);
      line->Port.DropEcho = DropEcho;
      line->Port.RtsTransmitEnable = RtsTransmitEnable;
      Ports[i] = line.get();
    }
    Sim.SetLine(static_cast<int32_t>(i), std::move(line));
  }
  // The tools are rebuilt from the plan SetPlan stored, so a plan set after Load waits for the
  // next Load.
  AttachTools();
  return true;
}

void TZmSimSession::SetPlan(std::shared_ptr<const TZmSimPlan> plan, TZmSimMode mode, std::string values)
{
  std::lock_guard<std::mutex> lock(Lock);
  Plan = std::move(plan);
  PlanMode = mode;
  PlanValues = std::move(values);
}

// This runs under Lock from Load. Without a plan every tool stays null, and WithTools passes
// nulls.
void TZmSimSession::AttachTools()
{
  Sim.EachMillisecond.clear();
  Sim.LinesInMemory = false;
  Monitor.reset();
  Table.reset();
  Controllers.reset();
  if (!Plan) return;
  // On-line the table shows what the panel reads from the real controllers.
  const TZmSimMode mode = !Offline ? TZmSimMode::Online : PlanMode == TZmSimMode::Controllers ? TZmSimMode::Controllers
                                                                                              : TZmSimMode::Offline;
  // Controllers are made before the table, which is attached with a pointer to them (null in the
  // other modes).
  if (mode == TZmSimMode::Controllers) {
    Controllers = std::make_unique<TZmSimControllers>(Plan);
    Controllers->Attach(Sim);
  }
  Table = std::make_unique<TZmSimRegisters>(Plan, mode);
  Table->Attach(Sim, Controllers.get());
  Monitor = std::make_unique<TZmLineMonitor>(Plan, Sim);
  Monitor->Capacity = 5000;
  Sim.Runtime.CommObserver = Monitor.get();
  if (!PlanValues.empty()) {
    std::vector<std::string> skipped;
    std::string error;
    // Skipped registers and the error are dropped.
    Table->ApplyValues(PlanValues, false, skipped, error);  // a broken file is simply not applied
  }
}

void TZmSimSession::WithTools(const std::function<void(const TZmSimTools&)>& f)
{
  std::lock_guard<std::mutex> lock(Lock);
  // The callback runs under Lock, and std::mutex is not recursive, so the callback must not call
  // session methods that take the lock.
  f(TZmSimTools{Table.get(), Monitor.get(), Controllers.get(), &Sim});
}

bool TZmSimSession::Start(bool timer, std::string& error)
{
  Stop();
  if (!Sim.Model) {
    error = "no image is loaded";
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(Lock);
    FailedPort.clear();
    FailReason.clear();
    LostPorts.Reset();
    LinkCounter = 0;
    CallCount = 0;
    Watch.Clear();
    KeysHeld = KeysLetGo = 0;
    Sim.Host.KeyMask = 0;
    Sim.Start();
    if (Table) Table->PanelStarted();
    CheckPorts();  // a port the panel could not open is said at once
    Started = true;
  }
  // Without the timer, the caller drives the panel through Advance.
  if (timer && !Timer.SetEnabled(true)) {
    error = Timer.LastError();
    return false;
  }
  return true;
}

void TZmSimSession::Stop()
{
  // Joins the timer's thread: the call it may be making ends first.
  Timer.SetEnabled(false);
  std::lock_guard<std::mutex> lock(Lock);
  // RuntimeStop runs only for a started panel, so Stop may be called again.
  if (Started) RuntimeStop(Sim.Runtime);
  Started = false;
  for (TZmPortLine* p : Ports)
    if (p && p->Port.IsOpen()) p->Port.Close();
}

void TZmSimSession::CheckPorts()
{
  // As `kestrava-cli simulate` watches its ports.
  for (const TZmPortProblem& p : LostPorts.Check(Ports[0], Ports[1])) {
    // Only the first problem is kept until TakePortError hands it over; later ones are dropped
    // meanwhile.
    if (!FailedPort.empty()) continue;
    FailedPort = p.Name;
    FailReason = p.Reason;
  }
}

void TZmSimSession::Step()
{
  // This runs under Lock from Tick or Advance. DuringTick runs before each millisecond, inside the
  // lock.
  ++InCall;
  if (DuringTick) DuringTick();
  ApplyKeys();
  Watch.Before(Sim.Runtime);
  const int32_t events = Sim.Step();
  Watch.After(Sim.Runtime);
  // A key whose least hold ended with this millisecond is up before the
  // next one, as a key script lets it go.
  ApplyKeys();
  CheckPorts();
  // The link lamp: lit by traffic, fading over the next 100 ms.
  if (events > 0) LinkCounter = std::min(10, LinkCounter + 5 * events);
  if (++CallCount % 10 == 0 && LinkCounter > 0) --LinkCounter;
  --InCall;
}

void TZmSimSession::SetDuringTick(std::function<void()> f)
{
  std::lock_guard<std::mutex> lock(Lock);
  DuringTick = std::move(f);
}

void TZmSimSession::Tick()
{
  std::lock_guard<std::mutex> lock(Lock);
  if (Started) Step();
}

void TZmSimSession::Advance(uint64_t ms)
{
  std::lock_guard<std::mutex> lock(Lock);
  // Steps ms milliseconds under one hold of the lock, stopping once the panel is not started.
  for (uint64_t i = 0; i < ms && Started; ++i) Step();
}

void TZmSimSession::ApplyKeys()
{
  for (uint32_t k = 0; k < 32; ++k) {
    const uint32_t bit = 1u << k;
    // A released key stays in the mask until KeyDownAt plus kMinHoldMs, so even a short press
    // reaches the panel for that long.
    if ((KeysLetGo & bit) && Sim.Time() >= KeyDownAt[k] + kMinHoldMs) KeysLetGo &= ~bit;
  }
  Sim.Host.KeyMask = KeysHeld | KeysLetGo;
}

void TZmSimSession::PressKey(int32_t key)
{
  if (key < 0 || key >= 32) return;
  std::lock_guard<std::mutex> lock(Lock);
  const uint32_t bit = 1u << key;
  // Each press holds for its own least time.
  if (!(KeysHeld & bit)) KeyDownAt[static_cast<size_t>(key)] = Sim.Time();
  KeysHeld |= bit;
  KeysLetGo &= ~bit;
  Sim.Host.KeyMask = KeysHeld | KeysLetGo;
}

void TZmSimSession::ReleaseKey(int32_t key)
{
  if (key < 0 || key >= 32) return;
  std::lock_guard<std::mutex> lock(Lock);
  const uint32_t bit = 1u << key;
  // Releasing a key that is not held does nothing. A released key moves to the let-go set.
  if (!(KeysHeld & bit)) return;
  KeysHeld &= ~bit;
  KeysLetGo |= bit;
  ApplyKeys();
}

void TZmSimSession::ReleaseAllKeys()
{
  std::lock_guard<std::mutex> lock(Lock);
  KeysLetGo |= KeysHeld;
  KeysHeld = 0;
  ApplyKeys();
}

void TZmSimSession::Read(TZmSimView& view, uint32_t shownFlushes) const
{
  std::lock_guard<std::mutex> lock(Lock);
  const RtHost& h = Sim.Host;
  view.Time = Sim.Time();
  view.Flushes = h.Flushes;
  view.Width = Sim.ScreenWidth();
  view.Height = Sim.ScreenHeight();
  // The screen is copied only when the flush count differs from shownFlushes or the view has none
  // yet. Passing the last seen Flushes skips an unchanged screen.
  if (h.Flushes != shownFlushes || view.Rgb.empty()) view.Rgb = Sim.ScreenRgb();
  view.PowerLamp = h.PowerLamp & 3;
  view.AlarmLamp = h.AlarmLamp;
  view.LinkCounter = LinkCounter;
  view.Scene = Started ? SceneNumber(Sim.Runtime) : 0;
  view.Backlight = h.Backlight;
  view.Contrast = h.Contrast;
  view.Online = !Offline && Sim.Online();
  view.Ports = Watch.Ports();
  for (size_t i = 0; i < Ports.size(); ++i) {
    const TZmSerial* port = Ports[i] ? &Ports[i]->Port : nullptr;
    view.PortOpen[i] = port && port->IsOpen();
    // A port counts as failed when it is lost, or when it is closed with an error left.
    view.PortFailed[i] = port && (port->Lost() || (!port->IsOpen() && !port->LastError.empty()));
  }
}

std::vector<uint8_t> TZmSimSession::Image() const
{
  std::lock_guard<std::mutex> lock(Lock);
  return Sim.Image;
}

uint32_t TZmSimSession::KeyMask() const
{
  std::lock_guard<std::mutex> lock(Lock);
  return Sim.Host.KeyMask;
}

bool TZmSimSession::PortOpen(int32_t port) const
{
  std::lock_guard<std::mutex> lock(Lock);
  return port >= 0 && port <= 1 && Ports[static_cast<size_t>(port)] && Ports[static_cast<size_t>(port)]->Port.IsOpen();
}

bool TZmSimSession::TakePortError(std::string& port, std::string& reason)
{
  std::lock_guard<std::mutex> lock(Lock);
  if (FailedPort.empty()) return false;
  // Swapping and then clearing hands the problem over once, leaving room for CheckPorts to record
  // the next one.
  port.swap(FailedPort);
  reason.swap(FailReason);
  FailedPort.clear();
  FailReason.clear();
  return true;
}
