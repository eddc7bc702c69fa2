/*
 * Keeps the simulation's register table: one row per register of the plan, holding the value
 * typed, an optional value source and the source's last written raw value. Each set goes to the
 * panel's register memory, to the simulated controllers or to a queued protocol write, chosen by
 * the mode and by whether the register is a panel word. Attach hooks Tick into the simulator's
 * per-millisecond callbacks, so on every tenth millisecond each active source is evaluated,
 * clamped to the register's type range and written only when its raw value changed. PanelStarted
 * rewrites the typed panel values after the runtime has cleared its memory. ValuesJson and
 * ApplyValues save and load the typed values and sources as JSON, and entries for addresses the
 * plan lacks are kept verbatim in Foreign.
 */
#include "sim/SimRegisters.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "devices/RegRule.h"
#include "runtime/Runtime.h"
#include "sim/SimControllers.h"
#include "sim/Simulator.h"

namespace {

using Json = nlohmann::ordered_json;

// The only version ApplyValues accepts and the one ValuesJson writes.
constexpr int kValuesVersion = 1;
constexpr uint32_t kLongestPeriodMs = 86400000;  // a day

// Indexed by TZmValueSource::Kind, so the order must follow the enum: None maps to the empty
// string.
const char* kKinds[] = {"", "ramp", "sine", "square", "random-walk"};

// A panel word lives in the panel's own memory in every mode, never in a controller.
bool IsPanelWord(const TZmSimRegister& r) { return r.Station == kSimPanelStation; }

// Both reads and writes of panel words use this address: the data type's code in the top byte,
// r.Bit in the low bits.
uint32_t PanelAddress(const TZmSimRegister& r) { return kRegRefClassMemory | (TypeCodeOf(r.DataType) << 24) | r.Bit; }

// The range of a data type's values, the unsigned range of its width included.
void TypeRange(int32_t dataType, int64_t& low, int64_t& high)
{
  // Data types 1, 3 and 5 count as signed. For a signed 16-bit type, low is -32768 and high is
  // 65535, so the unsigned spellings of the same bits are accepted too.
  const int32_t bits = DataTypeBits(dataType);
  const bool isSigned = dataType == 1 || dataType == 3 || dataType == 5;
  low = isSigned ? -(int64_t(1) << (bits - 1)) : 0;
  high = (int64_t(1) << bits) - 1;
}

// A whole number of the JSON, as it stands (no unsigned wrap-around).
bool JsonInteger(const Json& j, int64_t& v)
{
  // Floats and non-numbers fail, and an unsigned JSON value above INT64_MAX fails instead of
  // wrapping to a negative one.
  if (!j.is_number_integer()) return false;
  if (j.is_number_unsigned()) {
    const uint64_t u = j.get<uint64_t>();
    if (u > static_cast<uint64_t>(INT64_MAX)) return false;
    v = static_cast<int64_t>(u);
    return true;
  }
  v = j.get<int64_t>();
  return true;
}

bool ParseInteger(const std::string& text, int64_t& v)
{
  // At most 12 characters, sign included, keep n far inside int64_t (at most 999999999999), so no
  // overflow check is needed. A lone sign or empty text fails.
  if (text.empty() || text.size() > 12) return false;
  size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
  if (i == text.size()) return false;
  int64_t n = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    n = n * 10 + (text[i] - '0');
  }
  // The sign is applied after the digits: "-42" builds n = 42, then v = -42.
  v = text[0] == '-' ? -n : n;
  return true;
}

}  // namespace

const char* SourceKindName(TZmValueSource::Kind kind)
{
  // Kinds outside the enum map to the empty string, as None does.
  return kind >= TZmValueSource::None && kind <= TZmValueSource::RandomWalk ? kKinds[kind] : "";
}

TZmValueSource::Kind SourceKindFromName(const std::string& name)
{
  // Starting at 1 means None's empty name is never matched, so an unknown or empty name yields
  // None.
  for (int32_t k = 1; k <= TZmValueSource::RandomWalk; ++k)
    if (name == kKinds[k]) return static_cast<TZmValueSource::Kind>(k);
  return TZmValueSource::None;
}

