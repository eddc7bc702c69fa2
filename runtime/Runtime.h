#pragma once
// The panel runtime: the panel's firmware logic as plain functions over one
// state struct per panel, so that several panels can run in one process.
// It reads the compiled image only through the platform's MemoryRead (the
// virtual address space below) and bounds every count it reads there by
// what the image can hold, so a damaged image shows what it can or an error
// screen, and never reads outside a buffer or loops without end.
//
// The host calls RuntimeInit once after loading, then Start(1) (the start
// request), then the periodic calls: Tick1ms every millisecond (PortService
// when it reports events, SystemTick on every tenth call) and, every 10 ms,
// KeyTick and PaintTick.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "runtime/Comm.h"
#include "runtime/Input.h"
#include "runtime/Platform.h"

// ---- The virtual address space.
inline constexpr uint32_t kRtFlashA = 0xF0000;  // two sectors of the retained-register log
inline constexpr uint32_t kRtFlashB = 0xF1000;
inline constexpr uint32_t kRtSectorSize = 0x1000;
inline constexpr uint32_t kRtRomLimit = 0xF0000;        // the image's addresses end below the flash
inline constexpr uint32_t kRtFontAddress = 0xFE000;     // built-in 5 x 8 font, codes 32..127
inline constexpr uint32_t kRtFontBytes = 96 * 5;
inline constexpr uint32_t kRtHeaderBytes = 256;      // the image header; no record lies in it
inline constexpr uint32_t kRtSystemArea = 0xFF000;      // written by the host, 256 bytes
inline constexpr uint32_t kRtSystemAreaBytes = 0x100;
inline constexpr uint32_t kRtSysModelName = 0xFF000;    // model name, up to 32 bytes, NUL-padded
inline constexpr uint32_t kRtSysModelNameBytes = 32;
inline constexpr uint32_t kRtSysMarker = 0xFF050;       // 32-bit host marker
inline constexpr uint32_t kRtSysModelId = 0xFF054;      // 16-bit model ID
// The panel's own display (16-bit width, 16-bit height, bits, format), used
// when the image header cannot be trusted, so that the download picture and
// the error screens still show.
inline constexpr uint32_t kRtSysDisplay = 0xFF058;
// 32-bit size of the ROM the host gave the image (the area a download may
// erase and write).
inline constexpr uint32_t kRtSysRomBytes = 0xFF060;
inline constexpr uint32_t kRtDownloadPicture = 0xFF100;
inline constexpr uint32_t kRtHostMarker = 0x12345678;
inline constexpr uint32_t kRtImageLimit = 0x100000;

// ---- Status flags and mode requests.
enum : uint32_t {
  rtStarting = 0x1,
  rtRunning = 0x2,
  rtSaverActive = 0x4,
  rtShowInfo = 0x10,
  rtShowDownload = 0x20,
  rtShowError = 0x40,
  rtRepaint = 0x80,
  rtOffline = 0x4000,
};
enum : uint32_t {
  rtModeRestart = 0x1,
  rtModeRestartKeys = 0x4,
  rtModeLink = 0x8,
  rtModeErase = 0x10,
};

// ---- Register memory: 16-bit words n = bytes 2n, 2n + 1.
inline constexpr uint32_t kRtRegisterBytes = 1024;
inline constexpr uint32_t kRtRetainedWords = 160;
enum : uint32_t {
  rtWordBright = 128,
  rtWordContrast = 129,
  rtWordBackLightTime = 130,
  rtWordDecimal = 131,
  rtWordSaveBright = 132,
  rtWordSaveScreen = 133,
  rtWordSoundOption = 134,
  rtWordSlaveId = 135,
  rtWordScene = 163,
  rtWordSaverLeft = 165,
  rtWordEntry = 192,       // 192..197: the entry's text, a character a byte
  rtWordEntryCount = 198,  // its length
  rtWordEntryMode = 199,   // its sub-mode
  rtWordModelId = 240,
  rtWordVersion = 241,
  rtWordMarker = 242,
};
inline constexpr uint16_t kRtFirmwareVersion = 0x0123;
inline constexpr uint16_t kRtFirmwareDate = 0x2412;
inline constexpr uint32_t kRtReadOnly = 0x800000;  // register reference: writes ignored
inline constexpr uint32_t kRtBitAddressMask = 0x7FFFFF;

