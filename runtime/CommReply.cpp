// Checking a reply with the protocol's check program and storing its data
// through the request's map. Both read only the bytes that arrived: a
// position or count that points past the reply refuses it.
#include <algorithm>

#include "base/Checksum.h"
#include "runtime/Runtime.h"

namespace {

bool Inside(size_t size, int64_t at, int64_t n) { return at >= 0 && n >= 0 && at <= int64_t(size) && n <= int64_t(size) - at; }

// Operand bytes after a check word: `n` bytes packed into whole words, the
// first byte in the lowest bits. False when the program ends too early.
bool Operands(std::span<const uint32_t> program, size_t& i, uint32_t n, std::span<uint8_t> out)
{
  const size_t words = (size_t(n) + 3) / 4;
  if (words > program.size() - i) return false;
  for (uint32_t k = 0; k < n; ++k) out[k] = static_cast<uint8_t>(program[i + k / 4] >> (8 * (k % 4)));
  i += words;
  return true;
}

bool EqualAt(std::span<const uint8_t> reply, int64_t at, std::span<const uint8_t> bytes)
{
  return Inside(reply.size(), at, int64_t(bytes.size())) &&
         std::equal(bytes.begin(), bytes.end(), reply.begin() + static_cast<ptrdiff_t>(at));
}

uint32_t HexAt(std::span<const uint8_t> s, size_t at, size_t digits)
{
  uint32_t v = 0;
  for (size_t k = 0; k < digits; ++k) v = (v << 4) | HexDigitValue(s[at + k]);
  return v;
}

// The shape of a Modbus reply, binary (RTU) or as hex characters (ASCII):
// a read (functions 1 to 4) carries a byte count that must be the number of
// data bytes that follow it, and a write (5, 6, 15, 16) repeats the address
// and the value or count it was sent. A reply whose CRC is right but whose
// count is wrong would otherwise put bytes of the wrong registers on screen.
RtRefusal ModbusShape(bool hex, std::span<const uint8_t> request, std::span<const uint8_t> reply)
{
  // Binary: station, function, byte count ... CRC (5 bytes around the
  // data). Hex: ":", station, function, byte count ... LRC, CR, LF (11).
  const size_t unit = hex ? 2 : 1, function = hex ? 3 : 1, count = hex ? 5 : 2, overhead = hex ? 11 : 5;
  if (reply.size() < function + unit) return RtRefusal::Length;
  const uint32_t f = hex ? HexAt(reply, function, 2) : reply[function];
  if (f >= 1 && f <= 4) {
    if (reply.size() < overhead || (reply.size() - overhead) % unit) return RtRefusal::Length;
    const uint32_t bytes = hex ? HexAt(reply, count, 2) : reply[count];
    return bytes == (reply.size() - overhead) / unit ? RtRefusal::None : RtRefusal::Length;
  }
  if (f == 5 || f == 6 || f == 15 || f == 16) {
    const size_t n = 4 * unit;  // address and value (or count)
    if (!Inside(request.size(), count, n) || !Inside(reply.size(), count, n)) return RtRefusal::Length;
    return std::equal(request.begin() + count, request.begin() + count + n, reply.begin() + count) ? RtRefusal::None
                                                                                                  : RtRefusal::Echo;
  }
  return RtRefusal::None;
}

}  // namespace

bool CheckReply(std::span<const uint32_t> program, uint8_t ack, uint8_t nak, std::span<const uint8_t> request,
                std::span<const uint8_t> reply)
{
  return ReplyRefusal(program, ack, nak, request, reply) == RtRefusal::None;
}

