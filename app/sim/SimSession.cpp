#include "app/sim/SimSession.h"

#include "devices/Model.h"
#include "runtime/Runtime.h"

TZmSimSession::TZmSimSession()
{
  Timer.SetEnabled(false);
  Timer.SetInterval(1);
  Timer.SetResolution(1);
  Timer.SetOnTimer([this] { Tick(); });
}

TZmSimSession::~TZmSimSession() { Stop(); }

void TZmSimSession::SetPortNames(const std::string& port1, const std::string& port2) { PortNames = {port1, port2}; }

void TZmSimSession::SetOnBeep(std::function<void(int32_t hz)> f)
{
  std::lock_guard<std::mutex> lock(Lock);
  BeepHook = std::move(f);
  Sim.Host.OnBeep = BeepHook;
}

void TZmSimSession::SetTwoWire(bool dropEcho, bool rtsTransmitEnable)
{
  DropEcho = dropEcho;
  RtsTransmitEnable = rtsTransmitEnable;
}

bool TZmSimSession::Load(std::vector<uint8_t> image, bool offline, std::string& error)
{
  Stop();
  std::lock_guard<std::mutex> lock(Lock);
  Offline = offline;
  Sim.Runtime = RtRuntime{};
  if (!Sim.LoadImage(std::move(image), error)) return false;
  Sim.Host.OnBeep = BeepHook;
  // On-line, each panel port with a PC port gets a line; the panel opens it
  // when it sets the port up (off-line nothing is ever opened).
  for (size_t i = 0; i < Ports.size(); ++i) {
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
  return true;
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
    Watch.Reset();
    LinkCounter = 0;
    CallCount = 0;
    Sim.Start();
    CheckPorts();  // a port the panel could not open is said at once
    Started = true;
  }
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
  if (Started) RuntimeStop(Sim.Runtime);
  Started = false;
  for (TZmPortLine* p : Ports)
    if (p && p->Port.IsOpen()) p->Port.Close();
}

void TZmSimSession::CheckPorts()
{
  // As `kestrava-cli simulate` watches its ports.
  for (const TZmPortProblem& p : Watch.Check(Ports[0], Ports[1])) {
    if (!FailedPort.empty()) continue;
    FailedPort = p.Name;
    FailReason = p.Reason;
  }
}

void TZmSimSession::Step()
{
  ++InCall;
  if (DuringTick) DuringTick();
  const int32_t events = Sim.Step();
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
  for (uint64_t i = 0; i < ms && Started; ++i) Step();
}

void TZmSimSession::SetKeys(uint32_t mask)
{
  std::lock_guard<std::mutex> lock(Lock);
  Sim.Host.KeyMask = mask;
}

void TZmSimSession::Read(TZmSimView& view, uint32_t shownFlushes) const
{
  std::lock_guard<std::mutex> lock(Lock);
  const RtHost& h = Sim.Host;
  view.Time = Sim.Time();
  view.Flushes = h.Flushes;
  view.Width = Sim.ScreenWidth();
  view.Height = Sim.ScreenHeight();
  if (h.Flushes != shownFlushes || view.Rgb.empty()) view.Rgb = Sim.ScreenRgb();
  view.PowerLamp = h.PowerLamp & 3;
  view.AlarmLamp = h.AlarmLamp;
  view.LinkCounter = LinkCounter;
  view.Scene = Started ? SceneNumber(Sim.Runtime) : 0;
  view.Backlight = h.Backlight;
  view.Contrast = h.Contrast;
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
  port.swap(FailedPort);
  reason.swap(FailReason);
  FailedPort.clear();
  FailReason.clear();
  return true;
}
