// Writing values: a write record's frame completed with the value and its
// checksums and queued on its port, with the extra frames some protocols
// need around a write; or a plain register write.
#include <algorithm>
#include <cstdio>

#include "base/Checksum.h"
#include "base/Stream.h"
#include "runtime/Runtime.h"

namespace {

constexpr uint32_t kAtSignUnlocked = static_cast<uint32_t>(-1020238619);  // unlock before, lock after
constexpr uint32_t kHeader7533 = 1189246966;                              // 75, 33, 5 before and after
constexpr uint32_t kTextCommand = 1299925350;                             // "CR" before

const char kHexDigits[] = "0123456789ABCDEF";

struct Values {
  uint16_t Words[2];
  uint32_t Word(uint64_t k) const { return k < 2 ? Words[k] : 0; }
  bool Bit(uint64_t k) const { return (Word(k / 16) >> (k % 16)) & 1; }
  uint32_t Byte(uint64_t k) const { return (Word(k / 2) >> (8 * (k % 2))) & 0xFF; }
  uint32_t Long(uint64_t k) const { return k == 0 ? Words[0] | (uint32_t(Words[1]) << 16) : 0; }
};

// Frame positions an item of a placement tag takes, and how many per item
// count (items of 0x14, 0x16 and 0x19 share bytes): the span a placement of
// n items covers, 0 for an unknown tag.
uint64_t Extent(uint32_t tag, uint64_t n)
{
  switch (tag) {
    case 0x10: case 0x12: case 0x13: case 0x15: case 0x1A: case 0x1B: case 0x1C: case 0x1D: case 0x91: case 0x21:
      return n;
    case 0x1E: case 0x20: case 0x42: case 0x43: return 2 * n;
    case 0x17: case 0x92: case 0x40: case 0x41: case 0x45: case 0x82: case 0x87: return 4 * n;
    case 0x18: return n ? n + 4 : 0;  // a clear bit complements the byte four positions on
    case 0x14: return (n + 7) / 8;
    case 0x16: return 2 * ((n + 7) / 8);
    case 0x19: return 4 * ((n + 15) / 16);
    case 0x44: case 0x4C: return 5 * n;
    case 0x80: case 0x81: return 8 * n;
    case 0x85: return 11 * n;
    default: return UINT64_MAX;
  }
}

void HexPairAt(uint8_t* at, uint32_t byte)
{
  at[0] = static_cast<uint8_t>(kHexDigits[(byte >> 4) & 15]);
  at[1] = static_cast<uint8_t>(kHexDigits[byte & 15]);
}

// A number in exactly `width` characters; false when it needs more.
bool Number(uint8_t* at, const char* format, long long value, size_t width)
{
  char text[32];
  const int n = std::snprintf(text, sizeof text, format, value);
  if (n < 0 || static_cast<size_t>(n) != width) return false;
  std::copy_n(text, width, at);
  return true;
}

// Writes `n` items of the value words from position p by the encoding tag.
bool Place(std::span<uint8_t> f, uint32_t tag, uint32_t p, uint32_t n, const Values& v)
{
  const uint64_t extent = Extent(tag, n);
  if (extent == UINT64_MAX || uint64_t(p) + extent > f.size()) return false;
  uint8_t* at = f.data() + p;
  auto chars = [&](const char* set, const char* clear, size_t width) {
    for (uint32_t k = 0; k < n; ++k) std::copy_n(v.Bit(k) ? set : clear, width, at + width * k);
  };
  switch (tag) {
    case 0x10: chars("1", "0", 1); break;
    case 0x12: chars("7", "8", 1); break;
    // The station-number STX family's bit command: "1" sets and "0" clears,
    // as that family's controllers take it (one of the two tables that list
    // the encodings has them the other way round).
    case 0x13: chars("1", "0", 1); break;
    case 0x15: chars("3", "4", 1); break;
    case 0x1B: chars("S", "R", 1); break;
    case 0x1D: chars("D", "E", 1); break;
    case 0x1E: chars("ST", "RS", 2); break;
    case 0x91: chars("o", "n", 1); break;
    case 0x17: chars("FF00", "0000", 4); break;
    case 0x1A:
    case 0x1C:
      for (uint32_t k = 0; k < n; ++k) at[k] = tag == 0x1A ? (v.Bit(k) ? 0xFF : 0x00) : (v.Bit(k) ? 0x10 : 0x0F);
      break;
    case 0x18:
      for (uint32_t k = 0; k < n; ++k) {
        at[k] = v.Bit(k) ? 0 : 1;
        if (!v.Bit(k)) at[k + 4] = static_cast<uint8_t>(~at[k + 4]);
      }
      break;
    case 0x14:
    case 0x16:
      for (uint32_t b = 0; b < (n + 7) / 8; ++b) {
        uint32_t byte = 0;
        for (uint32_t k = 8 * b; k < n && k < 8 * b + 8; ++k) byte |= uint32_t(v.Bit(k)) << (k % 8);
        if (tag == 0x14) at[b] = static_cast<uint8_t>(byte);
        else HexPairAt(at + 2 * b, byte);
      }
      break;
    case 0x19:
      for (uint32_t w = 0; w < (n + 15) / 16; ++w) {
        HexPairAt(at + 4 * w, v.Word(w));
        HexPairAt(at + 4 * w + 2, v.Word(w) >> 8);
      }
      break;
    case 0x92:
      for (uint32_t k = 0; k < n; ++k) {
        uint8_t* c = at + 4 * k;
        const uint32_t l = HexDigitValue(c[0]) * 16 + HexDigitValue(c[1]);
        const uint32_t h = HexDigitValue(c[2]) * 16 + HexDigitValue(c[3]);
        const bool full = (l | h) == 0xFF;
        if (full == v.Bit(k)) {
          const uint32_t x = ~(h * 256 + l) & 0xFFFF;
          HexPairAt(c, x);
          HexPairAt(c + 2, x >> 8);
        }
      }
      break;
    case 0x20: for (uint32_t k = 0; k < n; ++k) HexPairAt(at + 2 * k, v.Byte(k)); break;
    case 0x21: for (uint32_t k = 0; k < n; ++k) at[k] = static_cast<uint8_t>(v.Byte(k)); break;
    case 0x40:
      for (uint32_t k = 0; k < n; ++k) {
        HexPairAt(at + 4 * k, v.Word(k) >> 8);
        HexPairAt(at + 4 * k + 2, v.Word(k));
      }
      break;
    case 0x41:
      for (uint32_t k = 0; k < n; ++k) {
        HexPairAt(at + 4 * k, v.Word(k));
        HexPairAt(at + 4 * k + 2, v.Word(k) >> 8);
      }
      break;
    case 0x42:
    case 0x43:
      for (uint32_t k = 0; k < n; ++k) {
        const uint32_t w = v.Word(k);
        at[2 * k] = static_cast<uint8_t>(tag == 0x42 ? w >> 8 : w);
        at[2 * k + 1] = static_cast<uint8_t>(tag == 0x42 ? w : w >> 8);
      }
      break;
    case 0x45:
      for (uint32_t k = 0; k < n; ++k) {
        const uint32_t w = v.Word(k);
        at[4 * k] = static_cast<uint8_t>(w), at[4 * k + 1] = 0;
        at[4 * k + 2] = static_cast<uint8_t>(w >> 8), at[4 * k + 3] = 0;
      }
      break;
    case 0x44:
    case 0x4C:
      // A value that needs more characters than its field would shift the
      // rest of the frame: the write is abandoned instead.
      for (uint32_t k = 0; k < n; ++k) {
        const long long value = tag == 0x44 ? static_cast<int16_t>(v.Word(k)) : static_cast<long long>(v.Word(k));
        if (!Number(at + 5 * k, "%05lld", value, 5)) return false;
      }
      break;
    case 0x80:
    case 0x81:
      for (uint32_t k = 0; k < n; ++k) {
        const uint32_t x = v.Long(k);
        for (uint32_t b = 0; b < 4; ++b) HexPairAt(at + 8 * k + 2 * b, tag == 0x80 ? x >> (24 - 8 * b) : x >> (8 * b));
      }
      break;
    case 0x82:
    case 0x87:
      for (uint32_t k = 0; k < n; ++k) {
        const uint32_t x = v.Long(k);
        uint8_t* c = at + 4 * k;
        if (tag == 0x82) c[0] = uint8_t(x >> 24), c[1] = uint8_t(x >> 16), c[2] = uint8_t(x >> 8), c[3] = uint8_t(x);
        else c[0] = uint8_t(x >> 8), c[1] = uint8_t(x), c[2] = uint8_t(x >> 24), c[3] = uint8_t(x >> 16);
      }
      break;
    case 0x85:
      for (uint32_t k = 0; k < n; ++k)
        if (!Number(at + 11 * k, "%011lld", static_cast<int32_t>(v.Long(k)), 11)) return false;
      break;
    default: return false;
  }
  return true;
}

RtPort* MasterPort(RtRuntime& rt, int32_t port)
{
  if (port < 0 || port >= rt.Comm.PortCount) return nullptr;
  RtPort& p = rt.Comm.Ports[static_cast<size_t>(port)];
  return p.Active && !p.Slave ? &p : nullptr;
}

void Push(RtPort& p, std::span<const uint8_t> frame)
{
  auto push = [&](uint8_t b) {
    p.Queue[(p.QueueHead + p.QueueUsed) % kRtQueueBytes] = b;
    ++p.QueueUsed;
  };
  push(static_cast<uint8_t>(frame.size()));
  for (uint8_t b : frame) push(b);
}

// "@", the station's two characters, the command, the XOR of it all as a
// hex pair, "*" CR.
size_t AtSignFrame(uint8_t* out, uint8_t s1, uint8_t s2, const char* command)
{
  size_t n = 0;
  out[n++] = '@';
  out[n++] = s1;
  out[n++] = s2;
  for (const char* c = command; *c; ++c) out[n++] = static_cast<uint8_t>(*c);
  HexPairAt(out + n, Checksum(checkXor, std::span<const uint8_t>(out, n)));
  n += 2;
  out[n++] = '*';
  out[n++] = '\r';
  return n;
}

}  // namespace

