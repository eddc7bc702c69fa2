#pragma once
// The simulated panel's hardware, shared by every host that runs the
// runtime on the PC (the command line's simulator, the editor's simulation
// window, the tests): the ROM with the image, the flash of the retained
// registers (real memory: programming clears bits, erasing sets a sector
// to 0xFF, so the log survives a restart and can be kept in a file), the
// system area, the download picture, keys, lamps, backlight and the last
// frame shown. Hosts differ only in how they drive the ticks and show
// frames. The panel's serial ports reach whatever line the host attaches
// (a PC port, one end of an in-memory line); without one, or off-line,
// SerialOpen reports 0.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Platform.h"

// A line standing in for one of the panel's serial ports on the PC.
class RtSerialLine {
public:
  virtual ~RtSerialLine() = default;
  // The panel's settings: data bits 5..8, parity 0 none, 1 odd, 2 even,
  // 3 mark, 4 space, stop bits 1 or 2. False when the line cannot be used.
  virtual bool Configure(int32_t baud, int32_t dataBits, int32_t parity, int32_t stopBits) = 0;
  // Non-blocking: what has arrived, at most out.size() bytes.
  virtual size_t Read(std::span<uint8_t> out) = 0;
  virtual void Write(std::span<const uint8_t> bytes) = 0;
};

// The settings the runtime last opened a port with.
struct RtLineSettings {
  int32_t Baud = 0, DataBits = 0, Parity = 0, StopBits = 0;
  uint32_t Opens = 0;  // SerialOpen calls that reached the line
};

struct RtRgb {
  uint8_t R = 0, G = 0, B = 0;
  bool operator==(const RtRgb&) const = default;
};

class RtHost : public RtPlatform {
public:
  RtHost();

  // ---- Set-up, before RuntimeInit.
  // ROM of `bytes` (the model's ROMSize x 1024), all 0xFF.
  void SetRom(uint32_t bytes);
  uint32_t RomCapacity() const { return Capacity; }
  // Copies the image into the ROM when it fits; false (ROM left erased) otherwise.
  bool LoadImage(std::span<const uint8_t> image);
  // The system area: model ID and name, the host marker, the panel's display.
  void SetModel(uint16_t id, std::string_view name, int32_t width, int32_t height, int32_t bits, int32_t format);
  // The model's download picture in the panel's frame-buffer layout.
  void SetDownloadPicture(std::span<const uint8_t> bytes) { Download.assign(bytes.begin(), bytes.end()); }
  // Display colours: Paper for clear pixels; Ink[i] for set pixels under
  // scene colour option i (format 8; other formats use Ink[0]).
  RtRgb Paper{0xFF, 0xFF, 0xFF};
  std::array<RtRgb, 4> Ink{};

  // The line behind panel port 0 or 1 (not owned; none: the port is absent).
  void SetSerialLine(int32_t port, RtSerialLine* line);
  const RtLineSettings& LineSettings(int32_t port) const { return Settings[port & 1]; }

  // ---- The retained-register flash: the two 4096-byte sectors.
  static constexpr size_t kFlashBytes = 0x2000;
  std::span<const uint8_t> Flash() const { return FlashSectors; }
  // False (flash unchanged) unless `bytes` is exactly kFlashBytes long.
  bool SetFlash(std::span<const uint8_t> bytes);
  // Reads the sectors from a file (a missing file leaves them erased) and
  // writes them back atomically.
  bool LoadFlashFile(const std::string& path, std::string& error);
  bool SaveFlashFile(const std::string& path, std::string& error) const;

  // ---- What the runtime did.
  uint32_t KeyMask = 0;  // set by the host's key input
  int32_t Backlight = 100;
  int32_t Contrast = 50;
  int32_t PowerLamp = 0;  // bit 1 indicator 1, bit 0 indicator 2
  bool AlarmLamp = false;
  bool Buzzing = false;
  int32_t BeepHz = 0;   // frequency of the last beep
  uint32_t Beeps = 0;   // beeps started
  // Called (inside the runtime call) for every beep that starts; a window
  // sounds it.
  std::function<void(int32_t hz)> OnBeep;
  uint32_t Flushes = 0;
  // The last frame shown (empty before the first DisplayFlush).
  const std::vector<uint8_t>& FrameBytes() const { return Frame; }
  const RtFrame& FrameInfo() const { return Shown; }
  // The display as the simulation window shows it: width x height RGB
  // triples, row by row; paper where no frame has been shown.
  std::vector<uint8_t> ScreenRgb(int32_t width, int32_t height) const;

  // ---- RtPlatform.
  uint32_t Keys() override { return KeyMask; }
  void Beep(int32_t hz, bool on) override;
  void SetBacklight(int32_t level) override;
  int32_t GetBacklight() override { return Backlight; }
  void SetIndicator(int32_t indicator, bool on) override;
  void SetContrast(int32_t level) override;
  int32_t SerialOpen(int32_t port, int32_t baud, int32_t dataCode, int32_t parity, int32_t stopCode) override;
  void SetLineMode(int32_t, bool) override {}
  size_t SerialRead(int32_t port, std::span<uint8_t> out) override;
  void SerialWrite(int32_t port, std::span<const uint8_t> bytes) override;
  void MemoryRead(uint32_t address, std::span<uint8_t> out) override { Read(address, out); }
  // The virtual address space as the runtime reads it.
  void Read(uint32_t address, std::span<uint8_t> out) const;
  size_t FlashWrite(uint32_t address, std::span<const uint8_t> bytes) override;
  int32_t FlashErase(uint32_t address) override;
  void DisplayFlush(const RtFrame& frame) override;
  int32_t Commit() override { return 1; }

private:
  // The writable memory that holds `address`, with its base; none outside.
  std::span<uint8_t> FlashAt(uint32_t address, uint32_t& base);

  uint32_t Capacity = 0;
  std::array<RtSerialLine*, 2> Lines{};
  std::array<RtLineSettings, 2> Settings{};
  std::vector<uint8_t> Rom;
  std::vector<uint8_t> FlashSectors;
  std::vector<uint8_t> SystemArea;
  std::vector<uint8_t> Download;
  std::vector<uint8_t> Frame;
  RtFrame Shown;
};
