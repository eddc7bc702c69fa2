/*
 * Simulates the panel's memory and peripherals. Reads see one address space: ROM first, then
 * flash, font, system area and download picture laid over 0xFF filler. Writes reach only the flash
 * sectors and the ROM, and they only clear bits until an erase. SetRom fixes Capacity, which
 * LoadImage checks. SetModel clears the whole system area but writes the ROM size again, so it can
 * follow SetRom. Serial calls go to the lines attached for ports 0 and 1. Beeps, lamps, backlight
 * and contrast are only recorded in public fields. DisplayFlush keeps its own copy of the last
 * frame, which ScreenRgb renders.
 */
#include "runtime/Host.h"

#include <algorithm>

#include "base/File.h"
#include "base/Stream.h"
#include "runtime/Runtime.h"

namespace {

// Copies the part of a mapped range [base, base + bytes.size()) that the
// read [address, address + out.size()) overlaps.
void Overlay(uint32_t address, std::span<uint8_t> out, uint32_t base, std::span<const uint8_t> bytes)
{
  // Computes the overlap in 64 bits, so address plus size cannot wrap. For example, a 4-byte read
  // at 0x0FFE over 16 bytes mapped at 0x1000 copies bytes[0..2) into out[2..4).
  const uint64_t from = std::max<uint64_t>(address, base);
  const uint64_t to = std::min<uint64_t>(uint64_t(address) + out.size(), uint64_t(base) + bytes.size());
  if (from >= to) return;
  std::copy(bytes.begin() + static_cast<ptrdiff_t>(from - base), bytes.begin() + static_cast<ptrdiff_t>(to - base),
            out.begin() + static_cast<ptrdiff_t>(from - address));
}

}  // namespace

RtHost::RtHost() : FlashSectors(kFlashBytes, 0xFF), SystemArea(kRtSystemAreaBytes, 0) {}

void RtHost::SetRom(uint32_t bytes)
{
  Capacity = bytes;
  PutU32(SystemArea.data() + (kRtSysRomBytes - kRtSystemArea), bytes);
  // Addresses from the flash sectors up belong to the fixed areas.
  Rom.assign(std::min(bytes, kRtRomLimit), 0xFF);
}

bool RtHost::LoadImage(std::span<const uint8_t> image)
{
  // Erasing first means a rejected image leaves the ROM all 0xFF, and a short image leaves the
  // rest of it erased.
  std::fill(Rom.begin(), Rom.end(), 0xFF);
  if (image.size() > Capacity) return false;
  std::copy_n(image.begin(), std::min(image.size(), Rom.size()), Rom.begin());
  return true;
}

void RtHost::SetModel(uint16_t id, std::string_view name, int32_t width, int32_t height, int32_t bits, int32_t format)
{
  std::fill(SystemArea.begin(), SystemArea.end(), 0);
  // The name is cut to one byte less than its field. The area was just zeroed, so a zero byte
  // always follows it.
  std::copy_n(name.begin(), std::min<size_t>(name.size(), kRtSysModelNameBytes - 1), SystemArea.begin());
  uint8_t* s = SystemArea.data();
  PutU32(s + (kRtSysMarker - kRtSystemArea), kRtHostMarker);
  PutU16(s + (kRtSysModelId - kRtSystemArea), id);
  const uint32_t display = kRtSysDisplay - kRtSystemArea;
  // Each value is clamped into its field. For example, a width of 70000 stores 0xFFFF, and -5
  // stores 0.
  PutU16(s + display, static_cast<uint16_t>(std::clamp(width, 0, 0xFFFF)));
  PutU16(s + display + 2, static_cast<uint16_t>(std::clamp(height, 0, 0xFFFF)));
  s[display + 4] = static_cast<uint8_t>(std::clamp(bits, 0, 0xFF));
  s[display + 5] = static_cast<uint8_t>(std::clamp(format, 0, 0xFF));
  PutU32(s + (kRtSysRomBytes - kRtSystemArea), Capacity);
}

