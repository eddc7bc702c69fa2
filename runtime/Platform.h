#pragma once
// What the panel runtime needs from the world around it. A panel's firmware
// would implement these over its hardware; the simulator (runtime/Host.h),
// the tests and the editor's simulation window implement them on the PC.
#include <cstddef>
#include <cstdint>
#include <span>

// A frame handed to DisplayFlush: the runtime's frame buffer with its
// geometry. Format 8 stores rows of whole bytes, least significant bit
// first; any other format pages of eight rows, one byte per column, bit 0
// at the top. SceneOption is the shown scene's colour option, which picks
// the ink colour on models with scene colours.
struct RtFrame {
  std::span<const uint8_t> Bytes;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Bits = 0;
  int32_t Format = 0;
  int32_t Stride = 0;  // bytes per row (format 8) or per page (other formats)
  uint32_t SceneOption = 0;
};

class RtPlatform {
public:
  virtual ~RtPlatform() = default;
  // Bit i set while key i of the model is held.
  virtual uint32_t Keys() = 0;
  // With on, the buzzer sounds at `hz` for 100 ms.
  virtual void Beep(int32_t hz, bool on) = 0;
  virtual void SetBacklight(int32_t level) = 0;  // 0..100, clamped
  virtual int32_t GetBacklight() = 0;
  // Indicators 1 and 2 are the two bits of the power lamp, 4 the alarm lamp.
  virtual void SetIndicator(int32_t indicator, bool on) = 0;
  virtual void SetContrast(int32_t level) = 0;
  // Data bits = dataCode + 5; stopCode 0 one, 1 two. 1 when the port is
  // open, 0 when the panel runs without communication.
  virtual int32_t SerialOpen(int32_t port, int32_t baud, int32_t dataCode, int32_t parity, int32_t stopCode) = 0;
  virtual void SetLineMode(int32_t port, bool flag) = 0;
  // Non-blocking: what has arrived, at most out.size() bytes.
  virtual size_t SerialRead(int32_t port, std::span<uint8_t> out) = 0;
  virtual void SerialWrite(int32_t port, std::span<const uint8_t> bytes) = 0;
  // The virtual address space: image, retained-register flash, built-in
  // font, system area, download picture; 0xFF wherever nothing is mapped.
  virtual void MemoryRead(uint32_t address, std::span<uint8_t> out) = 0;
  // Programs flash; the count of bytes programmed.
  virtual size_t FlashWrite(uint32_t address, std::span<const uint8_t> bytes) = 0;
  // Erases the 4096-byte sector that holds `address` to 0xFF; 1 on success.
  virtual int32_t FlashErase(uint32_t address) = 0;
  virtual void DisplayFlush(const RtFrame& frame) = 0;
  // Last step of a download over the panel link; 1 on success.
  virtual int32_t Commit() = 0;
};
