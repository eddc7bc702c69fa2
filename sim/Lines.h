#pragma once
// Lines for the simulated panel's serial ports: a PC serial port (on-line
// simulation against real controllers or a PC that reads the panel), or one
// end of the in-memory line of the tests and benchmarks.
#include <string>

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
