// Modbus RTU as the public standard has it: binary frames with the CRC-16,
// coils, discrete inputs, holding and input registers; 32-bit values are
// two registers. Requests it cannot serve get an exception reply.
#include "sim/Responders.h"
#include "base/Crc16.h"

namespace responders {
namespace {

// The numbers of the first four spaces match ModbusAscii's.
enum { kCoils, kInputs, kHolding, kInputRegs };

int U16(std::span<const uint8_t> b, size_t at) { return (b[at] << 8) | b[at + 1]; }

class ModbusRtu : public TZmResponder {
public:
  std::vector<uint8_t> Answer(std::span<const uint8_t> r) override
  {
    // The CRC run over the whole frame, its own two bytes included, must come out 0. Failing
    // frames get silence, not an exception.
    if (r.size() < 4 || Crc16(r) != 0) return ++Rejected, std::vector<uint8_t>{};
    if (r[0] != Station) return {};
    // Requests is counted before validation, so an exception reply adds to both Requests and
    // Rejected.
    ++Requests;
    const uint8_t fn = r[1];
    std::vector<uint8_t> out = {r[0], fn};
    if (fn >= 1 && fn <= 4 && r.size() == 8) {
      const int a = U16(r, 2), n = U16(r, 4);
      // Exception 2 is given for a count of 0, above 2000 bits or 125 registers, or a range past
      // address 65535: start 65530 with count 10 fails.
      if (n < 1 || a + n > 65536 || (fn <= 2 ? n > 2000 : n > 125)) return Exception(fn, 2);
      if (fn <= 2) {
        out.push_back(static_cast<uint8_t>((n + 7) / 8));
        for (int k = 0; k < n; k += 8) {
          uint8_t byte = 0;
          for (int j = 0; j < 8 && k + j < n; ++j) byte |= static_cast<uint8_t>(Bit(fn == 1 ? kCoils : kInputs, a + k + j) << j);
          out.push_back(byte);
        }
      } else {
        out.push_back(static_cast<uint8_t>(2 * n));
        for (int k = 0; k < n; ++k) {
          const uint16_t v = Word(fn == 3 ? kHolding : kInputRegs, a + k);
          out.push_back(static_cast<uint8_t>(v >> 8));
          out.push_back(static_cast<uint8_t>(v));
        }
      }
    } else if (fn == 5 && r.size() == 8) {
      const int v = U16(r, 4);
      // A coil value other than FF00 or 0000 gives exception 3.
      if (v != 0xFF00 && v != 0) return Exception(fn, 3);
      SetBit(kCoils, U16(r, 2), v == 0xFF00);
      out.assign(r.begin(), r.begin() + 6);
    } else if (fn == 6 && r.size() == 8) {
      SetWord(kHolding, U16(r, 2), static_cast<uint16_t>(U16(r, 4)));
      out.assign(r.begin(), r.begin() + 6);
    } else if ((fn == 15 || fn == 16) && r.size() >= 9 && r.size() == 9u + r[6]) {
      const int a = U16(r, 2), n = U16(r, 4);
      // The byte count must fit the packing: 9 coils need 2 bytes, 3 registers need 6.
      if (r[6] != (fn == 15 ? (n + 7) / 8 : 2 * n)) return Exception(fn, 3);
      for (int k = 0; k < n; ++k) {
        if (fn == 15) SetBit(kCoils, a + k, (r[7 + k / 8] >> (k % 8)) & 1);
        else SetWord(kHolding, a + k, static_cast<uint16_t>(U16(r, 7 + 2 * k)));
      }
      out.assign(r.begin(), r.begin() + 6);
    } else {
      // An unknown function, or a known one of the wrong length, gets exception 1.
      return Exception(fn, 1);
    }
    return WithCrc(out);
  }

private:
  std::vector<uint8_t> Exception(uint8_t fn, uint8_t code)
  {
    ++Rejected;
    // The exception carries this responder's Station and the function with its top bit set.
    return WithCrc({static_cast<uint8_t>(Station), static_cast<uint8_t>(fn | 0x80), code});
  }
  static std::vector<uint8_t> WithCrc(std::vector<uint8_t> b)
  {
    const uint16_t crc = Crc16(b);
    // The CRC is appended low byte first.
    b.push_back(static_cast<uint8_t>(crc));
    b.push_back(static_cast<uint8_t>(crc >> 8));
    return b;
  }
};

}  // namespace

std::unique_ptr<TZmResponder> MakeModbusRtu(uint32_t station)
{
  auto r = std::make_unique<ModbusRtu>();
  r->Station = station;
  return r;
}

}  // namespace responders
