/*
 * Builds the simulation plan from a compiled project and provides the data-type helpers that show
 * and store raw register values. Build fills Ports and Stations from the project's devices. It
 * then collects every register the scene collections poll, plus the panel's own words from the
 * global collection. Next it attaches users and data types from the compiler's recorded address
 * uses. Last, it makes a write frame for each register and the read requests for each station.
 * Find maps a typed address back to a row of Registers by matching the text against a copy of each
 * row's rule.
 */
#include "sim/SimPlan.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "compiler/Compiler.h"
#include "compiler/RegCollect.h"
#include "devices/Devices.h"
#include "devices/Protocols.h"
#include "devices/RegRule.h"
#include "model/Alarms.h"
#include "model/Component.h"
#include "model/Project.h"
#include "model/Scenes.h"

namespace {

// A register of a station: the rule's place in the controller and the number.
using RegisterKey = std::tuple<int32_t, size_t, int32_t>;

// Returns the first collection that belongs to no scene and has LinkKind 0. Null leaves the
// panel's words and every station's read requests out of the plan.
const TZmRegCollect* GlobalCollect(const TZmRegCollects& collects)
{
  for (size_t i = 0; i < collects.Count(); ++i)
    if (const TZmRegCollect* c = collects.Item(i); c && !c->Scene && c->LinkKind == 0) return c;
  return nullptr;
}

// The registers a collection holds, station by station.
template <typename F>
void EachRegister(const TZmRegCollect& c, F&& f)
{
  // Walks station IDs 0 through 255 inclusive, so a collection's Stations needs at least 256
  // slots. f gets the station, the item index, its rule and each register number.
  for (int32_t id = 0; id <= 255; ++id) {
    const TZmRegCollectItems* entry = c.Stations[static_cast<size_t>(id)].get();
    if (!entry) continue;
    for (size_t i = 0; i < entry->Items.size(); ++i)
      for (int32_t n : entry->Items[i].Registers) f(id, i, entry->Items[i].Rule, n);
  }
}

TZmSimUser UserOf(const TZmRegisterUse& use)
{
  TZmSimUser u;
  // An alarm owner takes precedence: it gets its display name and its position in its owner's
  // Alarms list (the list's size when absent), with no scene.
  if (auto* alarm = dynamic_cast<TZmAlarm*>(use.Owner)) {
    u.Object = alarm->GetDisplayName();
    if (alarm->Owner) {
      const auto& list = alarm->Owner->Alarms;
      u.Index = static_cast<int32_t>(std::find(list.begin(), list.end(), alarm) - list.begin());
    }
    return u;
  }
  auto* scene = dynamic_cast<TZmScene*>(use.Scene);
  if (scene) {
    u.Scene = scene->ID;
    u.SceneName = scene->GetDisplayName();
  }
  auto* c = dynamic_cast<TZmComponent*>(use.Owner);
  if (!c) {
    if (use.Owner) u.Object = use.Owner->GetDisplayName();
    return u;
  }
  u.Object = c->GetDisplayName();
  // The number of the object, or of the group it is part of, in its scene.
  const TZmComponent* top = c;
  while (top->Owner && !top->Owner->Scene) top = top->Owner;
  // The climb stops at the first owner with Scene set, so Index counts the topmost group within
  // that container. Key is set when that container is the scene's ComponentGroupEx.
  if (top->Owner) {
    u.Index = top->Owner->IndexOf(top);
    u.Key = scene && top->Owner == scene->ComponentGroupEx;
  }
  return u;
}

}  // namespace

int32_t DataTypeBits(int32_t dataType)
{
  switch (dataType) {
    case 0: return 1;
    case 1:
    case 2: return 8;
    case 3:
    case 4: return 16;
    // Any other code, negatives included, counts as 32 bits.
    default: return 32;
  }
}

int32_t NaturalDataType(int32_t kind)
{
  switch (kind) {
    case kindBit: return 0;
    case kindByte: return 2;
    case kindDWord: return 6;
    default: return 4;
  }
}

int64_t TypedValue(uint32_t raw, int32_t dataType)
{
  const int32_t bits = DataTypeBits(dataType);
  const uint32_t mask = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
  raw &= mask;
  const bool isSigned = dataType == 1 || dataType == 3 || dataType == 5;
  // Types 1, 3 and 5 are sign-extended from their top bit: raw 0xFF as type 1 gives 255 − 256 =
  // −1, and raw 0xFFFFFFFF as type 5 gives −1.
  if (isSigned && bits < 64 && (raw >> (bits - 1)) & 1) return int64_t(raw) - (int64_t(1) << bits);
  return raw;
}

