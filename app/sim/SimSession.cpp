#include "app/sim/SimSession.h"

#include "devices/Model.h"
#include "runtime/Runtime.h"

// The runtime's platform in the window: the shared host for everything it
// simulates, the PC ports for the serial calls, and the beep passed on to
// the window's sound.
class TZmSimSession::Platform : public RtPlatform {
public:
  explicit Platform(TZmSimSession& s) : S(s) {}
  RtHost& Host() { return S.Sim.Host; }

  uint32_t Keys() override { return Host().Keys(); }
  void Beep(int32_t hz, bool on) override
  {
    Host().Beep(hz, on);
    if (on && S.OnBeep) S.OnBeep(hz);
  }
  void SetBacklight(int32_t level) override { Host().SetBacklight(level); }
  int32_t GetBacklight() override { return Host().GetBacklight(); }
  void SetIndicator(int32_t indicator, bool on) override { Host().SetIndicator(indicator, on); }
  void SetContrast(int32_t level) override { Host().SetContrast(level); }
  int32_t SerialOpen(int32_t port, int32_t baud, int32_t dataCode, int32_t parity, int32_t stopCode) override
  {
    // Off-line, or a panel port without a PC port: no communication.
    if (S.Offline || port < 0 || port > 1 || S.PortNames[static_cast<size_t>(port)].empty()) return 0;
    TZmSerial& p = S.Ports[static_cast<size_t>(port)];
    if (p.Reconfigure(baud, dataCode, parity, stopCode)) return 1;
    S.PortFailed(p);
    return 0;
  }
  void SetLineMode(int32_t, bool) override {}
  size_t SerialRead(int32_t port, std::span<uint8_t> out) override
  {
    if (port < 0 || port > 1 || out.empty()) return 0;
    const int32_t max = static_cast<int32_t>(std::min<size_t>(out.size(), 0x7FFFFFFF));
    TZmSerial& p = S.Ports[static_cast<size_t>(port)];
    const int32_t n = p.Read(out.data(), max);
    if (p.Lost()) S.PortFailed(p);
    return n > 0 ? static_cast<size_t>(n) : 0;
  }
  void SerialWrite(int32_t port, std::span<const uint8_t> bytes) override
  {
    if (port < 0 || port > 1 || bytes.empty()) return;
    const int32_t n = static_cast<int32_t>(std::min<size_t>(bytes.size(), 0x7FFFFFFF));
    TZmSerial& p = S.Ports[static_cast<size_t>(port)];
    p.Write(bytes.data(), n);
    if (p.Lost()) S.PortFailed(p);
  }
  void MemoryRead(uint32_t address, std::span<uint8_t> out) override { Host().MemoryRead(address, out); }
  size_t FlashWrite(uint32_t address, std::span<const uint8_t> bytes) override { return Host().FlashWrite(address, bytes); }
  int32_t FlashErase(uint32_t address) override { return Host().FlashErase(address); }
  void DisplayFlush(const RtFrame& frame) override { Host().DisplayFlush(frame); }
  int32_t Commit() override { return Host().Commit(); }

private:
  TZmSimSession& S;
};

TZmSimSession::TZmSimSession() : Calls(std::make_unique<Platform>(*this))
{
  Sim.Platform = Calls.get();
  Timer.SetEnabled(false);
  Timer.SetInterval(1);
  Timer.SetResolution(1);
  Timer.SetOnTimer([this] { Tick(); });
}

TZmSimSession::~TZmSimSession() { Stop(); }

void TZmSimSession::SetPortNames(const std::string& port1, const std::string& port2)
{
  PortNames = {port1, port2};
  for (size_t i = 0; i < Ports.size(); ++i)
    if (!Ports[i].IsOpen()) Ports[i].PortName = PortNames[i];
}

bool TZmSimSession::Load(std::vector<uint8_t> image, bool offline, std::string& error)
{
  Stop();
  std::lock_guard<std::mutex> lock(Lock);
  Offline = offline;
  Sim.Offline = offline;
  Sim.Runtime = RtRuntime{};
  for (size_t i = 0; i < Ports.size(); ++i) Ports[i].PortName = PortNames[i];
  return Sim.LoadImage(std::move(image), error);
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
    PortReported = {false, false};
    LinkCounter = 0;
    CallCount = 0;
    Sim.Start();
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
  ClosePorts();
}

void TZmSimSession::PortFailed(const TZmSerial& port)
{
  // Said once per port and start: a vanished adapter fails every call.
  const size_t i = &port == &Ports[1] ? 1 : 0;
  if (PortReported[i]) return;
  PortReported[i] = true;
  if (!FailedPort.empty()) return;
  FailedPort = port.PortName;
  FailReason = port.LastError;
}

void TZmSimSession::ClosePorts()
{
  for (TZmSerial& p : Ports)
    if (p.IsOpen()) p.Close();
}

void TZmSimSession::Step()
{
  ++InCall;
  if (DuringTick) DuringTick();
  const int32_t events = Sim.Step();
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
  return port >= 0 && port <= 1 && Ports[static_cast<size_t>(port)].IsOpen();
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
