/*
 * Backs simulated controllers with a sparse word store and adds parsing helpers, a factory that
 * picks a controller by protocol UID, and a builder of single-register write frames. The bit and
 * byte setters read the 16-bit word that holds them, change it and store it through SetWord.
 */
#include "sim/Responders.h"

#include <string>

#include "devices/RegRule.h"

uint16_t TZmResponder::Word(int space, int64_t address) const
{
  // When Touched is set, every read is logged, including the reads made by SetBit and SetByte.
  if (Touched) Touched->emplace_back(space, address);
  auto it = Words.find({space, address});
  // A stored word wins; otherwise the word reads as 0 when Blank is set, else as Pattern.
  return it != Words.end() ? it->second : Blank ? 0 : Pattern(space, address);
}

void TZmResponder::SetBit(int space, int64_t bit, bool on)
{
  // Bit 35 lies in word 2 under mask 1 << 3.
  uint16_t w = Word(space, bit / 16);
  uint16_t m = static_cast<uint16_t>(1u << (bit % 16));
  SetWord(space, bit / 16, on ? (w | m) : (w & ~m));
}

void TZmResponder::SetByte(int space, int64_t address, uint8_t value)
{
  uint16_t w = Word(space, address / 2);
  // An odd byte address is the high byte of its word, e.g. address 5 is the high byte of word 2.
  w = address % 2 ? static_cast<uint16_t>((w & 0x00FF) | (value << 8)) : static_cast<uint16_t>((w & 0xFF00) | value);
  SetWord(space, address / 2, w);
}

namespace responders {

std::string Str(std::span<const uint8_t> b) { return std::string(b.begin(), b.end()); }
std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

bool Hex(const std::string& s, size_t at, size_t digits, int64_t& v)
{
  // The bounds check avoids computing at + digits, which could overflow.
  if (at > s.size() || digits > s.size() - at) return false;
  v = 0;
  for (size_t k = 0; k < digits; ++k) {
    char c = s[at + k];
    // Only uppercase hex digits are accepted; 'a' fails the parse.
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return false;
    v = v * 16 + d;
  }
  return true;
}

bool Dec(const std::string& s, size_t at, size_t digits, int64_t& v)
{
  if (at > s.size() || digits > s.size() - at) return false;
  v = 0;
  for (size_t k = 0; k < digits; ++k) {
    char c = s[at + k];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  return true;
}

}  // namespace responders

std::unique_ptr<TZmResponder> MakeResponder(uint32_t uid, uint32_t station)
{
  using namespace responders;
  // UIDs are compared as signed 32-bit values, so some cases are written negative; an unknown UID
  // gives null.
  switch (static_cast<int32_t>(uid)) {
    case 1109330756:
    case -1802544905: return MakeModbusAscii(uid, station);
    case 1060208397:
    case -1583889862: return MakeModbusRtu(station);
    case -1425300559: return MakeShortAscii(station);
    case 1549670432: return MakePercent(station);
    case 1299925350: return MakeTextCommand(station);
    case 649066712:
    case -1020238619: return MakeAtSign(uid, station);
    case 1107794329:
    case -2144545500:
    case -746424602:
    case 400014861:
    case -623554634: return MakeStxTable(uid, station);
    case 1134093025: return MakeStxDecimal(station);
    case 1618513948:
    case -1087441211: return MakeStxLetter(station);
    case 1766187480:
    case -416042279:
    case 1189246966:
    case 1088095053: return MakeBinary(uid, station);
    default: return nullptr;
  }
}

bool BuildRuleWrite(uint32_t uid, const TZmStation& station, const TZmRegRule* rule, int32_t number, int32_t dataType,
                    TZmWriteFrame& frame)
{
  TZmWriteTarget t;
  t.Station = &station;
  t.Rule = rule;
  t.RegisterNumber = number;
  t.ProtocolAddress = rule->ProtocolAddress(number);
  t.Count = rule->ProtocolCount(dataType, 1);
  t.DataType = dataType;
  // A build that succeeds but leaves the frame empty still counts as failure.
  return BuildWriteFrame(uid, t, frame) && !frame.Frame.empty();
}
