#pragma once
// The line monitor: what the panel's ports send and take, frame by frame,
// with the simulated millisecond, the station a frame is for and what
// became of it (answered, refused and why, timed out, resent), and per
// station the counts of requests, answers, refusals and timeouts and the
// mean answer time. It watches the engine through the runtime's observer,
// so it shows the same on-line as with simulated controllers.
//
// A request's outcome is known only when its reply (or the lack of one)
// is; records are published in the order they happened, each once it is
// final, to a bounded list and to an optional sink (the command line's
// trace file).
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/Comm.h"
#include "sim/Responders.h"
#include "sim/SimPlan.h"

class TZmSimulator;

enum class TZmLineOutcome : uint8_t {
  None = 0,   // nothing to say (an answer of a slave, a request not awaited)
  Answered,   // a request whose reply was accepted
  Refused,    // a request whose reply was refused, or the refused reply itself
  TimedOut,   // a request given up after its retries
  Resent,     // a request that went unanswered and was sent again
  Accepted,   // a reply taken
};

struct TZmLineRecord {
  uint64_t Serial = 0;  // 1, 2, ... in the order of publishing
  uint64_t Time = 0;    // ms of simulated time
  int32_t Port = 0;
  bool Out = true;      // sent by the panel; false: taken from the line
  RtSent Kind = RtSent::Request;
  std::vector<uint8_t> Bytes;
  TZmLineOutcome Outcome = TZmLineOutcome::None;
  RtRefusal Why = RtRefusal::None;
  int32_t Station = -1;  // project station ID, -1 unknown
  bool Final = false;
};

// Panel-side counts of one station.
struct TZmStationTraffic {
  uint64_t Requests = 0;   // frames sent to it (resends and writes included)
  uint64_t Answers = 0;    // replies accepted
  uint64_t Refusals = 0;   // replies refused
  uint64_t Timeouts = 0;   // requests given up
  uint64_t AnswerMs = 0;   // sum of the answer times of the accepted replies
  double MeanAnswerMs() const { return Answers ? static_cast<double>(AnswerMs) / static_cast<double>(Answers) : 0.0; }
};

class TZmLineMonitor : public RtCommObserver {
public:
  TZmLineMonitor(std::shared_ptr<const TZmSimPlan> plan, const TZmSimulator& sim);
  ~TZmLineMonitor() override;

  // RtCommObserver (inside the runtime's calls).
  void Sent(int32_t port, std::span<const uint8_t> frame, RtSent kind) override;
  void Taken(int32_t port, std::span<const uint8_t> frame, RtRefusal why) override;
  void Missed(int32_t port, bool retry) override;

  // The published records, the latest at most Capacity of them.
  const std::deque<TZmLineRecord>& Records() const { return Done; }
  size_t Capacity = 20000;
  uint64_t Published() const { return Serial; }
  // Every record as it is published.
  std::function<void(const TZmLineRecord&)> Sink;
  // Records still waiting for their outcome are published as they are.
  void Flush();

  // By the plan's station index.
  const TZmStationTraffic& Traffic(size_t station) const { return Counts[station]; }

private:
  struct PortState {
    int64_t Request = -1;  // the open request's record (counted since the start), -1: none
    uint64_t SentAt = 0;
    int32_t Station = -1;
  };
  int32_t StationOf(int32_t port, std::span<const uint8_t> frame);
  TZmStationTraffic* Of(int32_t station);
  void Publish();
  void Close(PortState& p, TZmLineOutcome outcome, RtRefusal why);

  std::shared_ptr<const TZmSimPlan> PlanData;
  const TZmSimulator& Sim;
  std::vector<TZmStationTraffic> Counts;
  // Per port: controllers of each station, to tell which one a frame names.
  std::vector<std::vector<std::pair<int32_t, std::unique_ptr<TZmResponder>>>> Listeners;
  PortState Ports[2];
  std::deque<TZmLineRecord> Queue;  // not yet published, in time order
  uint64_t QueueBase = 0;           // index of Queue.front() since the start
  std::deque<TZmLineRecord> Done;
  uint64_t Serial = 0;
};

// A record as one line of the trace file: time, port, direction, station,
// kind, outcome, the bytes in hex and as text, e.g.
//   "     10230  COM1  >  0  request  answered  01 03 00 0B 00 02 B4 09  |........|"
std::string TraceLine(const TZmLineRecord& record);
// The outcome's word in the trace ("answered", "refused:checksum", ...).
std::string OutcomeWord(TZmLineOutcome outcome, RtRefusal why);
const char* KindWord(const TZmLineRecord& record);
const char* RefusalWord(RtRefusal why);
