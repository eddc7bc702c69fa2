#include "sim/PortWatch.h"

#include <algorithm>

#include "runtime/Runtime.h"

void TZmPortWatch::Clear()
{
  State = {};
  for (auto& f : InFlight) f.clear();
  SentSeen = {};
  Sequence = 0;
}

void TZmPortWatch::Before(const RtRuntime& rt)
{
  for (size_t i = 0; i < State.size(); ++i) {
    const RtPort& p = rt.Comm.Ports[i];
    // The request whose reply the next call may take or give up: copied once
    // per frame sent (a resend sends the same bytes again).
    if (!p.Awaiting || p.Count.Sent == SentSeen[i]) continue;
    SentSeen[i] = p.Count.Sent;
    const size_t length = std::min<size_t>(static_cast<size_t>(std::max(0, p.SendLength)), p.Send.size());
    InFlight[i].assign(p.Send.begin(), p.Send.begin() + static_cast<std::ptrdiff_t>(length));
  }
}

void TZmPortWatch::After(const RtRuntime& rt)
{
  for (size_t i = 0; i < State.size(); ++i) {
    const RtPort& p = rt.Comm.Ports[i];
    Port& s = State[i];
    const RtPortCounters before = s.Count;
    s.Active = p.Active;
    s.Slave = p.Slave;
    s.Count = p.Count;
    if (InFlight[i].empty()) continue;
    // A refused reply still comes from a controller that answers.
    if (p.Count.Replies != before.Replies || p.Count.Rejected != before.Rejected) Outcome(s, InFlight[i], true);
    else if (p.Count.Timeouts != before.Timeouts) Outcome(s, InFlight[i], false);
  }
}

void TZmPortWatch::Outcome(Port& port, const std::vector<uint8_t>& frame, bool answered)
{
  auto it = std::find_if(port.Requests.begin(), port.Requests.end(), [&](const Request& r) { return r.Frame == frame; });
  if (it == port.Requests.end()) {
    // Writes carry their values, so their frames vary: the list stays bounded.
    if (port.Requests.size() >= kMaxRequests) {
      port.Requests.erase(std::min_element(port.Requests.begin(), port.Requests.end(),
                                           [](const Request& a, const Request& b) { return a.Sequence < b.Sequence; }));
    }
    port.Requests.push_back({frame, answered, 0});
    it = port.Requests.end() - 1;
  }
  it->Answered = answered;
  it->Sequence = ++Sequence;
}
