#pragma once
// The register table behind the simulation window and the command line's
// --set and --values: every register of the plan with its value in the
// data type the project reads it in, set by the user or moved by a value
// source, in each simulation mode:
//   - simulated controllers: a value is the simulated controller's; setting
//     it sets the controller's register, and the panel reads it at its next
//     poll;
//   - on-line: a value is what the panel last read; setting it writes to
//     the real controller through the panel's own write path (the window
//     asks first);
//   - off-line: a value is the panel's register memory, and setting it
//     writes there (as an off-line write does).
// The panel's internal words are its own memory in every mode.
//
// The values typed and the sources are kept beside the project in
// NAME.ksv.sim.json, never in the project file:
//   {"kestrava-sim-values": 1, "registers": [
//     {"address": "0:HR12", "value": 75},
//     {"address": "0:HR13", "source": {"kind": "ramp", "low": 0, "high": 100, "period": 10000}}]}
// Calls run where the panel's calls run (the window: under its lock).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/SimPlan.h"

class TZmSimControllers;
class TZmSimulator;

enum class TZmSimMode : int32_t { Offline = 0, Controllers = 1, Online = 2 };

// A value that moves by itself between two limits with a period: a ramp
// rising from Low to High over the period and starting again, a sine and a
// square wave swinging between them, or a random walk that takes a step of
// at most a tenth of the range every tenth of the period.
struct TZmValueSource {
  enum Kind : int32_t { None = 0, Ramp, Sine, Square, RandomWalk };
  Kind What = None;
  int64_t Low = 0, High = 100;
  uint32_t PeriodMs = 10000;
  bool operator==(const TZmValueSource&) const = default;
};
const char* SourceKindName(TZmValueSource::Kind kind);  // "ramp", ...; "" for None
TZmValueSource::Kind SourceKindFromName(const std::string& name);  // None when unknown
// A random walk's way so far.
struct TZmWalkState {
  bool Started = false;
  int64_t Value = 0;
  uint64_t Step = 0;  // steps taken
  uint64_t Random = 0x9E3779B97F4A7C15ull;
};
// The source's value `ms` after it was set.
int64_t SourceValue(const TZmValueSource& source, uint64_t ms, TZmWalkState& walk);

class TZmSimRegisters {
public:
  TZmSimRegisters(std::shared_ptr<const TZmSimPlan> plan, TZmSimMode mode);
  ~TZmSimRegisters();

  // The panel (and with simulated controllers, the controllers) the table
  // works on; sources then move every 10 ms of simulated time.
  void Attach(TZmSimulator& sim, TZmSimControllers* controllers);

  TZmSimMode Mode() const { return ModeValue; }
  const TZmSimPlan& Plan() const { return *PlanData; }
  size_t Count() const { return PlanData->Registers.size(); }

  // The table's value of a register (see above); false when there is none
  // to show (a controller that never reads the register).
  bool Value(size_t row, int64_t& value) const;
  // What the panel holds for the register (its register memory).
  int64_t PanelValue(size_t row) const;
  // Whether the register can be set in this mode.
  bool Settable(size_t row) const;
  // Sets a register (see above) and remembers the value; its source stops.
  bool Set(size_t row, int64_t value, std::string& error);
  // The same by address text, with a value as text ("1:HR10", "123").
  bool Set(const std::string& address, const std::string& value, std::string& error);

  void SetSource(size_t row, const TZmValueSource& source);
  const TZmValueSource& Source(size_t row) const { return Rows[row].Source; }
  const std::optional<int64_t>& Typed(size_t row) const { return Rows[row].Typed; }

  // The values typed and the sources as the JSON kept beside the project.
  std::string ValuesJson() const;
  // Applies a values file: every value set, every source started. Strict:
  // an address the table lacks or a value out of range is an error
  // (nothing applied); otherwise such entries are skipped and named in
  // `skipped` (those of registers the project does not poll are kept for
  // ValuesJson). A file that is no values file is always an error.
  bool ApplyValues(const std::string& json, bool strict, std::vector<std::string>& skipped, std::string& error);
  // Panel words typed before the panel started are set again once it runs
  // (starting clears its memory).
  void PanelStarted();
  // Every 10 ms of simulated time: the sources.
  void Tick(uint64_t now);

private:
  struct Row {
    std::optional<int64_t> Typed;
    TZmValueSource Source;
    uint64_t SourceStart = 0;
    TZmWalkState Walk;
    std::optional<uint32_t> Shown;  // the source's last value written
  };
  bool Write(size_t row, uint32_t raw, std::string& error);

  std::shared_ptr<const TZmSimPlan> PlanData;
  TZmSimMode ModeValue;
  // Entries of a values file for registers the project no longer polls:
  // written back as they were, so that a changed project loses nothing;
  // one per address, the last read (a second file read replaces, never doubles).
  std::map<std::string, std::string> Foreign;
  TZmSimulator* Sim = nullptr;
  TZmSimControllers* Controllers = nullptr;
  std::vector<Row> Rows;
};

// The file of a project's simulation values: NAME.ksv.sim.json beside it.
std::string SimValuesPath(const std::string& projectPath);