void RtHost::SetSerialLine(int32_t port, RtSerialLine* line)
{
  if (port == 0 || port == 1) Lines[static_cast<size_t>(port)] = line;
}

int32_t RtHost::SerialOpen(int32_t port, int32_t baud, int32_t dataCode, int32_t parity, int32_t stopCode)
{
  if (port != 0 && port != 1) return 0;
  RtSerialLine* line = Lines[static_cast<size_t>(port)];
  if (!line) return 0;
  RtLineSettings& s = Settings[static_cast<size_t>(port)];
  s.Baud = baud;
  // Codes 0..3 become 5..8 data bits, and out-of-range codes clamp, so 7 gives 8. Any nonzero
  // stopCode gives 2 stop bits.
  s.DataBits = std::clamp(dataCode, 0, 3) + 5;
  s.Parity = std::clamp(parity, 0, 4);
  s.StopBits = stopCode ? 2 : 1;
  // Counted before Configure, so an open that the line refuses still counts.
  ++s.Opens;
  return line->Configure(s.Baud, s.DataBits, s.Parity, s.StopBits) ? 1 : 0;
}

size_t RtHost::SerialRead(int32_t port, std::span<uint8_t> out)
{
  RtSerialLine* line = port == 0 || port == 1 ? Lines[static_cast<size_t>(port)] : nullptr;
  // Clamped in case a line reports more bytes than out holds.
  return line ? std::min(line->Read(out), out.size()) : 0;
}

void RtHost::SerialWrite(int32_t port, std::span<const uint8_t> bytes)
{
  if (RtSerialLine* line = port == 0 || port == 1 ? Lines[static_cast<size_t>(port)] : nullptr) line->Write(bytes);
}

bool RtHost::SetFlash(std::span<const uint8_t> bytes)
{
  if (bytes.size() != kFlashBytes) return false;
  FlashSectors.assign(bytes.begin(), bytes.end());
  return true;
}

bool RtHost::LoadFlashFile(const std::string& path, std::string& error)
{
  // A missing file is not an error, and the flash keeps its current contents.
  if (!FileExists(path)) return true;
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes, error, kFlashBytes + 1)) return false;
  if (!SetFlash(bytes)) {
    error = path + ": not a panel flash file (it must hold exactly " + std::to_string(kFlashBytes) + " bytes)";
    return false;
  }
  return true;
}

bool RtHost::SaveFlashFile(const std::string& path, std::string& error) const
{
  return WriteFileAtomic(path, FlashSectors, error);
}

void RtHost::Beep(int32_t hz, bool on)
{
  // Buzzing follows every call. Stopping leaves BeepHz at the last started frequency.
  Buzzing = on;
  if (!on) return;
  BeepHz = hz;
  ++Beeps;
  if (OnBeep) OnBeep(hz);
}

void RtHost::SetBacklight(int32_t level) { Backlight = std::clamp(level, 0, 100); }

void RtHost::SetIndicator(int32_t indicator, bool on)
{
  auto set = [&](int32_t bit) { PowerLamp = on ? (PowerLamp | bit) : (PowerLamp & ~bit); };
  // Indicator 1 drives bit value 2 and indicator 2 drives bit value 1. Indicators other than 1, 2
  // and 4 are ignored.
  if (indicator == 1) set(2);
  else if (indicator == 2) set(1);
  else if (indicator == 4) AlarmLamp = on;
}

void RtHost::SetContrast(int32_t level) { Contrast = std::clamp(level, 0, 100); }

void RtHost::Read(uint32_t address, std::span<uint8_t> out) const
{
  // Most reads lie inside the image.
  if (uint64_t(address) + out.size() <= Rom.size()) {
    std::copy_n(Rom.begin() + address, out.size(), out.begin());
    return;
  }
  // Unmapped gaps read as 0xFF. Where regions overlap, later overlays win.
  std::fill(out.begin(), out.end(), 0xFF);
  Overlay(address, out, 0, Rom);
  Overlay(address, out, kRtFlashA, FlashSectors);
  Overlay(address, out, kRtFontAddress, BuiltinFont());
  Overlay(address, out, kRtSystemArea, SystemArea);
  Overlay(address, out, kRtDownloadPicture, Download);
}