bool CompleteWriteFrame(std::span<uint8_t> frame, std::span<const uint32_t> map, uint32_t value)
{
  const Values v{{static_cast<uint16_t>(value), static_cast<uint16_t>(value >> 16)}};
  uint32_t repeat = 1;
  for (size_t i = 0; i < map.size(); ++i) {
    const uint32_t w = map[i], tag = w >> 24, operand = w & 0xFFFFFF;
    if (tag == 0xF0) {
      repeat = operand;
    } else if (tag == 0xF1) {
      if (map.size() - i < 4) return false;
      const uint32_t first = map[i + 1], end = map[i + 2], place = map[i + 3];
      i += 3;
      if (first > end || end > frame.size()) return false;
      const uint32_t sum = Checksum(static_cast<int32_t>(operand & 0xFF), frame.subspan(first, end - first));
      const Values s{{static_cast<uint16_t>(sum), static_cast<uint16_t>(sum >> 16)}};
      if (!Place(frame, place >> 24, place & 0xFFFFFF, 1, s)) return false;
    } else if (tag == 0xF2) {
      if (map.size() - i < 2 || operand >= frame.size()) return false;
      frame[operand] = static_cast<uint8_t>(map[++i]);
    } else if (!Place(frame, tag, operand, repeat, v)) {
      return false;
    }
  }
  return true;
}

