#pragma once
// Simulated controllers behind the panel's ports: every panel port that
// has stations gets an in-memory serial line paced at the port's baud rate
// (the panel sets it when it opens the port), and behind the line one
// simulated controller per station, each holding the registers of its
// controller's areas. A controller takes a request after the line has
// been silent for 3.5 characters (1.75 ms above 19200 baud), as a Modbus
// RTU station must, and only the station it names answers; so the panel's
// real engine polls, writes, times out and retries exactly as on a line.
//
// Where a register of the project lives in its controller's memory is
// learnt, not written down per family: the station's read requests are
// answered once by a controller of the same family, and every bit of every
// word it read is flipped in turn to see which bit of the panel's register
// memory follows. Reading and setting a register then works for every
// family, read-only areas included.
//
// Everything runs inside the simulator's millisecond: no threads, no
// clock. Attach before the panel starts; the controllers must outlive the
// simulator's use of the lines (load another image first).
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "link/SerialPair.h"
#include "sim/LinePeer.h"
#include "sim/Responders.h"
#include "sim/SimPlan.h"

class TZmSimulator;

// What a simulated controller has seen.
struct TZmControllerCount {
  uint64_t Requests = 0;  // requests it took as meant for it
  uint64_t Answers = 0;   // answers it sent
  uint64_t Refusals = 0;  // requests it refused (a bad check, an unknown command)
};

class TZmSimControllers {
public:
  explicit TZmSimControllers(std::shared_ptr<const TZmSimPlan> plan);
  ~TZmSimControllers();
  TZmSimControllers(const TZmSimControllers&) = delete;
  TZmSimControllers& operator=(const TZmSimControllers&) = delete;

  // The lines onto the simulator's ports, the controllers behind them; the
  // simulator then runs as fast as off-line (its lines are all in memory).
  void Attach(TZmSimulator& sim);

  // A register of the plan as its controller holds it: the raw bits of
  // the register's data type. False for a register whose place in the
  // controller is unknown (its family never reads it) or the panel's own.
  bool Get(size_t row, uint32_t& raw) const;
  bool Set(size_t row, uint32_t raw);
  bool Known(size_t row) const;

  const TZmSimPlan& Plan() const { return *PlanData; }
  // By the plan's station index.
  const TZmControllerCount& Count(size_t station) const { return Units[station].Count; }
  TZmResponder* Controller(size_t station) const { return Units[station].Controller.get(); }
  // The line of a panel port (none when the port has no stations).
  TZmSerialPair* Line(int32_t port) const;

private:
  struct Cell {
    int Space = 0;
    int64_t Word = 0;
    int Bit = 0;
  };
  struct Unit {
    std::unique_ptr<TZmResponder> Controller;
    TZmControllerCount Count;
    std::map<uint32_t, std::vector<Cell>> Cells;  // panel memory bit -> the controller's bits
  };
  struct Bus {
    int32_t Port = 0;
    TZmSerialPair Pair;
    std::unique_ptr<TZmLinePeer> Peer;
    std::vector<size_t> Units;
  };
  void Learn(Unit& unit, const TZmSimStation& station);
  std::vector<uint8_t> Answer(Bus& bus, std::span<const uint8_t> request);

  std::shared_ptr<const TZmSimPlan> PlanData;
  std::vector<Unit> Units;  // one per station of the plan
  std::vector<std::unique_ptr<Bus>> Buses;
};
