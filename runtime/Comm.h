#pragma once
// The communication engine's state: one entry per panel port. Today the
// panel runs without communication; the engine that polls controllers and
// answers the panel link fills in this struct and Comm.cpp.
#include <array>
#include <cstdint>

struct RtRuntime;

struct RtPort {
  // The scene's port-link record for this port (its request frames); 0
  // when the shown scene polls nothing on it.
  uint32_t PollingList = 0;
  // Set by a failed exchange; the alarm scan shows the communication
  // error scene and clears it.
  bool LinkError = false;
};

struct RtComm {
  std::array<RtPort, 2> Ports;
  uint32_t DeviceTable = 0;  // image address of the device table, 0 when none
};

// Both port states cleared (every Start).
void CommReset(RtRuntime& rt);
// The device table of a verified image.
void CommLoadDevices(RtRuntime& rt, uint32_t table);
// Ports ready: each starts its first request.
void CommPrepare(RtRuntime& rt);
// Link mode for a download: port 0 opened at 115200 baud 8N1 as the
// panel-link slave.
void CommLinkMode(RtRuntime& rt);
// A new scene's polling list for a port (0 or 1); an idle port starts it.
void CommSetPollingList(RtRuntime& rt, int32_t port, uint32_t link);
// True once for every port whose communication failed since the last call.
bool CommTakeLinkError(RtRuntime& rt);
// The 1 ms call: countdowns, receiving and framing. The number of ports
// with an event; PortService handles them.
int32_t Tick1ms(RtRuntime& rt);
void PortService(RtRuntime& rt);
// Writes a value through a write binding's record (port index, frame,
// map, register reference) with the binding's data type: a controller
// write frame queued on its port, or, for the panel's own registers, bit
// writes and an off-line panel, the register memory.
void WriteBinding(RtRuntime& rt, int32_t dataType, uint32_t record, int32_t value);