bool RawValue(int64_t value, int32_t dataType, uint32_t& raw)
{
  const int32_t bits = DataTypeBits(dataType);
  const bool isSigned = dataType == 1 || dataType == 3 || dataType == 5;
  const int64_t low = isSigned ? -(int64_t(1) << (bits - 1)) : 0;
  // The upper bound is the unsigned maximum even for signed types, so type 3 accepts −32768 to
  // 65535; −1 is stored as 0xFFFF after the mask.
  const int64_t high = (int64_t(1) << bits) - 1;
  if (value < low || value > high) return false;
  raw = static_cast<uint32_t>(value) & (bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1);
  return true;
}

void TZmSimPlan::Build(TZmHMI& root, TZmCompileDriver& compiler)
{
  // Clearing first lets Build run again on the same plan.
  Ports.clear();
  Stations.clear();
  Registers.clear();
  const TZmRegCollect* global = GlobalCollect(*compiler.Registers);
  const TZmDevices& devices = *root.Devices;

  // Ports and stations, in the project's order.
  for (TZmDevice* d : devices.Devices) {
    const TZmProtocol* protocol = d->Protocol();
    if (!protocol || d->Stations.empty()) continue;
    TZmSimPort port;
    port.Index = static_cast<int32_t>(d->Index);
    port.Protocol = d->ProtocolRefUID;
    port.ProtocolName = protocol->Name;
    for (const TZmStation* st : d->Stations) {
      // IDs outside 0–254 are skipped; 255 is the panel's own memory.
      if (st->ID < 0 || st->ID >= kSimPanelStation) continue;
      TZmSimStation s;
      s.ID = st->ID;
      s.Bus = st->StationNum;
      s.Port = port.Index;
      s.Protocol = port.Protocol;
      if (const TZmController* c = st->Controller()) s.Controller = c->Name;
      // port.Stations holds indices into Stations, which later pushes leave valid.
      port.Stations.push_back(Stations.size());
      Stations.push_back(std::move(s));
    }
    Ports.push_back(std::move(port));
  }

  // Every register some scene polls, with its place in the register memory.
  std::map<RegisterKey, const TZmRegRule*> polled;
  // Only scene collections with LinkKind 0 count. A register polled by several scenes keeps the
  // first rule seen, since emplace ignores later keys. The map's order (station, item, number)
  // becomes the row order.
  for (size_t i = 0; i < compiler.SceneRegisters->Count(); ++i) {
    const TZmRegCollect* c = compiler.SceneRegisters->Item(i);
    if (!c || !c->Scene || c->LinkKind != 0) continue;
    EachRegister(*c, [&](int32_t id, size_t item, const TZmRegRule* rule, int32_t n) {
      // Station(id) drops IDs skipped above for lacking a protocol or being out of range.
      if (id < kSimPanelStation && Station(id)) polled.emplace(RegisterKey{id, item, n}, rule);
    });
  }
  std::map<RegisterKey, size_t> rows;
  for (const auto& [key, rule] : polled) {
    const auto& [id, item, n] = key;
    TZmSimRegister r;
    r.Station = id;
    r.Rule = rule;
    r.Number = n;
    r.Address = std::to_string(id) + ":" + rule->FormatNumber(n);
    // Only the low 23 bits of the compiler's reference are kept as the bit address; uses are
    // matched below with the same mask.
    r.Bit = compiler.Registers->ReferenceOf(id, item, n) & 0x7FFFFF;
    r.DataType = NaturalDataType(rule->Kind);
    rows.emplace(key, Registers.size());
    Registers.push_back(std::move(r));
  }
  // The panel's own words the project uses (they are never polled).
  if (global)
    if (const TZmRegCollectItems* entry = global->Stations[kSimPanelStation].get())
      for (size_t i = 0; i < entry->Items.size(); ++i)
        for (int32_t n : entry->Items[i].Registers) {
          TZmSimRegister r;
          r.Station = kSimPanelStation;
          r.Rule = entry->Items[i].Rule;
          r.Number = n;
          r.Address = r.Rule->FormatNumber(n);
          // Panel word n starts at bit 16·n, so LW3 lies at bit 48.
          r.Bit = 16 * static_cast<uint32_t>(n);
          r.DataType = NaturalDataType(r.Rule->Kind);
          rows.emplace(RegisterKey{kSimPanelStation, i, n}, Registers.size());
          Registers.push_back(std::move(r));
        }

  // Who uses what: every register an address covers (a 32-bit value, a
  // text, a grouped rule) gets its user; the register the address names
  // takes its data type.
  std::vector<bool> typed(Registers.size(), false);
  for (const TZmRegisterUse& use : compiler.Uses) {
    // A scratch collection parses the use's address as the compiler does; an address it cannot add
    // gives no users and no type.
    TZmRegCollects scratch(&compiler);
    if (!scratch.Add(nullptr, use.Text, use.DataType, use.Count, use.AcceptedKinds)) continue;
    const TZmSimUser user = UserOf(use);
    const TZmRegCollect* c = GlobalCollect(scratch);
    if (!c) continue;
    EachRegister(*c, [&](int32_t id, size_t item, const TZmRegRule*, int32_t n) {
      auto it = rows.find(RegisterKey{id, item, n});
      if (it == rows.end()) return;
      auto& users = Registers[it->second].Users;
      // A user is added once per register, compared on every field.
      if (std::find(users.begin(), users.end(), user) == users.end()) users.push_back(user);
    });
    TZmRegResolved r = compiler.Registers->Resolve(use.Text, use.DataType, use.Count);
    // An address that does not resolve as written is retried as bit n (0–15) of a word, resolved
    // as the word with type 4. Such a match marks the row typed without changing its type.
    const bool wholeWord = !r.Found;
    if (wholeWord) {
      // Bit n of a word register that has no bit rule: the word is shown.
      const TZmBitSplit b = SplitBit(use.Text);
      if (b.Ok && b.Bit >= 0 && b.Bit <= 15) r = compiler.Registers->Resolve(b.Rest, 4, 1);
    }
    if (!r.Found) continue;
    for (size_t k = 0; k < Registers.size(); ++k) {
      if (Registers[k].Station != r.Station || Registers[k].Bit != (r.Reference & 0x7FFFFF)) continue;
      // Only the first use that reaches a row may set its type, and only with a code from 0 to 6.
      // Only the first row with that station and bit address is affected.
      if (!typed[k] && !wholeWord && use.DataType >= 0 && use.DataType <= 6) Registers[k].DataType = use.DataType;
      typed[k] = true;
      break;
    }
  }

  // Write frames, for writing to a real controller from the table.
  for (TZmSimRegister& r : Registers) {
    // Panel words find no station here, so they get no write frame.
    const TZmStation* st = r.Station < kSimPanelStation ? devices.FindStation(r.Station) : nullptr;
    if (!st || !st->Owner || !r.Rule) continue;
    TZmWriteTarget t;
    t.Station = st;
    t.Rule = r.Rule;
    t.RegisterNumber = r.Number;
    t.ProtocolAddress = r.Rule->ProtocolAddress(r.Number);
    t.Count = r.Rule->ProtocolCount(r.DataType, 1);
    t.DataType = r.DataType;
    // A failed or empty build leaves Write empty: the family cannot write that register.
    if (!BuildWriteFrame(st->Owner->ProtocolRefUID, t, r.Write) || r.Write.Frame.empty()) r.Write = {};
  }

  // The requests that read each station's registers.
  for (TZmSimStation& s : Stations) {
    const TZmStation* st = devices.FindStation(s.ID);
    const TZmProtocol* protocol = st && st->Owner ? st->Owner->Protocol() : nullptr;
    // Stations without a protocol or without registers in the global collection get no read
    // requests, so Learn maps nothing for them.
    if (!protocol || !global || !global->Stations[static_cast<size_t>(s.ID)]) continue;
    const TZmRegCollectItems& entry = *global->Stations[static_cast<size_t>(s.ID)];
    std::vector<TZmRegItem> regs;
    for (size_t i = 0; i < entry.Items.size(); ++i)
      for (int32_t n : entry.Items[i].Registers)
        regs.push_back({entry.Items[i].Rule, entry.Items[i].Rule->ProtocolAddress(n),
                        compiler.Registers->ReferenceOf(s.ID, i, n), n});
    BuildReadFrames(*protocol, *st, regs, s.Reads);
  }
}

