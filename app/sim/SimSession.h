#pragma once
// The panel behind the simulation window: the shared host and simulator of
// sim/ (ROM, system area, flash, palette, the order of the runtime calls),
// the two PC serial ports that stand in for the panel's ports, and the
// 1 ms timer that runs it.
//
// The runtime is not reentrant, so every call into it is made on one
// thread: the timer's. Each 1 ms call runs one simulated millisecond of
// the headless simulator (the 1 ms tick, and on every tenth the system
// tick, the key tick and the painting), so the window shows exactly what
// `kestrava-cli simulate` shows after the same simulated time, and a busy
// window thread never holds the panel up. The window only exchanges the
// key mask and copies of the frame and lamps, under a lock held for a
// copy's length.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/sim/ZMTimer.h"
#include "sim/Lines.h"
#include "sim/PortWatch.h"
#include "sim/SimRegisters.h"
#include "sim/Simulator.h"

class TZmLineMonitor;
class TZmModel;
class TZmSimControllers;
class TZmSimPlan;

// The register table, the line monitor and the simulated controllers of a
// loaded panel, for a call under the session's lock.
struct TZmSimTools {
  TZmSimRegisters* Table = nullptr;
  TZmLineMonitor* Monitor = nullptr;
  TZmSimControllers* Controllers = nullptr;  // with simulated controllers only
  TZmSimulator* Sim = nullptr;
};

// What the window shows of the panel.
struct TZmSimView {
  uint64_t Time = 0;         // simulated ms since power-up
  uint32_t Flushes = 0;      // frames the panel has shown
  int32_t Width = 0, Height = 0;
  std::vector<uint8_t> Rgb;  // the display, RGB triples row by row
  int32_t PowerLamp = 0;     // 0..3
  bool AlarmLamp = false;
  int32_t LinkCounter = 0;   // 0..10; the link lamp is lit above 0
  int32_t Scene = 0;         // the shown scene's number (word 163)
  int32_t Backlight = 100, Contrast = 50;
  bool Online = false;      // the panel's ports are on PC ports
  // Per panel port: the engine's counters, whether its PC port is open, and
  // how each request frame fared last (answered, or given up).
  std::array<TZmPortWatch::Port, kRtPorts> Ports;
  std::array<bool, kRtPorts> PortOpen{false, false};
  std::array<bool, kRtPorts> PortFailed{false, false};  // its PC port could not be opened, or went away
};

class TZmSimSession {
public:
  TZmSimSession();
  ~TZmSimSession();
  TZmSimSession(const TZmSimSession&) = delete;
  TZmSimSession& operator=(const TZmSimSession&) = delete;

  // The PC ports for panel ports 1 and 2; empty: none. Two-wire adapters:
  // drop the echo, raise RTS while sending.
  void SetPortNames(const std::string& port1, const std::string& port2);
  void SetTwoWire(bool dropEcho, bool rtsTransmitEnable);
  // Stops what runs, closes both ports, and loads the image into a fresh
  // panel of the image's model. An image longer than the model's ROM is not
  // loaded: the panel then shows its download picture. False (nothing
  // loaded) when the image names no installed model.
  bool Load(std::vector<uint8_t> image, bool offline, std::string& error);
  // Power-up; with `timer` the 1 ms timer runs the panel from then on.
  // False, with the timer's "Timer create error!", when it was refused.
  bool Start(bool timer, std::string& error);
  // Disables the timer and waits until no runtime call is in progress,
  // then frees the panel's memories and closes both ports.
  void Stop();
  bool Running() const { return Started; }

  // With the timer off: `ms` simulated milliseconds on the calling thread.
  void Advance(uint64_t ms);
  // A panel key goes down or comes up (the mouse on the drawn keys, the PC
  // keyboard). The panel takes a key once two samples 50 ms apart agree, so
  // a key comes up no sooner than kMinHoldMs of panel time after it went
  // down: a quick click or tap always counts. Held keys stay down.
  static constexpr uint64_t kMinHoldMs = 100;
  void PressKey(int32_t key);
  void ReleaseKey(int32_t key);
  void ReleaseAllKeys();
  // The panel as the window shows it; the display's pixels only when the
  // panel has shown a frame since `shownFlushes` (or `view` has none yet).
  void Read(TZmSimView& view, uint32_t shownFlushes) const;

  const TZmModel* Model() const { return Sim.Model; }
  // The loaded image and the keys the panel sees (a copy, under the lock).
  std::vector<uint8_t> Image() const;
  uint32_t KeyMask() const;
  bool ImageLoaded() const { return Sim.ImageLoaded; }
  bool PortOpen(int32_t port) const;
  // The first port that could not be opened since the last call, and why;
  // false when none failed.
  bool TakePortError(std::string& port, std::string& reason);

  // What every Load makes besides the panel: the register table over
  // `plan` (none: no table) in `mode`, the line monitor and, with simulated
  // controllers, one controller per station behind the panel's ports (the
  // mode takes the place of the PC ports); the values file's text (empty:
  // none) is applied to the table, leaving out what no longer applies.
  void SetPlan(std::shared_ptr<const TZmSimPlan> plan, TZmSimMode mode, std::string values = {});
  TZmSimMode Mode() const { return PlanMode; }
  // Runs `f` under the lock with what the last Load made (nothing without a plan).
  void WithTools(const std::function<void(const TZmSimTools&)>& f);

  // Runs on the timer's thread (inside a runtime call) for every beep.
  void SetOnBeep(std::function<void(int32_t hz)> f);
  // Tests: runs inside every 1 ms call, on the thread that makes it (set
  // under the lock, so also while the timer runs).
  void SetDuringTick(std::function<void()> f);
  // Runtime calls in progress (0 or 1); Stop returns only at 0.
  int32_t CallsInProgress() const { return InCall.load(); }

  TZMTimer Timer;

private:
  void Tick();
  void Step();
  void ApplyKeys();
  // A port that could not be opened, or was lost while in use (an adapter
  // unplugged), is kept for the window to report, once per port and start.
  void CheckPorts();
  // Drops what the last Load attached (its lines are gone already) and
  // makes the table, monitor and controllers anew.
  void AttachTools();

  mutable std::mutex Lock;  // the simulator, the ports while running, the link counter
  TZmSimulator Sim;
  // The panel's ports on PC serial ports, as the headless simulator has
  // them (owned by Sim; none off-line or for a panel port without a name).
  std::array<TZmPortLine*, 2> Ports{nullptr, nullptr};
  std::array<std::string, 2> PortNames;
  bool DropEcho = false, RtsTransmitEnable = false;
  std::function<void(int32_t hz)> BeepHook;  // given to every host the panel gets
  std::string FailedPort, FailReason;
  TZmLostPorts LostPorts;
  std::function<void()> DuringTick;
  TZmPortWatch Watch;
  // Keys the user holds, keys let go of but still within their least
  // hold, and when each went down (panel time).
  uint32_t KeysHeld = 0, KeysLetGo = 0;
  std::array<uint64_t, 32> KeyDownAt{};
  int32_t LinkCounter = 0;
  int32_t CallCount = 0;
  bool Offline = true;
  bool Started = false;
  std::atomic<int32_t> InCall{0};
  std::shared_ptr<const TZmSimPlan> Plan;
  TZmSimMode PlanMode = TZmSimMode::Offline;
  std::string PlanValues;
  std::unique_ptr<TZmSimControllers> Controllers;
  std::unique_ptr<TZmSimRegisters> Table;
  std::unique_ptr<TZmLineMonitor> Monitor;
};
