// The register memory and the retained-register log.
//
// A register reference carries a bit address of up to 23 bits while the
// memory holds 1024 bytes: a value any of whose bytes lies outside reads 0
// and is not written. Bit 23 marks a read-only register and is never part
// of the address.
#include <algorithm>
#include <array>

#include "base/Stream.h"
#include "runtime/Runtime.h"

namespace {

// Words 240..255 (model ID, firmware version, host marker) are the panel's:
// only bit writes reach them.
constexpr uint32_t kProtectedFirst = 2 * rtWordModelId, kProtectedLast = 2 * 256 - 1;

constexpr uint32_t kEntries = kRtSectorSize / 4;  // log entries per sector
constexpr uint32_t kErased = 0xFFFFFFFF;

int32_t WidthOfType(uint32_t type)
{
  switch (type) {
    case 1: return 1;
    case 2: case 3: return 8;
    case 4: case 5: return 16;
    case 6: case 7: return 32;
    default: return 0;
  }
}

int32_t WidthOfCode(int32_t code)
{
  switch (code) {
    case 0: return 1;
    case 1: case 2: return 8;
    case 3: case 4: return 16;
    case 5: case 6: return 32;
    default: return 0;
  }
}

// The bytes a value of `width` bits at `bit` touches, when all lie inside.
bool Span(uint32_t bit, int32_t width, uint32_t& first, uint32_t& last)
{
  first = bit >> 3;
  last = (bit + static_cast<uint32_t>(width) - 1) >> 3;
  return last < kRtRegisterBytes;
}

uint32_t GetBits(const RtRuntime& rt, uint32_t bit, int32_t width)
{
  if ((bit & 7) == 0 && width % 8 == 0) {
    uint32_t v = 0;
    for (int32_t i = width / 8 - 1; i >= 0; --i) v = (v << 8) | rt.Registers[(bit >> 3) + i];
    return v;
  }
  uint32_t v = 0;
  for (int32_t i = 0; i < width; ++i, ++bit)
    if ((rt.Registers[bit >> 3] >> (bit & 7)) & 1) v |= 1u << i;
  return v;
}

void PutBits(RtRuntime& rt, uint32_t bit, int32_t width, uint32_t v)
{
  if ((bit & 7) == 0 && width % 8 == 0) {
    for (int32_t i = 0; i < width / 8; ++i) rt.Registers[(bit >> 3) + i] = static_cast<uint8_t>(v >> (8 * i));
    return;
  }
  for (int32_t i = 0; i < width; ++i, ++bit) {
    uint8_t& b = rt.Registers[bit >> 3];
    const uint8_t mask = static_cast<uint8_t>(1u << (bit & 7));
    b = ((v >> i) & 1) ? static_cast<uint8_t>(b | mask) : static_cast<uint8_t>(b & ~mask);
  }
}

uint32_t OtherSector(uint32_t sector) { return sector == kRtFlashA ? kRtFlashB : kRtFlashA; }

uint32_t Entry(RtRuntime& rt, uint32_t sector, uint32_t index) { return ReadU32(rt, sector + 4 * index); }

// Replays a sector's entries into the retained words up to the first
// erased one; its index.
uint32_t Replay(RtRuntime& rt, uint32_t sector)
{
  std::array<uint8_t, kRtSectorSize> bytes;
  VirtualRead(rt, sector, bytes);
  uint32_t i = 0;
  for (; i < kEntries; ++i) {
    const uint8_t* e = bytes.data() + 4 * i;
    if (GetU32(e) == kErased) break;
    const uint16_t word = GetU16(e);
    if (word < kRtRetainedWords) SetWord(rt, word, GetU16(e + 2));
  }
  return i;
}

// The log moves to the other sector, which starts with every retained word.
void SwitchSector(RtRuntime& rt)
{
  const uint32_t other = OtherSector(rt.RetainedSector);
  if (rt.Platform) rt.Platform->FlashErase(other);
  std::array<uint8_t, 4 * kRtRetainedWords> entries;
  for (uint32_t w = 0; w < kRtRetainedWords; ++w) {
    PutU16(entries.data() + 4 * w, static_cast<uint16_t>(w));
    PutU16(entries.data() + 4 * w + 2, Word(rt, w));
  }
  if (rt.Platform) rt.Platform->FlashWrite(other, entries);
  rt.RetainedSector = other;
  rt.RetainedNext = kRtRetainedWords;
}

}  // namespace