const TZmSimStation* TZmSimPlan::Station(int32_t id) const
{
  for (const TZmSimStation& s : Stations)
    if (s.ID == id) return &s;
  return nullptr;
}

int32_t TZmSimPlan::Find(std::string_view address) const
{
  const TZmStationSplit split = SplitStation(address);
  if (split.Rest.empty()) return -1;
  // Without a station the project's station 0 is tried first, then the
  // panel's own memory, as the compiler resolves addresses.
  std::vector<int32_t> tries;
  // Station 256 from the split means the address gave no station.
  if (split.Station == 256) tries = {0, kSimPanelStation};
  else tries = {split.Station};
  for (int32_t station : tries) {
    bool matched = false;
    for (size_t k = 0; k < Registers.size(); ++k) {
      const TZmSimRegister& r = Registers[k];
      if (r.Station != station || !r.Rule) continue;
      // Matching sets the rule's working field: a copy does it.
      TZmRegRule rule = *r.Rule;
      rule.Owner = nullptr;
      int32_t count = 1;
      // Matching fills rule.Value with the number the text names, which is then compared with the
      // row's number.
      if (!rule.Match(split.Rest, 0, count, kindAll)) continue;
      matched = true;
      if (rule.Value == r.Number) return static_cast<int32_t>(k);
    }
    // Once a station's rule accepts the text but no row has that number, the search ends. An
    // unstationed address that a station-0 rule accepts never reaches the panel's words.
    if (matched) return -1;
  }
  return -1;
}
