#pragma once
// Lines for the simulated panel's serial ports: a PC serial port (on-line
// simulation against real controllers or a PC that reads the panel), or one
// end of the in-memory line of the tests and benchmarks.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "link/Serial.h"
#include "link/SerialPair.h"
#include "runtime/Host.h"

// A PC serial port through TZmSerial; typed paths such as pseudo-terminals
// are accepted.
class TZmPortLine : public RtSerialLine {
public:
  explicit TZmPortLine(std::string portName) { Port.PortName = std::move(portName); }
  // Opens the port now, so that a wrong name is reported before the panel runs.
  bool Open(std::string& error);
  bool Configure(int32_t baud, int32_t dataBits, int32_t parity, int32_t stopBits) override;
  size_t Read(std::span<uint8_t> out) override;
  void Write(std::span<const uint8_t> bytes) override;
  TZmSerial Port;
};

// A PC port of a running panel that failed: it could not be set up when the
// panel opened it, or it vanished while in use (an adapter unplugged, the
// far end of a pseudo-terminal closed). The panel runs on without it.
struct TZmPortProblem {
  int32_t Port = 0;  // the panel's port, 0 or 1
  std::string Name, Reason;
  // What the simulation window and the command line say of it.
  std::string Text() const;
};

// Whether a panel port's line is a PC port that failed (never for other lines).
bool PortFailed(const RtSerialLine* line);

// Watches the PC ports of a simulated panel for one that is lost (an
// unplugged adapter, a pseudo-terminal whose other end went away), for the
// simulation window and `kestrava-cli simulate` alike: each port that fails
// is told once per run.
class TZmLostPorts {
public:
  void Reset() { Told = {false, false}; }
  // The ports (panel port 0, 1) that failed since the last call.
  std::vector<TZmPortProblem> Check(const RtSerialLine* port0, const RtSerialLine* port1);

private:
  std::array<bool, 2> Told{false, false};
};

// One end of an in-memory line. Configure sets the line's speed to the
// panel's settings unless KeepLine is set; DropEcho removes what this end
// just sent from what it reads (two-wire adapters hear themselves).
class TZmPairLine : public RtSerialLine {
public:
  TZmPairLine(TZmSerialPair& line, int end) : Line(line), End(end) {}
  bool Configure(int32_t baud, int32_t dataBits, int32_t parity, int32_t stopBits) override;
  size_t Read(std::span<uint8_t> out) override;
  void Write(std::span<const uint8_t> bytes) override;
  bool KeepLine = false;
  bool DropEcho = false;

private:
  TZmSerialPair& Line;
  int End;
  TZmEchoFilter Echo;
};