// Derives the value only from the time since the source started, with phase as the elapsed
// fraction of the current period. For Low 0, High 100, period 10000 and ms 12500, phase is 0.25:
// ramp gives 25, sine gives 50 + 50·sin(π/2) = 100, and square gives Low.
int64_t SourceValue(const TZmValueSource& s, uint64_t ms, TZmWalkState& walk)
{
  const double low = static_cast<double>(s.Low), high = static_cast<double>(s.High);
  // A period of 0 counts as 1 ms, so the modulo never divides by zero.
  const uint64_t period = std::max<uint32_t>(s.PeriodMs, 1);
  const double phase = static_cast<double>(ms % period) / static_cast<double>(period);
  switch (s.What) {
    case TZmValueSource::Ramp: return static_cast<int64_t>(std::llround(low + (high - low) * phase));
    case TZmValueSource::Sine:
      return static_cast<int64_t>(std::llround((low + high) / 2 + (high - low) / 2 * std::sin(2 * std::numbers::pi * phase)));
    // The first half of each period gives Low, the second half High.
    case TZmValueSource::Square: return 2 * (ms % period) < period ? s.Low : s.High;
    case TZmValueSource::RandomWalk: {
      // The first call starts at the midpoint of the limits. The reset restores Step to 0 and the
      // default seed, so every walk with the same limits and period repeats.
      if (!walk.Started) {
        walk = TZmWalkState{};
        walk.Started = true;
        walk.Value = s.Low + (s.High - s.Low) / 2;
      }
      // One step every tenth of the period, of at most a tenth of the range, both at least 1. For
      // range 0 to 100 and period 10000, that is a step of up to ±10 every 1000 ms.
      const uint64_t every = std::max<uint64_t>(period / 10, 1);
      const int64_t stride = std::max<int64_t>((s.High - s.Low) / 10, 1);
      // Takes every step due up to ms in one go, so the value depends on elapsed time and not on
      // how often it is asked.
      for (; walk.Step < ms / every; ++walk.Step) {
        // xorshift64: the same walk on every run.
        walk.Random ^= walk.Random << 13;
        walk.Random ^= walk.Random >> 7;
        walk.Random ^= walk.Random << 17;
        // Maps the random number onto -stride to +stride: with stride 10, the remainder 0 to 20
        // becomes -10 to +10.
        const int64_t step = static_cast<int64_t>(walk.Random % static_cast<uint64_t>(2 * stride + 1)) - stride;
        // The min and max of the limits keep the clamp bounds ordered even when Low is above High.
        walk.Value = std::clamp(walk.Value + step, std::min(s.Low, s.High), std::max(s.Low, s.High));
      }
      return walk.Value;
    }
    // None, and any unknown kind, holds at Low.
    default: return s.Low;
  }
}

// Appends to the whole project path, so the values file sits beside the project under its full
// name plus ".sim.json".
std::string SimValuesPath(const std::string& projectPath) { return projectPath + ".sim.json"; }

TZmSimRegisters::TZmSimRegisters(std::shared_ptr<const TZmSimPlan> plan, TZmSimMode mode)
    : PlanData(std::move(plan)), ModeValue(mode)
{
  // Row indexes equal plan register indexes, so any row checked against Rows.size() is also valid
  // in PlanData->Registers.
  Rows.resize(PlanData->Registers.size());
}

TZmSimRegisters::~TZmSimRegisters() = default;

void TZmSimRegisters::Attach(TZmSimulator& sim, TZmSimControllers* controllers)
{
  Sim = &sim;
  // Controllers are kept only in the simulated-controllers mode. In other modes, non-panel values
  // are read from the panel's memory.
  Controllers = ModeValue == TZmSimMode::Controllers ? controllers : nullptr;
  // The lambda holds this, so the table must stay alive for as long as the simulator calls
  // EachMillisecond.
  sim.EachMillisecond.push_back([this](uint64_t now) {
    // Sources move at now = 0, 10, 20 and so on, before that millisecond's runtime tick.
    if (now % 10 == 0) Tick(now);
  });
}

bool TZmSimRegisters::Value(size_t row, int64_t& value) const
{
  if (row >= Rows.size()) return false;
  const TZmSimRegister& r = PlanData->Registers[row];
  // With simulated controllers, a non-panel register shows the controller's raw value, and the
  // result is false when the controller holds none.
  if (!IsPanelWord(r) && Controllers) {
    uint32_t raw;
    if (!Controllers->Get(row, raw)) return false;
    value = TypedValue(raw, r.DataType);
    return true;
  }
  value = PanelValue(row);
  return true;
}

