#pragma once
// Reads image bytes through a small window, so that walking a glyph, a
// bitmap or an expression costs one platform call per 256 bytes instead of
// one per word. Valid for one drawing or evaluation: the image may change
// between calls (a download writes it through the flash).
#include <array>
#include <cstdint>

#include "base/Stream.h"
#include "runtime/Runtime.h"

class RtReader {
public:
  explicit RtReader(RtRuntime& rt) : Rt(rt) {}
  uint32_t U32(uint32_t address)
  {
    const uint8_t* p = At(address, 4);
    return GetU32(p);
  }
  uint8_t U8(uint32_t address) { return *At(address, 1); }

private:
  const uint8_t* At(uint32_t address, uint32_t n)
  {
    if (!Loaded || address < Base || uint64_t(address) + n > uint64_t(Base) + Window.size()) {
      Base = address;
      Loaded = true;
      VirtualRead(Rt, address, Window);
    }
    return Window.data() + (address - Base);
  }

  RtRuntime& Rt;
  uint32_t Base = 0;
  bool Loaded = false;
  std::array<uint8_t, 64> Window{};
};