// ---- VerifyImage results.
enum : int32_t {
  rtErrHeader = 1,
  rtErrLength = 2,
  rtErrChecksum = 3,
  rtErrFrameBuffer = 11,
  rtErrRegisters = 14,
};
// A short English reason for an error number (for hosts and logs).
std::string_view VerifyErrorText(int32_t error);

struct RtDisplay {
  int32_t Width = 0, Height = 0, Bits = 0, Format = 0;
  int32_t Stride = 0;
  std::vector<uint8_t> Frame;   // what DisplayFlush shows
  std::vector<uint8_t> Second;  // a second buffer of the same size
  int32_t ClipLeft = 0, ClipTop = 0, ClipRight = -1, ClipBottom = -1;
  int32_t Column = 0, Line = 0;   // console cursor
  int32_t Columns = 0, Lines = 0;  // console size (6 x 8 cells)
};

struct RtHeader {
  int32_t Width = 0, Height = 0, Bits = 0, Format = 0;
  uint32_t ImageLength = 0;  // trusted only once VerifyImage passed its length check
  uint32_t FrameBytes = 0;
  uint32_t RegisterTotal = 0;
  uint32_t Devices = 0, Scenes = 0, Configuration = 0, Alarms = 0;
  bool Valid = false;  // the header's checksum holds
};

struct RtHistoryEntry {
  uint32_t Record = 0;
  int32_t Focus = 0;
  int32_t FocusTimer = 0;
};

struct RtAlarms {
  uint32_t Table = 0;  // address of the first entry slot
  uint32_t Count = 0;
  int32_t StartLeft = 0;   // ms of the start delay still to wait
  int32_t Period = 6000;   // ms between scans
  int32_t PeriodLeft = 0;  // ms to the next scan
  int32_t LampHold = 0;    // ticks the alarm lamp stays on
};

inline constexpr int32_t kRtHistoryDepth = 8;

struct RtRuntime {
  RtPlatform* Platform = nullptr;
  // A host's line monitor (optional); kept across RuntimeInit like the platform.
  RtCommObserver* CommObserver = nullptr;
  uint32_t Status = 0;
  uint32_t ModeRequest = 0;
  int32_t Error = 0;
  RtHeader Header;

  uint32_t SceneRecord = 0;  // image address of the shown scene, 0: none
  int32_t SceneNumber = 0;
  uint32_t SceneOption = 0;
  int32_t FocusIndex = 0;  // into the scene's focus list
  int32_t FocusTimer = 0;  // seconds the focus stays visible
  bool FocusBlink = false;
  int32_t FocusBlinkTicks = 0;
  std::array<RtHistoryEntry, kRtHistoryDepth> History{};
  int32_t HistoryCount = 0;
  int32_t JumpCountdown = 0;  // ticks to the delayed jump, 0: none
  uint32_t JumpTarget = 0;    // scene record, 0: back to the previous scene
  int32_t SaverCountdown = 0;
  bool SaverShowsScene = false;  // the saver put its own scene up; ending it goes back

  std::array<uint8_t, kRtRegisterBytes> Registers{};
  uint32_t RetainedSector = kRtFlashA;
  uint32_t RetainedNext = 0;  // entry index of the next log write

  uint32_t Ticks = 0;  // 31-bit count of 10 ms ticks while running
  int32_t SecondTicks = 0;
  int32_t IndicatorTicks = 0;
  int32_t IndicatorStep = 0;
  int32_t BacklightTarget = 100;
  int32_t BuzzerHold = 0;
  int32_t BlinkCounter = 0;  // flashing texts and animated bitmaps, 0: stopped
  int32_t BlinkTicks = 0;
  uint32_t ScrollTicks = 0;