uint16_t Word(const RtRuntime& rt, uint32_t word)
{
  if (word >= kRtRegisterBytes / 2) return 0;
  return GetU16(rt.Registers.data() + 2 * word);
}

void SetWord(RtRuntime& rt, uint32_t word, uint16_t value)
{
  if (word < kRtRegisterBytes / 2) PutU16(rt.Registers.data() + 2 * word, value);
}

int32_t RegisterRead(const RtRuntime& rt, uint32_t address)
{
  const uint32_t type = (address >> 24) & 0xF;
  const int32_t width = WidthOfType(type);
  uint32_t first, last;
  const uint32_t bit = address & kRtBitAddressMask;
  if (!width || !Span(bit, width, first, last)) return 0;
  const uint32_t v = GetBits(rt, bit, width);
  if (type == 2) return static_cast<int8_t>(v);
  if (type == 4) return static_cast<int16_t>(v);
  return static_cast<int32_t>(v);
}

void RegisterWrite(RtRuntime& rt, int32_t widthCode, uint32_t address, int32_t value)
{
  if (address & kRtReadOnly) return;
  const int32_t width = WidthOfCode(widthCode);
  uint32_t first, last;
  const uint32_t bit = address & kRtBitAddressMask;
  if (!width || !Span(bit, width, first, last)) return;
  if (width > 1 && first <= kProtectedLast && last >= kProtectedFirst) return;
  PutBits(rt, bit, width, static_cast<uint32_t>(value));
  for (uint32_t w = first / 2; w <= last / 2; ++w) SystemRegisterChanged(rt, w);
}

void SystemRegisterChanged(RtRuntime& rt, uint32_t word)
{
  if (word == rtWordBright) rt.BacklightTarget = std::min<int32_t>(Word(rt, word), 100);
  if (word == rtWordContrast && rt.Platform) rt.Platform->SetContrast(std::min<int32_t>(Word(rt, word), 100));
  if (word == rtWordScene) {
    if (!rt.Input.EditedObject) GotoScene(rt, Word(rt, word), 0);
    // The word always tells the scene shown, also after a refused switch.
    SetWord(rt, rtWordScene, static_cast<uint16_t>(rt.SceneNumber));
  }
  if (word < kRtRetainedWords) RetainedStore(rt, word);
}

void RetainedLoad(RtRuntime& rt, bool erase)
{
  if (erase) {
    if (rt.Platform) {
      rt.Platform->FlashErase(kRtFlashA);
      rt.Platform->FlashErase(kRtFlashB);
    }
    for (uint32_t w = 0; w < kRtRetainedWords; ++w) SetWord(rt, w, 0);
  }
  auto active = [&](uint32_t sector) {
    return Entry(rt, sector, 0) != kErased && Entry(rt, sector, kEntries - 1) == kErased;
  };
  rt.RetainedSector = active(kRtFlashB) ? kRtFlashB : kRtFlashA;
  // A full other sector holds what the active one may not yet hold (a
  // switch cut short before all words reached the new sector): it is
  // replayed first, the active sector's entries then win.
  const uint32_t other = OtherSector(rt.RetainedSector);
  if (Entry(rt, other, kEntries - 1) != kErased) Replay(rt, other);
  rt.RetainedNext = Replay(rt, rt.RetainedSector);
  // A full sector would drop every later write: the log moves on now.
  if (rt.RetainedNext >= kEntries) SwitchSector(rt);
}

void RetainedStore(RtRuntime& rt, uint32_t word)
{
  if (word >= kRtRetainedWords || !rt.Platform) return;
  if (rt.RetainedNext >= kEntries) SwitchSector(rt);
  const uint32_t at = rt.RetainedSector + 4 * rt.RetainedNext;
  if (ReadU32(rt, at) != kErased) return;
  uint8_t entry[4];
  PutU16(entry, static_cast<uint16_t>(word));
  PutU16(entry + 2, Word(rt, word));
  rt.Platform->FlashWrite(at, entry);
  if (++rt.RetainedNext == kEntries) SwitchSector(rt);
}