int64_t TZmSimRegisters::PanelValue(size_t row) const
{
  // Gives 0 before Attach or for a row out of range.
  if (!Sim || row >= Rows.size()) return 0;
  const TZmSimRegister& r = PlanData->Registers[row];
  return TypedValue(static_cast<uint32_t>(RegisterRead(Sim->Runtime, PanelAddress(r))), r.DataType);
}

bool TZmSimRegisters::Settable(size_t row) const
{
  if (row >= Rows.size()) return false;
  const TZmSimRegister& r = PlanData->Registers[row];
  if (IsPanelWord(r)) return true;
  switch (ModeValue) {
    // Before controllers are attached, every register counts as settable.
    case TZmSimMode::Controllers: return Controllers ? Controllers->Known(row) : true;
    // On-line, only a register whose protocol has a write frame can be set.
    case TZmSimMode::Online: return !r.Write.Frame.empty();
    default: return true;
  }
}

// Writes an already encoded raw value to wherever the mode keeps it. Callers check the row first.
bool TZmSimRegisters::Write(size_t row, uint32_t raw, std::string& error)
{
  const TZmSimRegister& r = PlanData->Registers[row];
  if (IsPanelWord(r) || ModeValue == TZmSimMode::Offline) {
    // Before Attach nothing can be written yet, so the call reports success and PanelStarted
    // writes the typed value once the panel runs.
    if (!Sim) return true;  // set once the panel runs (PanelStarted)
    RegisterWrite(Sim->Runtime, r.DataType, PanelAddress(r), static_cast<int32_t>(raw));
    // Sets the repaint flag so screens show the new value.
    Sim->Runtime.Status |= rtRepaint;
    return true;
  }
  if (ModeValue == TZmSimMode::Controllers) {
    // Fails only when the controllers refuse the row. Without attached controllers, the value is
    // accepted but goes nowhere.
    if (Controllers && !Controllers->Set(row, raw)) {
      error = r.Address + " is never read by its controller's requests: it cannot be set";
      return false;
    }
    return true;
  }
  // On-line: the panel's own write path, as a write object would.
  const TZmSimStation* station = PlanData->Station(r.Station);
  if (r.Write.Frame.empty() || !station) {
    error = "the protocol has no write for " + r.Address;
    return false;
  }
  if (!Sim) return true;
  // The frame is copied, so the plan's template stays unfilled for the next write.
  std::vector<uint8_t> frame = r.Write.Frame;
  if (!CompleteWriteFrame(frame, r.Write.Map, raw) || !QueueWrite(Sim->Runtime, station->Port, frame)) {
    error = "the write to " + r.Address + " could not be queued";
    return false;
  }
  return true;
}

// Encodes the value in the register's type, writes it, then records it as typed; clearing Source
// and Shown stops any running source.
bool TZmSimRegisters::Set(size_t row, int64_t value, std::string& error)
{
  if (row >= Rows.size()) {
    error = "no such register";
    return false;
  }
  const TZmSimRegister& r = PlanData->Registers[row];
  uint32_t raw;
  // When the value does not fit the type, the message quotes the range from TypeRange, e.g. 70000
  // for a 16-bit type gives "-32768 to 65535" or "0 to 65535".
  if (!RawValue(value, r.DataType, raw)) {
    int64_t low, high;
    TypeRange(r.DataType, low, high);
    error = std::to_string(value) + " does not fit " + r.Address + " (" + DataTypeName(r.DataType) + ", " +
            std::to_string(low) + " to " + std::to_string(high) + ")";
    return false;
  }
  // The row changes only after a successful write, so a failed set keeps the previous typed value
  // and source.
  if (!Write(row, raw, error)) return false;
  Rows[row].Typed = value;
  Rows[row].Source = {};
  Rows[row].Shown.reset();
  return true;
}

bool TZmSimRegisters::Set(const std::string& address, const std::string& text, std::string& error)
{
  // Find gives a negative row for an address the plan does not poll.
  const int32_t row = PlanData->Find(address);
  if (row < 0) {
    error = "the project polls no register " + address;
    return false;
  }
  int64_t value;
  if (!ParseInteger(text, value)) {
    error = "\"" + text + "\" is no whole number (for " + address + ")";
    return false;
  }
  return Set(static_cast<size_t>(row), value, error);
}

