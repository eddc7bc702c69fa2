#pragma once
// Simulated controllers: each answers the requests of one protocol family
// as the family's controllers do, from a memory of its own. They know the
// frames from the protocols' descriptions, not from the frame builders, so
// a builder and its controller agreeing means both read them the same way.
// Answer is bytes in, bytes out: an empty answer is silence. The simulator
// puts one behind every station of a panel port (sim/SimControllers.h);
// the tests talk to the very same ones.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "devices/FrameBuilders.h"

class TZmResponder {
public:
  virtual ~TZmResponder() = default;
  virtual std::vector<uint8_t> Answer(std::span<const uint8_t> request) = 0;
  std::function<std::vector<uint8_t>(std::span<const uint8_t>)> AsFunction()
  {
    return [this](std::span<const uint8_t> r) { return Answer(r); };
  }

  // The controller's memory: 16-bit words by space and word address. A
  // word never written holds Pattern(space, address), so every area reads
  // distinct values from the start; with Blank it holds 0, as a controller
  // fresh from its maker does.
  uint16_t Word(int space, int64_t address) const;
  void SetWord(int space, int64_t address, uint16_t value) { Words[{space, address}] = value; }
  // Bits numbered within a space, sixteen to a word, lowest first.
  bool Bit(int space, int64_t bit) const { return (Word(space, bit / 16) >> (bit % 16)) & 1; }
  void SetBit(int space, int64_t bit, bool on);
  // Bytes of a byte-addressed space, two to a word, low byte first.
  uint8_t Byte(int space, int64_t address) const { return static_cast<uint8_t>(Word(space, address / 2) >> (8 * (address % 2))); }
  void SetByte(int space, int64_t address, uint8_t value);
  static uint16_t Pattern(int space, int64_t address)
  {
    uint64_t x = static_cast<uint64_t>(address) * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(space) * 0xC2B2AE3D27D4EB4Full;
    x ^= x >> 29;
    x *= 0xBF58476D1CE4E5B9ull;
    return static_cast<uint16_t>(x >> 40);
  }

  uint32_t Station = 1;
  int Requests = 0;  // requests answered
  int Rejected = 0;  // requests refused (bad check, unknown command)
  int Commands = 0;  // commands without a value carried out
  bool Blank = false;
  // While set, every word the controller reads is noted here: the
  // simulator learns where a register lives by watching it being read.
  std::vector<std::pair<int, int64_t>>* Touched = nullptr;

private:
  std::map<std::pair<int, int64_t>, uint16_t> Words;
};

// The protocol UIDs of every family a responder is made for.
inline constexpr int64_t kFamilies[] = {1060208397, 1109330756, -1802544905, 1549670432, 1299925350,
                                        1107794329, -2144545500, -746424602, 400014861,  -623554634,
                                        1134093025, -1425300559, 649066712,  -1020238619, 1618513948,
                                        -1087441211, 1766187480, -416042279, 1189246966,  1088095053};

// The responder of a protocol family by protocol UID; none for an unknown UID.
std::unique_ptr<TZmResponder> MakeResponder(uint32_t protocolUID, uint32_t station);

// The write frame of register `number` of a station's rule, as the compiler
// asks the family's builder for it; false when the family makes none.
bool BuildRuleWrite(uint32_t protocolUID, const TZmStation& station, const TZmRegRule* rule, int32_t number,
                    int32_t dataType, TZmWriteFrame& frame);

// Helpers shared by the responders.
namespace responders {
std::string Str(std::span<const uint8_t> b);
std::vector<uint8_t> Bytes(const std::string& s);
bool Hex(const std::string& s, size_t at, size_t digits, int64_t& v);
bool Dec(const std::string& s, size_t at, size_t digits, int64_t& v);
std::unique_ptr<TZmResponder> MakeModbusAscii(uint32_t uid, uint32_t station);
std::unique_ptr<TZmResponder> MakeModbusRtu(uint32_t station);
std::unique_ptr<TZmResponder> MakeShortAscii(uint32_t station);
std::unique_ptr<TZmResponder> MakePercent(uint32_t station);
std::unique_ptr<TZmResponder> MakeTextCommand(uint32_t station);
std::unique_ptr<TZmResponder> MakeAtSign(uint32_t uid, uint32_t station);
std::unique_ptr<TZmResponder> MakeStxTable(uint32_t uid, uint32_t station);
std::unique_ptr<TZmResponder> MakeStxDecimal(uint32_t station);
std::unique_ptr<TZmResponder> MakeStxLetter(uint32_t station);
std::unique_ptr<TZmResponder> MakeBinary(uint32_t uid, uint32_t station);
}  // namespace responders