RtRefusal ReplyRefusal(std::span<const uint32_t> program, uint8_t ack, uint8_t nak, std::span<const uint8_t> request,
                       std::span<const uint8_t> reply)
{
  if (reply.size() == 1) {
    if (ack) return reply[0] == ack ? RtRefusal::None : RtRefusal::Content;
    if (nak) return reply[0] == nak ? RtRefusal::None : RtRefusal::Content;
  }
  const int64_t length = static_cast<int64_t>(reply.size());
  uint32_t sum = 0, alt = 0;
  bool hasAlt = false;
  std::array<uint8_t, kRtCheckWords * 4> bytes{};
  for (size_t i = 0; i < program.size();) {
    const uint32_t word = program[i++];
    const uint32_t top = word >> 24, n = word & 0xFFFFFF;
    switch (top) {
      case 0xFE:
      case 0xFB:
      case 0xFA:
      case 0xFD: {
        if (i >= program.size() || n > bytes.size()) return RtRefusal::Content;
        const int64_t p = program[i++];
        if (!Operands(program, i, n, bytes)) return RtRefusal::Content;
        const std::span<const uint8_t> b(bytes.data(), n);
        if (top == 0xFE && EqualAt(reply, p, b) && length == int64_t(n)) return RtRefusal::None;
        if (top == 0xFA && EqualAt(reply, p, b)) return RtRefusal::None;
        if (top == 0xFB && !EqualAt(reply, length - p, b)) return RtRefusal::Content;
        if (top == 0xFD && !EqualAt(reply, p, b)) return RtRefusal::Content;
        break;
      }
      case 0xFC: {
        if (program.size() - i < 2) return RtRefusal::Content;
        const int64_t p = program[i], q = program[i + 1];
        i += 2;
        if (!Inside(request.size(), p, n)) return RtRefusal::Echo;
        if (!Inside(reply.size(), q, n)) return RtRefusal::Length;
        if (!std::equal(request.begin() + p, request.begin() + p + n, reply.begin() + q)) return RtRefusal::Echo;
        break;
      }
      case 0xF1: {
        if (program.size() - i < 2) return RtRefusal::Content;
        const int64_t s = program[i], e = program[i + 1];
        i += 2;
        const int64_t end = length - e;  // one past the last byte
        if (s < 0 || end < s || end > length) return RtRefusal::Length;
        const int32_t kind = static_cast<int32_t>(word & 0xFF);
        sum = Checksum(kind, reply.subspan(static_cast<size_t>(s), static_cast<size_t>(end - s)));
        // Kinds 1 and 2 also accept a checksum one byte earlier.
        hasAlt = (kind == checkSum8 || kind == checkCrc16) && end - 1 > s;
        if (hasAlt) alt = Checksum(kind, reply.subspan(static_cast<size_t>(s), static_cast<size_t>(end - 1 - s)));
        break;
      }
      case 0x20: {
        const int64_t at = length - n;
        if (!Inside(reply.size(), at, 2)) return RtRefusal::Length;
        const uint32_t v = HexDigitValue(reply[at]) * 16 + HexDigitValue(reply[at + 1]);
        if (v != (sum & 0xFF)) return RtRefusal::Checksum;
        break;
      }
      case 0x21: {
        const int64_t at = length - n;
        const bool first = Inside(reply.size(), at, 1) && reply[at] == (sum & 0xFF);
        const bool second = hasAlt && Inside(reply.size(), at - 1, 1) && reply[at - 1] == (alt & 0xFF);
        if (!first && !second) return Inside(reply.size(), at, 1) ? RtRefusal::Checksum : RtRefusal::Length;
        break;
      }
      case 0x41:
      case 0x42: {
        auto value = [&](int64_t at, uint32_t& v) {
          if (!Inside(reply.size(), at, 2)) return false;
          const uint32_t a = reply[at], b = reply[at + 1];
          v = top == 0x41 ? (a | (b << 8)) : ((a << 8) | b);
          return true;
        };
        uint32_t v = 0;
        const bool first = value(length - n, v) && v == (sum & 0xFFFF);
        const bool second = hasAlt && value(length - n - 1, v) && v == (alt & 0xFFFF);
        if (!first && !second) return Inside(reply.size(), length - n, 2) ? RtRefusal::Checksum : RtRefusal::Length;
        break;
      }
      case 0xF3:
        if (const RtRefusal why = ModbusShape((word & 0xFF) == 1, request, reply); why != RtRefusal::None) return why;
        break;
      default: break;  // other words are not checks
    }
  }
  return RtRefusal::None;
}