  RtDisplay Display;
  RtAlarms Alarms;
  RtComm Comm;
  RtInput Input;
};

// ---- Core (Core.cpp).
// Prepares a runtime over an image the host has mapped: opens port 0,
// reads the header and creates the display, sets the firmware words.
void RuntimeInit(RtRuntime& rt, RtPlatform& platform);
// Frees the display; the host stops calling.
void RuntimeStop(RtRuntime& rt);
// Power-up (reason 1) or a restart request (4; 16 erases the retained registers).
void Start(RtRuntime& rt, int32_t reason);
int32_t VerifyImage(RtRuntime& rt, int32_t reason);
// Shows a scene record; 0 goes back to the previous scene.
void ShowScene(RtRuntime& rt, uint32_t record, bool push);
// The record of a scene number, 0 when the image has none.
uint32_t FindScene(RtRuntime& rt, int32_t number);
// Shows a scene by number; with a delay (ticks) the panel returns after it.
void GotoScene(RtRuntime& rt, int32_t number, int32_t delay);
// The shown scene's number (word 163).
int32_t SceneNumber(const RtRuntime& rt);
void SystemTick(RtRuntime& rt);
void SecondTick(RtRuntime& rt);
void AlarmScan(RtRuntime& rt);
// A key went down: the screen saver's countdown restarts and an active
// saver ends. True when the press ended the saver (it does nothing else).
bool ScreenSaverKey(RtRuntime& rt);
// Every sound of the runtime: the buzzer at hz for `ticks` ticks.
void Buzz(RtRuntime& rt, int32_t hz, int32_t ticks);

// ---- Reading the image (Core.cpp).
void VirtualRead(RtRuntime& rt, uint32_t address, std::span<uint8_t> out);
uint32_t ReadU32(RtRuntime& rt, uint32_t address);
uint16_t ReadU16(RtRuntime& rt, uint32_t address);
uint8_t ReadU8(RtRuntime& rt, uint32_t address);
// Bytes of the verified image from `address` to its end; 0 outside it.
uint32_t ImageRoom(const RtRuntime& rt, uint32_t address);
// The count at `address`, bounded by how many elements of `size` bytes the
// image holds after it (and by `limit`).
uint32_t ReadCount(RtRuntime& rt, uint32_t address, uint32_t size, uint32_t limit = 0xFFFFFFFF);

// ---- Registers and the retained log (Registers.cpp).
int32_t RegisterRead(const RtRuntime& rt, uint32_t address);
void RegisterWrite(RtRuntime& rt, int32_t width, uint32_t address, int32_t value);
uint16_t Word(const RtRuntime& rt, uint32_t word);
void SetWord(RtRuntime& rt, uint32_t word, uint16_t value);  // no side effects
void SystemRegisterChanged(RtRuntime& rt, uint32_t word);
void RetainedLoad(RtRuntime& rt, bool erase);
void RetainedStore(RtRuntime& rt, uint32_t word);

// ---- Expressions and bindings (Evaluate.cpp).
// Runs the compiled expression at `address`; false when it is invalid.
bool Evaluate(RtRuntime& rt, uint32_t address, int32_t& value);
// A value binding's value: its read expression, 0 when it has none or it fails.
int32_t BindingValue(RtRuntime& rt, uint32_t binding);