void TZmSimRegisters::SetSource(size_t row, const TZmValueSource& source)
{
  if (row >= Rows.size()) return;
  Row& r = Rows[row];
  r.Source = source;
  // The source's age is counted from this moment, so a ramp begins at Low.
  r.SourceStart = Sim ? Sim->Time() : 0;
  // A fresh walk state restarts the random walk from its midpoint and seed.
  r.Walk = {};
  r.Shown.reset();
  // An immediate Tick shows the first value without waiting for the next 10 ms boundary. Tick
  // evaluates every row, not only this one.
  if (Sim && source.What != TZmValueSource::None) Tick(Sim->Time());
}

void TZmSimRegisters::Tick(uint64_t now)
{
  for (size_t i = 0; i < Rows.size(); ++i) {
    Row& r = Rows[i];
    if (r.Source.What == TZmValueSource::None) continue;
    const TZmSimRegister& reg = PlanData->Registers[i];
    // A real controller's registers are never moved by a source.
    if (ModeValue == TZmSimMode::Online && !IsPanelWord(reg)) continue;
    int64_t low, high;
    TypeRange(reg.DataType, low, high);
    // now - min(now, SourceStart) is the source's age, and it is 0 when now lies before the start.
    const int64_t v = std::clamp(SourceValue(r.Source, now - std::min(now, r.SourceStart), r.Walk), low, high);
    uint32_t raw;
    // Writes only on change, with Shown holding the last raw value written; a square wave
    // therefore writes twice per period.
    if (!RawValue(v, reg.DataType, raw) || r.Shown == raw) continue;
    std::string error;
    // A failed write leaves Shown unchanged, so the next tick tries the value again.
    if (Write(i, raw, error)) r.Shown = raw;
  }
}

void TZmSimRegisters::PanelStarted()
{
  // Restores only the rows that live in panel memory: panel words and, off-line, every register.
  for (size_t i = 0; i < Rows.size(); ++i) {
    const TZmSimRegister& reg = PlanData->Registers[i];
    if (!(IsPanelWord(reg) || ModeValue == TZmSimMode::Offline)) continue;
    std::string error;
    uint32_t raw;
    if (Rows[i].Typed && RawValue(*Rows[i].Typed, reg.DataType, raw)) Write(i, raw, error);
    // Forgetting Shown makes every source on these rows rewrite its value at the next tick, since
    // starting cleared the memory.
    Rows[i].Shown.reset();
  }
}

