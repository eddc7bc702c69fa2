/*
 * Turns an address text into a station, a register rule and a register number. ResolveAddress
 * splits off the station and tries the named station, or with none named station 0 and then 255,
 * passing the rest to MatchController. MatchController takes the first matching rule of the
 * controller and otherwise retries a word.bit text as a word. On station 255 the registers must
 * fit within regCnt internal words, and the result gets a memory register reference.
 */
#include "devices/Resolve.h"

#include "base/Format.h"
#include "base/Texts.h"
#include "devices/Devices.h"
#include "devices/Protocols.h"
#include "devices/RegRule.h"

namespace {
// Why an address names no register (language texts).
enum : int {
  kNoRuleText = 9870,         // controller, address
  kEmptyText = 9871,
  kBadStationText = 9872,     // address
  kNoStationText = 9873,      // station
  kNoControllerText = 9874,   // station
  kPastInternalText = 9875,   // address, internal registers
};
}  // namespace

// Counts the 16-bit words that count values occupy, at 16 bits or two bytes per word and two words
// per 32-bit or float value; 20 BIT values take 2 words.
int64_t InternalWords(int32_t dataType, int32_t count)
{
  int64_t c = count < 1 ? 1 : count;
  switch (dataType) {
    case 0: return (c - 1) / 16 + 1;
    case 1:
    case 2: return (c + 1) / 2;
    case 5:
    case 6:
    case 7: return 2 * c;
    default: return c;
  }
}

TZmResolved MatchController(TZmController& controller, std::string_view address, int32_t dataType, int32_t count,
                            int32_t acceptedKinds)
{
  TZmResolved r;
  // Rules are tried in list order and the first match wins. Each gets its own copy of count
  // because Match rewrites it, while ProtocolCount receives the caller's value count.
  for (TZmRegRule* rule : controller.RegRules.Items) {
    int32_t n = count;
    if (rule->Match(address, dataType, n, acceptedKinds)) {
      r.Ok = true;
      r.Rule = rule;
      r.Value = rule->Value;
      r.Count = n;
      r.ProtocolAddress = rule->ProtocolAddress(rule->Value);
      r.ProtocolCount = rule->ProtocolCount(dataType, count);
      return r;
    }
  }
  // D100.5: bit 5 of word D100 when no bit rule takes the text whole.
  TZmBitSplit b = SplitBit(address);
  if (b.Ok && b.Bit >= 0 && b.Bit <= 15 && (acceptedKinds & kindBit)) {
    // Bit kinds are dropped, so the retry cannot split off a bit again and the recursion stops at
    // one level.
    int32_t wordKinds = (acceptedKinds & ~kindBit) | kindWord | kindWord2;
    TZmResolved w = MatchController(controller, b.Rest, 4, 1, wordKinds);
    if (w.Ok) {
      w.Bit = b.Bit;
      return w;
    }
  }
  r.Error = SafeFormat(MessageText(kNoRuleText), {controller.Name, std::string(address)});
  return r;
}

TZmResolved ResolveAddress(const TZmDevices& devices, std::string_view address, int32_t dataType, int32_t count,
                           int32_t acceptedKinds, int32_t regCnt)
{
  TZmResolved r;
  TZmStationSplit split = SplitStation(address);
  if (split.Rest.empty()) {
    r.Error = address.empty() ? MessageText(kEmptyText) : SafeFormat(MessageText(kBadStationText), {std::string(address)});
    return r;
  }
  // Without a named station the text is tried on station 0, then on the panel's own 255; a named
  // station is tried alone.
  int32_t tries[2] = {split.Station, -1};
  if (split.Station == 256) {
    tries[0] = 0;
    tries[1] = 255;
  }
  std::string lastError = SafeFormat(MessageText(kNoStationText), {split.Station});
  for (int32_t id : tries) {
    if (id < 0) continue;
    const TZmStation* st = devices.FindStation(id);
    if (!st) continue;
    TZmController* c = st->Controller();
    if (!c) {
      lastError = SafeFormat(MessageText(kNoControllerText), {id});
      continue;
    }
    TZmResolved m = MatchController(*c, split.Rest, dataType, count, acceptedKinds);
    if (!m.Ok) {
      lastError = m.Error;
      continue;
    }
    m.Station = st;
    if (id == 255) {
      m.Internal = true;
      // The code treats a negative Bit as no bit split; a bit address counts one word per value.
      int64_t words = InternalWords(m.Bit >= 0 ? 4 : dataType, count);
      if (int64_t(m.Value) + words > regCnt) {
        m.Ok = false;
        m.Error = SafeFormat(MessageText(kPastInternalText), {std::string(address), regCnt});
        return m;
      }
      // Value*16 places the word at byte offset 2*Value in the bit-in-byte layout, and a bit above
      // 7 carries into the byte: Value 100, bit 9 gives 1609, which is byte 201, bit 1.
      m.Reference = kRegRefClassMemory + static_cast<uint32_t>(m.Value) * 16 + static_cast<uint32_t>(m.Bit >= 0 ? m.Bit : 0);
    }
    return m;
  }
  r.Error = lastError;
  return r;
}
