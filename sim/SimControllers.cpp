/*
 * Runs simulated controllers on in-memory serial lines for the simulator and maps the panel's
 * register bits onto their memory. The constructor makes one responder per plan station and learns
 * its bit map with a separate probe. It then groups each port's stations into a Bus, whose line
 * peer sends every request through Answer. Attach gives the simulator one end of each bus's pair
 * and adds a per-millisecond step that advances the line and polls the peer. Get and Set read and
 * write controller bits through the learnt Cells, and Known decides whether a register was mapped
 * at all.
 */
#include "sim/SimControllers.h"

#include <algorithm>
#include <array>

#include "runtime/Runtime.h"
#include "sim/Lines.h"
#include "sim/Simulator.h"

namespace {

// The controllers look at the line four times a millisecond, so that a
// request is taken within a quarter of a millisecond of its silence.
constexpr uint64_t kLookUs = 250;
// 250 µs gives 4 looks per millisecond; the division is integral, so a look time that does not
// divide 1000 would leave the rest of each millisecond unadvanced.
constexpr int kLooksPerMs = 1000 / kLookUs;

// 3.5 characters of silence end a request; above 19200 baud 1.75 ms.
uint64_t SilenceUs(const TZmSerialPair& line)
{
  const double charUs = line.CharTimeUs();
  const double tenBitsAt19200 = 1e6 * 10 / 19200;
  // A ten-bit character at 19200 baud lasts about 520.8 µs, so faster lines get the fixed 1750 µs.
  // Slower ones get 3.5 characters rounded to the nearest microsecond: a 1041.67 µs character
  // gives 3646 µs.
  return static_cast<uint64_t>(charUs < tenBitsAt19200 ? 1750.0 : 3.5 * charUs + 0.5);
}

}  // namespace

TZmSimControllers::TZmSimControllers(std::shared_ptr<const TZmSimPlan> plan) : PlanData(std::move(plan))
{
  const TZmSimPlan& p = *PlanData;
  Units.resize(p.Stations.size());
  for (size_t i = 0; i < p.Stations.size(); ++i) {
    const TZmSimStation& s = p.Stations[i];
    // A protocol with no responder leaves Controller null; that station is kept off every bus, and
    // Known reports its registers as unknown.
    Units[i].Controller = MakeResponder(s.Protocol, s.Bus);
    if (!Units[i].Controller) continue;
    Units[i].Controller->Blank = true;
    Learn(Units[i], s);
  }
  for (const TZmSimPort& port : p.Ports) {
    auto bus = std::make_unique<Bus>();
    bus->Port = port.Index;
    for (size_t s : port.Stations)
      if (Units[s].Controller) bus->Units.push_back(s);
    // A port none of whose stations has a responder gets no bus, so Attach leaves its simulator
    // line alone and Line returns null for it.
    if (bus->Units.empty()) continue;
    Bus* b = bus.get();
    // Each Bus is a separate heap allocation, so the pointer captured by the peer's callback stays
    // valid as Buses grows. The peer works end 1 of the pair, while Attach hands end 0 to the
    // simulator.
    bus->Peer = std::make_unique<TZmLinePeer>(bus->Pair, 1, [this, b](std::span<const uint8_t> r) { return Answer(*b, r); });
    bus->Peer->KeepRequests = false;
    Buses.push_back(std::move(bus));
  }
}

TZmSimControllers::~TZmSimControllers() = default;

void TZmSimControllers::Learn(Unit& unit, const TZmSimStation& station)
{
  // A controller of the same family, so that the real one keeps its
  // memory and its counts.
  std::unique_ptr<TZmResponder> probe = MakeResponder(station.Protocol, station.Bus);
  if (!probe) return;
  std::vector<std::pair<int, int64_t>> touched;
  std::array<uint8_t, kRtRegisterBytes> base{}, flipped{};
  for (const TZmDeviceLinkItem& item : station.Reads) {
    touched.clear();
    // Touched collects every (space, word) the probe reads while answering. It is detached right
    // after, so the flip loop's own answers do not add to it.
    probe->Touched = &touched;
    const std::vector<uint8_t> reply = probe->Answer(item.Frame);
    probe->Touched = nullptr;
    base.fill(0);
    // Items with fewer than two map entries, no reply, or a reply that cannot be stored are not
    // learnt; their registers stay unknown unless another item covers them.
    if (item.Map.size() < 2 || reply.empty() || !StoreReply(item.Map, reply, base)) continue;
    std::sort(touched.begin(), touched.end());
    // One reply may read the same word more than once, so duplicates are dropped and each word is
    // flipped only once.
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (const auto& [space, word] : touched) {
      const uint16_t was = probe->Word(space, word);
      for (int bit = 0; bit < 16; ++bit) {
        probe->SetWord(space, word, static_cast<uint16_t>(was ^ (1u << bit)));
        const std::vector<uint8_t> changed = probe->Answer(item.Frame);
        flipped.fill(0);
        // A reply to the flipped word that cannot be stored teaches nothing for that bit.
        if (!StoreReply(item.Map, changed, flipped)) continue;
        for (size_t b = 0; b < flipped.size(); ++b) {
          const uint8_t diff = static_cast<uint8_t>(base[b] ^ flipped[b]);
          for (int k = 0; k < 8; ++k)
            if ((diff >> k) & 1) {
              // Each image bit that differs from the base gets this controller bit; a change in
              // byte 2, bit 5 files the cell under panel bit 8*2+5 = 21.
              auto& cells = unit.Cells[static_cast<uint32_t>(8 * b + k)];
              const Cell c{space, word, bit};
              // A panel bit may follow several controller bits, but the same cell is never listed
              // twice.
              if (std::none_of(cells.begin(), cells.end(), [&](const Cell& x) { return x.Space == c.Space && x.Word == c.Word && x.Bit == c.Bit; }))
                cells.push_back(c);
            }
        }
      }
      // The word is restored before the next word is flipped, so each flip is measured against the
      // unaltered base reply.
      probe->SetWord(space, word, was);
    }
  }
}

