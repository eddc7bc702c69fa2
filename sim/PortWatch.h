#pragma once
// What the panel's ports did, as a host shows it beside the panel: the
// engine's counters of each port and, for every request frame, whether the
// controller last answered it or it was given up after its retries. Read
// around each 1 ms call of the runtime (Before, then After), it costs a copy
// of a frame per request sent and nothing else; the engine is not touched.
#include <array>
#include <cstdint>
#include <vector>

#include "runtime/Comm.h"

struct RtRuntime;

class TZmPortWatch {
public:
  // A request frame and how it fared the last time it was sent.
  struct Request {
    std::vector<uint8_t> Frame;
    bool Answered = false;  // false: given up after its retries
    uint64_t Sequence = 0;  // orders the outcomes of all frames of the port
  };
  struct Port {
    bool Active = false;  // has a protocol: the engine runs it
    bool Slave = false;   // answers a PC (the panel link)
    RtPortCounters Count;
    std::vector<Request> Requests;  // at most kMaxRequests, the oldest outcome goes first
  };
  static constexpr size_t kMaxRequests = 256;

  void Clear();
  void Before(const RtRuntime& rt);
  void After(const RtRuntime& rt);
  const std::array<Port, kRtPorts>& Ports() const { return State; }

private:
  void Outcome(Port& port, const std::vector<uint8_t>& frame, bool answered);

  std::array<Port, kRtPorts> State;
  std::array<std::vector<uint8_t>, kRtPorts> InFlight;  // the request awaiting its reply
  std::array<uint32_t, kRtPorts> SentSeen{};
  uint64_t Sequence = 0;
};