bool QueueWrite(RtRuntime& rt, int32_t port, std::span<const uint8_t> frame)
{
  RtPort* p = MasterPort(rt, port);
  if (!p || frame.empty() || frame.size() > kRtMaxWriteFrame) return false;
  // The protocol's frames around the write; the group is queued whole, so
  // that a controller is never left unlocked or in its write mode.
  uint8_t before[16], after[16];
  size_t nb = 0, na = 0;
  if (p->Protocol == kAtSignUnlocked && frame.size() >= 3) {
    nb = AtSignFrame(before, frame[1], frame[2], "SC02");
    na = AtSignFrame(after, frame[1], frame[2], "KC");
  } else if (p->Protocol == kHeader7533) {
    before[0] = after[0] = 75, before[1] = after[1] = 33, before[2] = after[2] = 5;
    nb = na = 3;
  } else if (p->Protocol == kTextCommand) {
    const char cr[] = "CR\r\n";
    std::copy_n(cr, 4, before);
    nb = 4;
  }
  const size_t need = (nb ? nb + 1 : 0) + frame.size() + 1 + (na ? na + 1 : 0);
  if (need > kRtQueueBytes - p->QueueUsed) {
    ++p->Count.Dropped;
    return false;
  }
  if (nb) Push(*p, std::span<const uint8_t>(before, nb));
  Push(*p, frame);
  if (na) Push(*p, std::span<const uint8_t>(after, na));
  ++p->Count.Writes;
  // A master with nothing to do starts at once.
  if (PortIdle(*p)) PortKick(rt, *p);
  return true;
}

void WriteBinding(RtRuntime& rt, int32_t dataType, uint32_t writeRecord, int32_t value)
{
  if (ImageRoom(rt, writeRecord) < 16) return;
  uint8_t r[16];
  VirtualRead(rt, writeRecord, r);
  const int32_t port = static_cast<int32_t>(GetU32(r));
  const uint32_t frame = GetU32(r + 4), map = GetU32(r + 8), reference = GetU32(r + 12);
  if (frame == 0 || map == 0 || (rt.Status & rtOffline)) {
    // No controller frame (the panel's own registers, a bit write), or a
    // simulation without communication: the value stays in the panel.
    RegisterWrite(rt, dataType, reference, value);
    return;
  }
  const uint32_t length = ImageRoom(rt, frame) >= 4 ? ReadU32(rt, frame) : 0;
  if (length < 1 || length > kRtMaxWriteFrame || ImageRoom(rt, frame) - 4 < length) return;
  if (port < 0 || port >= rt.Comm.PortCount) return;
  std::array<uint8_t, kRtMaxWriteFrame> work;
  VirtualRead(rt, frame + 4, std::span(work.data(), length));
  // A map longer than the engine holds, or cut off by the image's end, is malformed.
  if (ImageRoom(rt, map) < 4) return;
  const uint32_t count = ReadU32(rt, map);
  if (count > kRtMapWords || (ImageRoom(rt, map) - 4) / 4 < count) return;
  std::array<uint32_t, kRtMapWords> words;
  std::array<uint8_t, 4 * kRtMapWords> bytes;
  VirtualRead(rt, map + 4, std::span(bytes.data(), 4 * count));
  for (uint32_t i = 0; i < count; ++i) words[i] = GetU32(bytes.data() + 4 * i);
  const std::span<uint8_t> f(work.data(), length);
  if (!CompleteWriteFrame(f, std::span(words.data(), count), static_cast<uint32_t>(value))) return;
  QueueWrite(rt, port, f);
}
