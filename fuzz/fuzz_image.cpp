// Runs arbitrary bytes as a panel image: verification, a simulated second
// of ticks with every scene of the scene table shown and painted in turn,
// and keys pressed as the header's noise bytes say (focus, touches of
// whatever records the scenes point at, entries).
// Whatever the bytes, the runtime must stay inside its buffers and finish.
//
// Most changed bytes would only fail the checksums; so when bit 0 of the
// first byte (header noise the panel ignores) is set, the image's length
// and both checksums are made to fit, and the records behind them are read.
#include <cstdint>
#include <vector>

#include "base/Crc16.h"
#include "base/Stream.h"
#include "runtime/Host.h"
#include "runtime/Runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::vector<uint8_t> image(data, data + size);
  if (size >= 258 && size < kRtImageLimit && (image[0] & 1)) {
    PutU32(&image[0x38], static_cast<uint32_t>(size));
    PutU16(&image[254], Crc16(std::span(image.data(), 254)));
    PutU16(&image[size - 2], Crc16(std::span(image.data(), size - 2)));
  }
  RtHost host;
  host.SetRom(512 * 1024);
  host.LoadImage(image);
  host.SetModel(1002, "FUZZ", 240, 128, 1, 8);
  RtRuntime rt;
  rt.Status = rtOffline;
  RuntimeInit(rt, host);
  KeyReset(rt);
  Start(rt, 1);
  const uint32_t scenes = ReadCount(rt, rt.Header.Scenes, 4, 256);
  for (uint32_t ms = 1; ms <= 1000; ++ms) {
    if (Tick1ms(rt) > 0) PortService(rt);
    // A new key, or none, every 100 ms.
    if (ms % 100 == 0 && size > 32) {
      const uint8_t k = data[1 + (ms / 100) % 31];
      host.KeyMask = (k & 0x10) ? 0 : 1u << (k & 15);
    }
    if (ms % 10 != 0) continue;
    SystemTick(rt);
    KeyTick(rt);
    // Every 50 ms the next scene of the table, whatever its record holds.
    if (ms % 50 == 0 && scenes) ShowScene(rt, ReadU32(rt, rt.Header.Scenes + 4 + 4 * ((ms / 50) % scenes)), true);
    rt.Status |= rtRepaint;
    PaintTick(rt);
  }
  return 0;
}