std::vector<uint8_t> TZmSimControllers::Answer(Bus& bus, std::span<const uint8_t> request)
{
  // Every controller on the line hears the request; only the one it names
  // takes it (the first answer goes out, as two would collide).
  std::vector<uint8_t> reply;
  for (size_t s : bus.Units) {
    Unit& u = Units[s];
    // The responder's counters are compared before and after the call, which shows whether the
    // request reached it even when it stays silent.
    const int requests = u.Controller->Requests, refused = u.Controller->Rejected;
    std::vector<uint8_t> answer = u.Controller->Answer(request);
    // A request it counted, refused or answered (an exchange opener) was meant for it.
    const bool took = u.Controller->Requests != requests || u.Controller->Rejected != refused || !answer.empty();
    if (took) ++u.Count.Requests;
    if (u.Controller->Rejected != refused) ++u.Count.Refusals;
    // Only the first non-empty answer is returned. A later controller that also answered is
    // counted as having taken the request, but not as answering.
    if (!answer.empty() && reply.empty()) {
      ++u.Count.Answers;
      reply = std::move(answer);
    }
  }
  return reply;
}

void TZmSimControllers::Attach(TZmSimulator& sim)
{
  for (auto& bus : Buses) {
    auto line = std::make_unique<TZmPairLine>(bus->Pair, 0);
    sim.SetLine(bus->Port, std::move(line));
  }
  sim.LinesInMemory = true;
  sim.EachMillisecond.push_back([this](uint64_t) {
    for (auto& bus : Buses) {
      // The pause is recomputed every millisecond from the pair's current character time, so a
      // baud rate set when the panel opens the port applies from the next millisecond.
      bus->Peer->PauseUs = SilenceUs(bus->Pair);
      for (int k = 0; k < kLooksPerMs; ++k) {
        // The line advances 250 µs before each poll, so the peer sees the silence that has just
        // elapsed.
        bus->Pair.Advance(kLookUs);
        bus->Peer->Poll();
      }
    }
  });
}

TZmSerialPair* TZmSimControllers::Line(int32_t port) const
{
  for (const auto& bus : Buses)
    if (bus->Port == port) return &bus->Pair;
  return nullptr;
}

namespace {

size_t StationIndex(const TZmSimPlan& plan, int32_t id)
{
  for (size_t i = 0; i < plan.Stations.size(); ++i)
    if (plan.Stations[i].ID == id) return i;
  // Returns the station count when the ID is absent; Known's range check on Units turns that into
  // false.
  return plan.Stations.size();
}

}  // namespace

bool TZmSimControllers::Known(size_t row) const
{
  const TZmSimPlan& p = *PlanData;
  if (row >= p.Registers.size()) return false;
  const TZmSimRegister& r = p.Registers[row];
  const size_t s = StationIndex(p, r.Station);
  // The panel's own registers use an ID that no plan station has, so they fail here.
  if (s >= Units.size() || !Units[s].Controller) return false;
  const int32_t bits = DataTypeBits(r.DataType);
  for (int32_t k = 0; k < bits; ++k)
    if (Units[s].Cells.count(r.Bit + static_cast<uint32_t>(k))) return true;
  return false;
}

bool TZmSimControllers::Get(size_t row, uint32_t& raw) const
{
  if (!Known(row)) return false;
  const TZmSimPlan& p = *PlanData;
  const TZmSimRegister& r = p.Registers[row];
  const Unit& u = Units[StationIndex(p, r.Station)];
  raw = 0;
  const int32_t bits = DataTypeBits(r.DataType);
  for (int32_t k = 0; k < bits; ++k) {
    auto it = u.Cells.find(r.Bit + static_cast<uint32_t>(k));
    // Bits never learnt read as 0; of several cells for one bit, only the first is read.
    if (it == u.Cells.end() || it->second.empty()) continue;
    const Cell& c = it->second.front();
    if ((u.Controller->Word(c.Space, c.Word) >> c.Bit) & 1) raw |= 1u << k;
  }
  return true;
}

bool TZmSimControllers::Set(size_t row, uint32_t raw)
{
  if (!Known(row)) return false;
  const TZmSimPlan& p = *PlanData;
  const TZmSimRegister& r = p.Registers[row];
  Unit& u = Units[StationIndex(p, r.Station)];
  const int32_t bits = DataTypeBits(r.DataType);
  for (int32_t k = 0; k < bits; ++k) {
    auto it = u.Cells.find(r.Bit + static_cast<uint32_t>(k));
    if (it == u.Cells.end()) continue;
    // Every controller bit that the panel bit follows is written, each with a read-modify-write of
    // its word, so all copies agree afterwards.
    for (const Cell& c : it->second) {
      const uint16_t w = u.Controller->Word(c.Space, c.Word), m = static_cast<uint16_t>(1u << c.Bit);
      u.Controller->SetWord(c.Space, c.Word, ((raw >> k) & 1) ? static_cast<uint16_t>(w | m) : static_cast<uint16_t>(w & ~m));
    }
  }
  return true;
}
