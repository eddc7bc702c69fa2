/*
 * Records every frame the panel's two ports send and take, tags each request with the station it
 * addresses, and settles the request's outcome once its reply, refusal or timeout arrives. Sent,
 * Taken and Missed append records to Queue, and each port's PortState.Request holds the open
 * request as an absolute index counted from the start. Close finds that record by subtracting
 * QueueBase and marks it final. Publish then hands the leading final records, in order, to the
 * Sink and to Done, so one open request holds back every later record of both ports until it is
 * closed or Flush runs.
 */
#include "sim/LineMonitor.h"

#include <cstdio>

#include "sim/Simulator.h"

TZmLineMonitor::TZmLineMonitor(std::shared_ptr<const TZmSimPlan> plan, const TZmSimulator& sim)
    : PlanData(std::move(plan)), Sim(sim)
{
  // Counts runs parallel to the plan's Stations by index, which is how Of and Traffic find a
  // station's counters.
  Counts.resize(PlanData->Stations.size());
  Listeners.resize(2);
  for (const TZmSimPort& port : PlanData->Ports) {
    // Only ports 0 and 1 get listeners; StationOf returns -1 for any other port.
    if (port.Index != 0 && port.Index != 1) continue;
    for (size_t s : port.Stations) {
      const TZmSimStation& st = PlanData->Stations[s];
      std::unique_ptr<TZmResponder> listener = MakeResponder(st.Protocol, st.Bus);
      // Blank makes unset words read as 0 instead of a Pattern; a null listener for an unknown
      // protocol is still kept, so the station counts as present on the line.
      if (listener) listener->Blank = true;
      Listeners[static_cast<size_t>(port.Index)].emplace_back(st.ID, std::move(listener));
    }
  }
}

TZmLineMonitor::~TZmLineMonitor() = default;

int32_t TZmLineMonitor::StationOf(int32_t port, std::span<const uint8_t> frame)
{
  if (port != 0 && port != 1) return -1;
  auto& list = Listeners[static_cast<size_t>(port)];
  // With a single station on the line, every frame is attributed to it without asking its
  // listener, even a malformed frame.
  if (list.size() == 1) return list.front().first;
  // Several stations on one line: the one whose controller would answer.
  for (auto& [id, listener] : list)
    if (listener && !listener->Answer(frame).empty()) return id;
  // No listener answered: the record's station stays unknown and no station's counters change.
  return -1;
}

TZmStationTraffic* TZmLineMonitor::Of(int32_t station)
{
  // Linear search by project ID, so a -1 ID finds nothing unless a station really has that ID.
  for (size_t i = 0; i < PlanData->Stations.size(); ++i)
    if (PlanData->Stations[i].ID == station) return &Counts[i];
  return nullptr;
}

void TZmLineMonitor::Close(PortState& p, TZmLineOutcome outcome, RtRefusal why)
{
  if (p.Request < 0) return;
  const uint64_t at = static_cast<uint64_t>(p.Request);
  // Turns the absolute index into a Queue position, e.g. QueueBase 40 and Request 42 give
  // Queue[2]; an index outside Queue only clears the port.
  if (at >= QueueBase && at - QueueBase < Queue.size()) {
    TZmLineRecord& r = Queue[static_cast<size_t>(at - QueueBase)];
    r.Outcome = outcome;
    r.Why = why;
    r.Final = true;
  }
  p.Request = -1;
}

void TZmLineMonitor::Publish()
{
  // Stops at the first record that is not final, which keeps publication in time order.
  while (!Queue.empty() && Queue.front().Final) {
    TZmLineRecord r = std::move(Queue.front());
    Queue.pop_front();
    // QueueBase must advance with every pop, or the absolute indices held in PortState would point
    // at the wrong records.
    ++QueueBase;
    r.Serial = ++Serial;
    if (Sink) Sink(r);
    // Done keeps only the latest Capacity records, dropping the oldest from the front.
    Done.push_back(std::move(r));
    while (Done.size() > Capacity) Done.pop_front();
  }
}

void TZmLineMonitor::Flush()
{
  // Marking everything final lets Publish drain Queue completely; requests still open keep the
  // outcome None.
  for (TZmLineRecord& r : Queue) r.Final = true;
  for (PortState& p : Ports) p.Request = -1;
  Publish();
}

