// The panel-link slave: the command set a PC uses to read and write the
// panel's words and, in link mode, to download an image. A request is
// carried out only when it is exactly as long as its function says, its CRC
// holds and everything it asks for lies where the panel allows it; anything
// else changes nothing. A register request (3, 6, 16) the panel refuses is
// answered with a Modbus exception, so that a PC tool can tell a refusal
// from a broken cable; a damaged frame, or one for another station, gets
// no answer at all.
#include <algorithm>

#include "base/Crc16.h"
#include "base/Stream.h"
#include "runtime/Runtime.h"

namespace {

constexpr uint32_t kBlock = 256;
constexpr uint32_t kWords = 256;         // words reachable over the link
constexpr uint32_t kMaxReadWords = 125;  // the byte count of an answer is one byte
constexpr uint32_t kMaxWriteWords = 123;

uint32_t Be16(std::span<const uint8_t> r, size_t at) { return (uint32_t(r[at]) << 8) | r[at + 1]; }

// Modbus exception codes.
constexpr uint8_t kIllegalAddress = 2, kIllegalValue = 3;

bool RegisterFunction(uint8_t f) { return f == 3 || f == 6 || f == 16; }

// A word written by the PC; the screen shows it with the next paint.
void Store(RtRuntime& rt, uint32_t w, uint16_t value)
{
  if (Word(rt, w) != value) rt.Status |= rtRepaint;
  SetWord(rt, w, value);
}

// Words 240..255 belong to the panel (model, firmware, host marker).
bool Writable(uint32_t first, uint32_t count) { return count >= 1 && first + count <= rtWordModelId; }

// A word written over the link. Above the retained words it acts as any
// register write; the panel settings among the retained words take effect
// at once but are not logged to flash (a PC writing them often would wear it).
void WordWritten(RtRuntime& rt, uint32_t w)
{
  if (w >= kRtRetainedWords) {
    SystemRegisterChanged(rt, w);
    return;
  }
  if (w == rtWordBright) rt.BacklightTarget = std::min<int32_t>(Word(rt, w), 100);
  if (w == rtWordContrast && rt.Platform) rt.Platform->SetContrast(std::min<int32_t>(Word(rt, w), 100));
  if (w == rtWordBackLightTime) {
    rt.SaverCountdown = Word(rt, w);
    SetWord(rt, rtWordSaverLeft, Word(rt, w));
  }
}

// The ROM's image area (as large as the host's ROM, below the flash
// sectors) and the two sectors of the retained-register log.
uint32_t RomBytes(RtRuntime& rt)
{
  const uint32_t bytes = ReadU32(rt, kRtSysRomBytes);
  return bytes == 0xFFFFFFFF ? kRtRomLimit : std::min(bytes, kRtRomLimit);
}

bool FlashRange(RtRuntime& rt, uint32_t address, uint32_t bytes)
{
  const uint64_t end = uint64_t(address) + bytes;
  return end <= RomBytes(rt) || (address >= kRtFlashA && end <= kRtFlashB + kRtSectorSize);
}

}  // namespace

int32_t SlaveRequestLength(std::span<const uint8_t> head)
{
  if (head.size() < 2) return 0;
  switch (head[1]) {
    case 3:
    case 6: return 8;
    case 16: return head.size() >= 7 ? 9 + head[6] : 0;
    case 0x70:
    case 0x73:
    case 0x74:
    case 0x76: return 6;
    case 0x77: return 4 + kBlock + 2;
    case 0x78: return 4;
    default: return 0;
  }
}

int32_t SlaveAnswer(RtRuntime& rt, std::span<const uint8_t> r, std::span<uint8_t> answer)
{
  if (r.size() < 4 || answer.size() < kRtSendBytes || Crc16(r) != 0) return 0;
  const uint16_t station = Word(rt, rtWordSlaveId);
  if (station != 0 && r[0] != 0 && r[0] != station) return 0;
  size_t n = 0;
  auto refuse = [&](uint8_t code) {
    answer[0] = r[0];
    answer[1] = static_cast<uint8_t>(r[1] | 0x80);
    answer[2] = code;
    n = 3;
  };
  if (static_cast<size_t>(SlaveRequestLength(r)) != r.size()) {
    // A whole frame (its CRC holds) of the wrong length for its function.
    if (!RegisterFunction(r[1])) return 0;
    refuse(kIllegalValue);
  }
  auto head = [&](size_t bytes) {
    std::copy_n(r.begin(), bytes, answer.begin());
    n = bytes;
  };
  const uint32_t address = (uint32_t(r[2]) << 16) | (uint32_t(r[3]) << 8);  // HH, LL: 256-byte units
  switch (n ? 0 : r[1]) {
    case 0: break;  // refused above
    case 3: {
      const uint32_t start = Be16(r, 2), count = Be16(r, 4);
      if (count == 0 || count > kMaxReadWords) {
        refuse(kIllegalValue);
        break;
      }
      if (start + count > kWords) {
        refuse(kIllegalAddress);
        break;
      }
      answer[0] = r[0];
      answer[1] = 3;
      answer[2] = static_cast<uint8_t>(2 * count);
      n = 3;
      for (uint32_t w = start; w < start + count; ++w) {
        answer[n++] = static_cast<uint8_t>(Word(rt, w) >> 8);
        answer[n++] = static_cast<uint8_t>(Word(rt, w));
      }
      break;
    }
    case 6: {
      const uint32_t w = Be16(r, 2);
      if (!Writable(w, 1)) {
        refuse(kIllegalAddress);
        break;
      }
      Store(rt, w, static_cast<uint16_t>(Be16(r, 4)));
      WordWritten(rt, w);
      head(6);
      break;
    }
    case 16: {
      const uint32_t start = Be16(r, 2), count = Be16(r, 4);
      if (count == 0 || count > kMaxWriteWords || r[6] != 2 * count) {
        refuse(kIllegalValue);
        break;
      }
      if (!Writable(start, count)) {
        refuse(kIllegalAddress);
        break;
      }
      for (uint32_t i = 0; i < count; ++i) Store(rt, start + i, static_cast<uint16_t>(Be16(r, 7 + 2 * i)));
      for (uint32_t i = 0; i < count; ++i) WordWritten(rt, start + i);
      head(6);
      break;
    }
    case 0x70:
      head(4);
      VirtualRead(rt, kRtSystemArea, answer.subspan(4, kRtSystemAreaBytes));
      n += kRtSystemAreaBytes;
      break;
    case 0x73:
      rt.ModeRequest = Be16(r, 2);
      head(4);
      break;
    case 0x74:
      if (!FlashRange(rt, address & ~(kRtSectorSize - 1), kRtSectorSize) || !rt.Platform ||
          rt.Platform->FlashErase(address) != 1)
        return 0;
      head(4);
      break;
    case 0x76:
      if (!FlashRange(rt, address, kBlock)) return 0;
      head(4);
      VirtualRead(rt, address, answer.subspan(4, kBlock));
      n += kBlock;
      break;
    case 0x77:
      if (!FlashRange(rt, address, kBlock) || !rt.Platform || rt.Platform->FlashWrite(address, r.subspan(4, kBlock)) != kBlock)
        return 0;
      head(4);
      break;
    case 0x78:
      if (!rt.Platform || rt.Platform->Commit() != 1) return 0;
      head(2);
      break;
    default: return 0;
  }
  const uint16_t crc = Crc16(answer.first(n));
  answer[n++] = static_cast<uint8_t>(crc);
  answer[n++] = static_cast<uint8_t>(crc >> 8);
  return static_cast<int32_t>(n);
}