std::span<uint8_t> RtHost::FlashAt(uint32_t address, uint32_t& base)
{
  // The flash sectors are tested before the ROM. The subtraction follows the >= test, so it cannot
  // wrap.
  if (address >= kRtFlashA && address - kRtFlashA < FlashSectors.size()) {
    base = kRtFlashA;
    return FlashSectors;
  }
  if (address < Rom.size()) {
    base = 0;
    return Rom;
  }
  return {};
}

size_t RtHost::FlashWrite(uint32_t address, std::span<const uint8_t> bytes)
{
  uint32_t base = 0;
  std::span<uint8_t> memory = FlashAt(address, base);
  const size_t at = address - base;
  // A write past the region's end is cut off, and the return value counts only the bytes written.
  const size_t n = memory.empty() ? 0 : std::min(bytes.size(), memory.size() - at);
  // Programming a NOR flash only clears bits; erasing sets them again.
  for (size_t i = 0; i < n; ++i) memory[at + i] &= bytes[i];
  return n;
}

int32_t RtHost::FlashErase(uint32_t address)
{
  // Rounds down to the sector start, which assumes a power-of-two sector size. With 0x1000,
  // address 0x1234 erases from 0x1000. The fill is clipped at the region's end.
  const uint32_t sector = address & ~(kRtSectorSize - 1);
  uint32_t base = 0;
  std::span<uint8_t> memory = FlashAt(sector, base);
  if (memory.empty()) return 0;
  const size_t at = sector - base;
  std::fill_n(memory.begin() + static_cast<ptrdiff_t>(at), std::min<size_t>(kRtSectorSize, memory.size() - at), 0xFF);
  return 1;
}

void RtHost::DisplayFlush(const RtFrame& frame)
{
  Frame.assign(frame.Bytes.begin(), frame.Bytes.end());
  Shown = frame;
  // Shown.Bytes is set from the host's copy, so the stored frame does not depend on the caller's
  // buffer.
  Shown.Bytes = Frame;
  ++Flushes;
}

std::vector<uint8_t> RtHost::ScreenRgb(int32_t width, int32_t height) const
{
  width = std::max(width, 0);
  height = std::max(height, 0);
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  // Format 8 selects ink by the low two bits of SceneOption. Other formats use Ink[0].
  const RtRgb ink = Ink[Shown.Format == 8 ? Shown.SceneOption & 3 : 0];
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      bool on = false;
      // Only 1-bit frames draw ink. Other depths, and pixels outside the frame, show paper.
      if (Shown.Bits == 1 && x < Shown.Width && y < Shown.Height) {
        size_t at;
        uint32_t bit;
        if (Shown.Format == 8) {
          // For example, pixel x 10, y 3 is byte 3 * Stride + 1, bit 2 in format 8, and byte 10,
          // bit 3 otherwise.
          at = static_cast<size_t>(y) * static_cast<size_t>(Shown.Stride) + static_cast<size_t>(x >> 3);
          bit = static_cast<uint32_t>(x & 7);
        } else {
          at = static_cast<size_t>(y >> 3) * static_cast<size_t>(Shown.Stride) + static_cast<size_t>(x);
          bit = static_cast<uint32_t>(y & 7);
        }
        // A frame shorter than its geometry reads as paper beyond its end.
        on = at < Frame.size() && ((Frame[at] >> bit) & 1);
      }
      const RtRgb c = on ? ink : Paper;
      uint8_t* p = rgb.data() + 3 * (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x));
      p[0] = c.R;
      p[1] = c.G;
      p[2] = c.B;
    }
  return rgb;
}