// Writes only rows with a typed value or a source, in plan order, followed by the Foreign entries
// in address order.
std::string TZmSimRegisters::ValuesJson() const
{
  Json list = Json::array();
  for (size_t i = 0; i < Rows.size(); ++i) {
    const Row& r = Rows[i];
    if (!r.Typed && r.Source.What == TZmValueSource::None) continue;
    Json e = Json::object();
    e["address"] = PlanData->Registers[i].Address;
    if (r.Typed) e["value"] = *r.Typed;
    if (r.Source.What != TZmValueSource::None)
      e["source"] = {{"kind", SourceKindName(r.Source.What)},
                     {"low", r.Source.Low},
                     {"high", r.Source.High},
                     {"period", r.Source.PeriodMs}};
    list.push_back(std::move(e));
  }
  for (const auto& [address, kept] : Foreign) {
    // Kept entries are reparsed, and one that no longer parses is left out.
    const Json e = Json::parse(kept, nullptr, false);
    if (!e.is_discarded()) list.push_back(e);
  }
  Json doc = Json::object();
  doc["kestrava-sim-values"] = kValuesVersion;
  doc["registers"] = std::move(list);
  // Invalid UTF-8 in texts is replaced instead of throwing, and the final newline ends the file.
  return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// Works in two passes. Every entry is validated into items first, so a validation error in strict
// mode returns before any register is set; the second pass then sets values and starts sources.
bool TZmSimRegisters::ApplyValues(const std::string& text, bool strict, std::vector<std::string>& skipped,
                                  std::string& error)
{
  // Parsing without exceptions: malformed text gives a discarded value.
  const Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "not a JSON object";
    return false;
  }
  const auto version = doc.find("kestrava-sim-values");
  const auto list = doc.find("registers");
  if (version == doc.end() || !version->is_number_integer() || *version != kValuesVersion || list == doc.end() ||
      !list->is_array()) {
    error = "not a simulation values file (version 1 with a \"registers\" list)";
    return false;
  }
  struct Item {
    size_t Row;
    std::optional<int64_t> Value;
    TZmValueSource Source;
  };
  std::vector<Item> items;
  for (const Json& e : *list) {
    const auto address = e.is_object() ? e.find("address") : e.end();
    if (!e.is_object() || address == e.end() || !address->is_string()) {
      error = "an entry of \"registers\" has no \"address\"";
      return false;
    }
    const std::string name = address->get<std::string>();
    // In strict mode, records the reason as the error and returns false so the caller stops.
    // Otherwise it collects the reason and returns true so the caller skips the entry.
    auto skip = [&](const std::string& why) {
      if (strict) error = why;
      else skipped.push_back(why);
      return !strict;
    };
    const int32_t row = PlanData->Find(name);
    if (row < 0) {
      if (!skip("the project polls no register " + name)) return false;
      // Kept as compact JSON. A later entry for the same address replaces the earlier one.
      Foreign[name] = e.dump(-1, ' ', false, Json::error_handler_t::replace);
      continue;
    }
    const TZmSimRegister& reg = PlanData->Registers[static_cast<size_t>(row)];
    Item item{static_cast<size_t>(row), std::nullopt, {}};
    int64_t low, high;
    TypeRange(reg.DataType, low, high);
    if (auto v = e.find("value"); v != e.end()) {
      int64_t value = 0;
      // The value must be a whole number inside TypeRange, e.g. 0 to 65535 for a 16-bit unsigned
      // register.
      if (!JsonInteger(*v, value) || value < low || value > high) {
        if (!skip("the value of " + name + " is no whole number from " + std::to_string(low) + " to " + std::to_string(high)))
          return false;
        continue;
      }
      item.Value = value;
      // A value that cannot be set in this mode skips the whole entry, its source included.
      if (!Settable(item.Row)) {
        if (!skip(name + " is never read by its controller's requests: it cannot be set")) return false;
        continue;
      }
    }
    if (auto s = e.find("source"); s != e.end()) {
      // True only when the key is present, an integer and within lo to hi.
      auto number = [&](const char* key, int64_t lo, int64_t hi, int64_t& out) {
        auto it = s->find(key);
        return it != s->end() && JsonInteger(*it, out) && out >= lo && out <= hi;
      };
      int64_t period = 0;
      if (!s->is_object()) {
        if (!skip("the source of " + name + " is not an object")) return false;
        continue;
      }
      const auto kind = s->find("kind");
      // A missing, non-text or unknown kind gives None, which fails the check below.
      item.Source.What = kind != s->end() && kind->is_string() ? SourceKindFromName(kind->get<std::string>())
                                                               : TZmValueSource::None;
      // Low and High must each lie within the register's type range. Low above High is accepted,
      // and SourceValue orders them itself.
      if (item.Source.What == TZmValueSource::None || !number("low", low, high, item.Source.Low) ||
          !number("high", low, high, item.Source.High) || !number("period", 1, kLongestPeriodMs, period)) {
        if (!skip("the source of " + name + " needs a kind (ramp, sine, square, random-walk), low and high within " +
                  std::to_string(low) + " to " + std::to_string(high) + " and a period from 1 to " +
                  std::to_string(kLongestPeriodMs) + " ms"))
          return false;
        continue;
      }
      item.Source.PeriodMs = static_cast<uint32_t>(period);
    }
    items.push_back(item);
  }
  // Set runs before SetSource because Set clears the row's source. An entry with both gets its
  // value written once, and the source then runs from that moment.
  for (const Item& item : items) {
    if (item.Value) {
      std::string why;
      if (!Set(item.Row, *item.Value, why)) {
        // A failing Set in strict mode ends the call here, and the items before it stay applied.
        if (strict) {
          error = why;
          return false;
        }
        skipped.push_back(why);
      }
    }
    if (item.Source.What != TZmValueSource::None) SetSource(item.Row, item.Source);
  }
  return true;
}