// ---- Numbers (Numbers.cpp).
struct RtNumberFormat {
  int32_t Width = 0;     // digits before the decimal point
  int32_t Decimals = 0;  // digits after it
  uint32_t Flags = 0;    // low byte: 0 decimal, 1 hexadecimal, 2 float; 0x100 zero padding; 0x200 unsigned
};
RtNumberFormat ReadNumberFormat(RtRuntime& rt, uint32_t address);
inline constexpr size_t kRtMaxGlyphs = 64;  // glyphs of one text that are drawn
// The text of a value as glyph codes (at most kRtMaxGlyphs).
std::vector<uint16_t> FormatNumber(int32_t value, const RtNumberFormat& format, uint16_t decimalChar);
// The value of an entry's text for its kind (0 decimal, 1 hexadecimal, 2
// floating point) in units of its last decimal: "12.3" for 2 decimals is
// 1230, "1.234" is 123. False for a text that is not a number or whose
// value 32 bits cannot hold (below -2^31 or above 2^32 - 1).
bool ParseEntry(std::string_view text, uint32_t kind, int32_t decimals, char point, int64_t& value);
// What a numeric entry shows for a register value: (value - offset) / scale,
// rounded for integer formats, as a float for float formats.
int32_t ShownValue(int32_t value, const RtNumberFormat& format, int32_t offset, float scale);
// Where a binding's value lies between its minimum and maximum, 0..0xFFFF.
int32_t ScaleValue(RtRuntime& rt, uint32_t binding);
// The same for a value and limits of a data type (6: unsigned 32-bit).
int32_t ScaleBetween(int32_t value, int32_t min, int32_t max, uint32_t dataType);

// ---- Display (Display.cpp).
// Creates the frame buffers; nothing for sizes the runtime cannot hold.
void DisplayCreate(RtRuntime& rt, int32_t width, int32_t height, int32_t bits, int32_t format);
void DisplayFlush(RtRuntime& rt);
void PutPixel(RtRuntime& rt, int32_t x, int32_t y, uint32_t on);
bool GetPixel(const RtRuntime& rt, int32_t x, int32_t y);
void FillRect(RtRuntime& rt, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t on);
void XorRect(RtRuntime& rt, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void ConsoleClear(RtRuntime& rt);
void ConsoleText(RtRuntime& rt, std::string_view text);
// The built-in 5 x 8 font: five column bytes per code 32..127, bit 0 at the top.
std::span<const uint8_t> BuiltinFont();

// ---- Painting (Paint.cpp, Text.cpp).
void PaintTick(RtRuntime& rt);
void DrawObject(RtRuntime& rt, uint32_t record);
int32_t StateIndex(RtRuntime& rt, uint32_t table, int32_t value);
// One state of a lamp, button or multi-state object in the rectangle: its
// fill, its bitmap, then its text in the rectangle shrunk by `inset`.
void DrawState(RtRuntime& rt, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t table, int32_t index,
               int32_t inset);
// Fills the rectangle with a brush record (nothing for 0).
void FillBrush(RtRuntime& rt, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t brush);
// The 8 x 8 pattern of a brush style (bit 7 of a row is its left pixel);
// unknown styles give the solid one.
std::span<const uint8_t> BrushPattern(int32_t index);
// Draws glyph codes with a multi-text record's font and settings.
void DrawText(RtRuntime& rt, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t multiText,
              std::span<const uint16_t> glyphs, bool multiLine);
// The glyph codes of a multi-text record's own text (at most kRtMaxGlyphs).
std::vector<uint16_t> TextGlyphs(RtRuntime& rt, uint32_t multiText);
// Entry i of a multi-text list, 0 when the list has none.
uint32_t TextListEntry(RtRuntime& rt, uint32_t list, uint32_t i);
// Flags as the objects store them: 1 transparent pixels are skipped, 2 the
// bitmap is stretched over the rectangle, 4 it is tiled.
void DrawRomBitmap(RtRuntime& rt, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t bitmap,
                   uint32_t transparent, int32_t dx, int32_t dy, uint32_t flags = 1);

// A glyph of a font record as the runtime reads it: its width, the font's
// line height and where its bits start (width x height bits, most
// significant bit of each 32-bit word first, rows without padding).
struct RtGlyph {
  int32_t Width = 0;
  int32_t Height = 0;
  uint32_t Bits = 0;  // image address of the first word, 0 when the glyph cannot be read
};
// Glyph `code` of the font at `font`; false when the font has no such glyph.
bool FontGlyph(RtRuntime& rt, uint32_t font, uint32_t code, RtGlyph& glyph);
bool GlyphPixel(RtRuntime& rt, const RtGlyph& glyph, int32_t x, int32_t y);