int32_t ReplyTrailer(int32_t framing, uint8_t endChar, int32_t suffix, std::span<const uint32_t> program)
{
  int64_t trailer = std::max(suffix, 0) + (framing == rtFrameCharacters && endChar ? 1 : 0);
  for (size_t i = 0; i < program.size();) {
    const uint32_t word = program[i++], top = word >> 24, n = word & 0xFFFFFF;
    switch (top) {
      case 0xFE: case 0xFA: case 0xFD: case 0xFB: {
        if (i >= program.size()) return static_cast<int32_t>(std::min<int64_t>(trailer, kRtReceiveBytes));
        if (top == 0xFB) trailer = std::max<int64_t>(trailer, program[i]);  // fixed bytes counted from the end
        i += 1 + (size_t(n) + 3) / 4;
        break;
      }
      case 0xFC: case 0xF1: i += 2; break;
      case 0x20: case 0x21: case 0x41: case 0x42: trailer = std::max<int64_t>(trailer, n); break;  // a checksum
      default: break;
    }
  }
  return static_cast<int32_t>(std::min<int64_t>(trailer, kRtReceiveBytes));
}

namespace {

// Decimal characters: a leading sign, digits, points skipped; reading
// stops at the first other character. `used` counts what was read.
int64_t Decimal(std::span<const uint8_t> s, size_t at, size_t max, size_t& used)
{
  int64_t v = 0;
  bool negative = false;
  used = 0;
  for (; used < max && at + used < s.size(); ++used) {
    const uint8_t c = s[at + used];
    if (used == 0 && (c == '-' || c == '+')) negative = c == '-';
    else if (c == '.') continue;
    else if (c >= '0' && c <= '9') v = v * 10 + (c - '0');
    else break;
  }
  return negative ? -v : v;
}

uint32_t Hex(std::span<const uint8_t> s, size_t at, size_t digits) { return HexAt(s, at, digits); }

// Unit of a destination tag in bits; 0 for a tag the engine does not know.
uint32_t UnitBits(uint32_t tag)
{
  switch (tag) {
    case 0x10: case 0x14: case 0x16: return 1;
    case 0x20: case 0x22: return 8;
    case 0x40: case 0x41: case 0x42: case 0x43: case 0x44: case 0x46: return 16;
    case 0x80: case 0x81: case 0x82: case 0x86: case 0x87: return 32;
    default: return 0;
  }
}

// Walks the map over the reply; with `memory` empty it only checks that
// every item lies inside the reply and every destination inside the memory
// of `memoryBytes`, otherwise it stores. A refusal is a map's (`why` Map)
// or else the reply's length.
bool Walk(std::span<const uint32_t> map, std::span<const uint8_t> reply, size_t memoryBytes, std::span<uint8_t> memory,
          bool& changed, RtRefusal& why)
{
  why = RtRefusal::Length;
  size_t pos = map[0] & 0xFFFF;
  uint32_t repeat = 1;
  auto put = [&](uint32_t bit, uint32_t value, uint32_t bits) {
    if (memory.empty()) return;
    for (uint32_t k = 0; k < bits; ++k, ++bit) {
      uint8_t& b = memory[bit >> 3];
      const uint8_t mask = static_cast<uint8_t>(1u << (bit & 7));
      const uint8_t now = ((value >> k) & 1) ? static_cast<uint8_t>(b | mask) : static_cast<uint8_t>(b & ~mask);
      changed |= now != b;
      b = now;
    }
  };
  auto need = [&](size_t n) { return Inside(reply.size(), static_cast<int64_t>(pos), static_cast<int64_t>(n)); };
  for (size_t i = 1; i < map.size(); ++i) {
    const uint32_t w = map[i], tag = w >> 24;
    if (tag == 0xF0) {
      repeat = w & 0xFFFFFF;
      continue;
    }
    const uint32_t unit = UnitBits(tag);
    if (!unit) return why = RtRefusal::Map, false;
    // Bit 23 of a register reference marks it read-only; it is not part of the address.
    uint32_t bit = w & 0x7FFFFF;
    if (uint64_t(bit) + uint64_t(repeat) * unit > uint64_t(memoryBytes) * 8) return why = RtRefusal::Map, false;
    if (tag == 0x14 || tag == 0x16) {
      // Bits packed eight to a reply byte (or hex pair), the first in the lowest bit.
      const size_t width = tag == 0x14 ? 1 : 2;
      const size_t bytes = (size_t(repeat) + 7) / 8;
      if (!need(bytes * width)) return false;
      for (uint32_t k = 0; k < repeat; ++k) {
        const size_t at = pos + (k / 8) * width;
        const uint32_t byte = tag == 0x14 ? reply[at] : Hex(reply, at, 2);
        put(bit++, (byte >> (k % 8)) & 1, 1);
      }
      pos += bytes * width;
      repeat = 1;
      continue;
    }
    for (uint32_t k = 0; k < repeat; ++k) {
      uint32_t v = 0;
      switch (tag) {
        case 0x10:
          if (!need(1)) return false;
          v = HexDigitValue(reply[pos]) > 0;
          pos += 1;
          break;
        case 0x20:
          if (!need(2)) return false;
          v = Hex(reply, pos, 2);
          pos += 2;
          break;
        case 0x22:
          if (!need(2)) return false;
          v = reply[pos];
          pos += 2;
          break;
        case 0x40:
          if (!need(4)) return false;
          v = Hex(reply, pos, 4);
          pos += 4;
          break;
        case 0x41:
          if (!need(4)) return false;
          v = Hex(reply, pos, 2) | (Hex(reply, pos + 2, 2) << 8);
          pos += 4;
          break;
        case 0x42:
        case 0x43:
          if (!need(2)) return false;
          v = tag == 0x42 ? (uint32_t(reply[pos]) << 8) | reply[pos + 1] : reply[pos] | (uint32_t(reply[pos + 1]) << 8);
          pos += 2;
          break;
        case 0x44: {
          if (!need(5)) return false;
          size_t used;
          v = static_cast<uint32_t>(Decimal(reply, pos, 5, used));
          pos += 5;
          break;
        }
        case 0x46:
        case 0x86: {
          // A number of up to 16 characters, then one separator.
          if (!need(1)) return false;
          size_t used;
          v = static_cast<uint32_t>(Decimal(reply, pos, 16, used));
          pos += used;
          if (!need(1)) return false;
          pos += 1;
          break;
        }
        case 0x80:
          if (!need(8)) return false;
          v = Hex(reply, pos, 8);
          pos += 8;
          break;
        case 0x81:
          if (!need(8)) return false;
          for (uint32_t b = 0; b < 4; ++b) v |= Hex(reply, pos + 2 * b, 2) << (8 * b);
          pos += 8;
          break;
        case 0x82:
        case 0x87: {
          if (!need(4)) return false;
          const uint8_t* r = reply.data() + pos;
          v = tag == 0x82 ? (uint32_t(r[0]) << 24) | (uint32_t(r[1]) << 16) | (uint32_t(r[2]) << 8) | r[3]
                          : (uint32_t(r[2]) << 24) | (uint32_t(r[3]) << 16) | (uint32_t(r[0]) << 8) | r[1];
          pos += 4;
          break;
        }
        default: return why = RtRefusal::Map, false;
      }
      put(bit, v, unit);
      bit += unit;
    }
    repeat = 1;
  }
  return true;
}

}  // namespace

bool StoreReply(std::span<const uint32_t> map, std::span<const uint8_t> whole, std::span<uint8_t> registers, bool* changed,
                size_t trailer, RtRefusal* why)
{
  if (changed) *changed = false;
  RtRefusal refusal = RtRefusal::Length;
  if (why) *why = RtRefusal::None;
  auto refuse = [&] {
    if (why) *why = refusal;
    return false;
  };
  if (map.size() < 2) return true;  // nothing to store (a write, a preamble)
  const size_t start = map[0] & 0xFFFF, required = map[0] >> 16;
  if (required && whole.size() != required) return refuse();
  // The data never reach into the frame's end: a reply cut short would
  // otherwise have its end and checksum characters decoded as values.
  if (trailer >= whole.size()) return refuse();
  const std::span<const uint8_t> reply = whole.first(whole.size() - trailer);
  if (reply.size() <= start) return refuse();
  // Checked whole before anything is stored, so that a reply refused half
  // way leaves the memory as it was.
  bool any = false;
  if (!Walk(map, reply, registers.size(), {}, any, refusal)) return refuse();
  Walk(map, reply, registers.size(), registers, any, refusal);
  if (changed) *changed = any;
  return true;
}
