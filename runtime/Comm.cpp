// The communication engine's entry points. The panel runs without
// communication for now: no port is opened beyond link mode's, nothing is
// polled, and the 1 ms call reports no events. The engine that polls
// controllers and answers the panel link takes these places.
#include "runtime/Runtime.h"

void CommReset(RtRuntime& rt) { rt.Comm.Ports = {}; }

void CommLoadDevices(RtRuntime& rt, uint32_t table) { rt.Comm.DeviceTable = table; }

void CommPrepare(RtRuntime&) {}

void CommLinkMode(RtRuntime& rt)
{
  if (rt.Platform && !(rt.Status & rtOffline)) rt.Platform->SerialOpen(0, 115200, 3, 0, 0);
}

void CommSetPollingList(RtRuntime& rt, int32_t port, uint32_t link)
{
  if (port == 0 || port == 1) rt.Comm.Ports[static_cast<size_t>(port)].PollingList = link;
}

bool CommTakeLinkError(RtRuntime& rt)
{
  bool failed = false;
  for (RtPort& p : rt.Comm.Ports) {
    failed = failed || p.LinkError;
    p.LinkError = false;
  }
  return failed;
}

int32_t Tick1ms(RtRuntime&) { return 0; }

void PortService(RtRuntime&) {}

void WriteBinding(RtRuntime& rt, int32_t dataType, uint32_t record, int32_t value)
{
  // Without the engine every write stays in the panel's own memory.
  if (ImageRoom(rt, record) < 16) return;
  RegisterWrite(rt, dataType, ReadU32(rt, record + 12), value);
}