void TZmLineMonitor::Sent(int32_t port, std::span<const uint8_t> frame, RtSent kind)
{
  // port & 1 picks the port's slot; ports 0 and 1 map to themselves.
  PortState& p = Ports[port & 1];
  Close(p, TZmLineOutcome::None, RtRefusal::None);  // a request left without outcome (the port moved on)
  TZmLineRecord r;
  r.Time = Sim.Time();
  r.Port = port;
  r.Out = true;
  r.Kind = kind;
  r.Bytes.assign(frame.begin(), frame.end());
  // A slave's answer awaits nothing, so it is final at once and opens no request.
  if (kind == RtSent::Answer) {
    r.Final = true;
  } else {
    r.Station = StationOf(port, frame);
    if (TZmStationTraffic* t = Of(r.Station)) ++t->Requests;
    // The absolute index of the record about to be pushed: QueueBase plus the current queue
    // length.
    p.Request = static_cast<int64_t>(QueueBase + Queue.size());
    p.SentAt = r.Time;
    p.Station = r.Station;
  }
  Queue.push_back(std::move(r));
  Publish();
}

void TZmLineMonitor::Taken(int32_t port, std::span<const uint8_t> frame, RtRefusal why)
{
  PortState& p = Ports[port & 1];
  TZmLineRecord r;
  r.Time = Sim.Time();
  r.Port = port;
  r.Out = false;
  r.Bytes.assign(frame.begin(), frame.end());
  // The reply's own record is final at once; the request it answers is settled separately below.
  r.Outcome = why == RtRefusal::None ? TZmLineOutcome::Accepted : TZmLineOutcome::Refused;
  r.Why = why;
  r.Final = true;
  // A reply with no open request on its port has no station and changes no counters.
  if (p.Request >= 0) {
    r.Station = p.Station;
    if (TZmStationTraffic* t = Of(p.Station)) {
      if (why == RtRefusal::None) {
        ++t->Answers;
        // Answer time in simulated ms, e.g. sent at 1000 and taken at 1042 adds 42.
        t->AnswerMs += r.Time - p.SentAt;
      } else {
        ++t->Refusals;
      }
    }
    Close(p, why == RtRefusal::None ? TZmLineOutcome::Answered : TZmLineOutcome::Refused, why);
  }
  Queue.push_back(std::move(r));
  Publish();
}

void TZmLineMonitor::Missed(int32_t port, bool retry)
{
  PortState& p = Ports[port & 1];
  if (p.Request < 0) return;
  // Only the final give-up counts as a timeout; the resend comes back through Sent and counts as
  // another request.
  if (!retry)
    if (TZmStationTraffic* t = Of(p.Station)) ++t->Timeouts;
  Close(p, retry ? TZmLineOutcome::Resent : TZmLineOutcome::TimedOut, RtRefusal::None);
  Publish();
}

const char* RefusalWord(RtRefusal why)
{
  switch (why) {
    case RtRefusal::Checksum: return "checksum";
    case RtRefusal::Length: return "length";
    case RtRefusal::Echo: return "echo";
    case RtRefusal::Content: return "content";
    case RtRefusal::Map: return "map";
    // Any other reason, None included, gives an empty word, so the trace shows "refused:" alone.
    default: return "";
  }
}

std::string OutcomeWord(TZmLineOutcome outcome, RtRefusal why)
{
  switch (outcome) {
    case TZmLineOutcome::Answered: return "answered";
    case TZmLineOutcome::Refused: return std::string("refused:") + RefusalWord(why);
    case TZmLineOutcome::TimedOut: return "timed-out";
    case TZmLineOutcome::Resent: return "resent";
    case TZmLineOutcome::Accepted: return "accepted";
    default: return "-";
  }
}

const char* KindWord(const TZmLineRecord& r)
{
  if (!r.Out) return "reply";
  switch (r.Kind) {
    case RtSent::Resend: return "resend";
    case RtSent::Write: return "write";
    case RtSent::Answer: return "answer";
    default: return "request";
  }
}

std::string TraceLine(const TZmLineRecord& r)
{
  char head[96];
  // Port 0 prints as COM1 and an unknown station as "-"; the to_string temporary lives until
  // snprintf returns, and text beyond the 96-byte buffer is cut off.
  std::snprintf(head, sizeof head, "%10llu  COM%d  %s  %3s  %-7s  %-16s ", static_cast<unsigned long long>(r.Time),
                r.Port + 1, r.Out ? ">" : "<", r.Station < 0 ? "-" : std::to_string(r.Station).c_str(), KindWord(r),
                OutcomeWord(r.Outcome, r.Why).c_str());
  std::string line = head;
  static const char digits[] = "0123456789ABCDEF";
  for (uint8_t b : r.Bytes) {
    line += ' ';
    line += digits[b >> 4];
    line += digits[b & 15];
  }
  line += "  |";
  // Bytes 32 to 126 show as themselves and every other byte as a dot.
  for (uint8_t b : r.Bytes) line += b >= 32 && b < 127 ? static_cast<char>(b) : '.';
  line += '|';
  return line;
}
