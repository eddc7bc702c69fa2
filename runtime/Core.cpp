// The runtime's core: start-up and image verification, scenes and their
// history, the 10 ms system tick with its timers, the screen saver and the
// alarm scan.
#include <algorithm>
#include <cstring>

#include "base/Crc16.h"
#include "base/FrameBuffer.h"
#include "base/Stream.h"
#include "runtime/Runtime.h"

namespace {

// ReadHeader checks the CRC over all 256 header bytes, its stored checksum included: the header
// counts as valid only when the result is 0.
constexpr uint32_t kHeaderBytes = 256;
// ShowScene reads this many bytes of a scene record: number at 0, option at 4, port links at 16,
// jump time at 20, jump target at 24 and focus list at 32. So every record shorter than this is
// skipped.
constexpr uint32_t kSceneRecordBytes = 36;
// An alarm entry holds its type at 0, the binding tested at 4 and a scene number at 8.
constexpr uint32_t kAlarmEntryBytes = 12;
// This caps how many table slots FindScene scans, whatever count the image stores.
constexpr int32_t kMaxSceneTable = 256;  // scene IDs are 1..255
// ShowScene reads at most this many port links from one scene record.
constexpr int32_t kPortLinkLimit = 8;

// The value is clamped to the 0..100 level the platform takes, e.g. 250 gives 100.
int32_t Level(uint32_t v) { return static_cast<int32_t>(std::min<uint32_t>(v, 100)); }

// A number of seconds or ms from the image as a count of 10 ms ticks,
// kept inside an int.
int32_t TicksOf(uint64_t v, uint64_t per) { return static_cast<int32_t>(std::min<uint64_t>(v * per, INT32_MAX)); }

// Every field is filled even when the CRC fails, so callers must test Valid before using any of
// them. ImageLength stays 0, so ImageRoom reports no room anywhere until VerifyImage sets it.
void ReadHeader(RtRuntime& rt)
{
  uint8_t h[kHeaderBytes];
  VirtualRead(rt, 0, h);
  RtHeader& hd = rt.Header;
  hd = RtHeader{};
  hd.Valid = Crc16(h) == 0;
  hd.Width = static_cast<int32_t>(GetU32(h + 0x28));
  hd.Height = static_cast<int32_t>(GetU32(h + 0x2C));
  hd.Bits = static_cast<int32_t>(GetU32(h + 0x30));
  hd.Format = static_cast<int32_t>(GetU32(h + 0x34));
  hd.FrameBytes = GetU32(h + 0x3C);
  hd.RegisterTotal = GetU32(h + 0x50);
  hd.Devices = GetU32(h + 0x54);
  hd.Scenes = GetU32(h + 0x58);
  hd.Configuration = GetU32(h + 0x5C);
  hd.Alarms = GetU32(h + 0x60);
  hd.ImageLength = 0;  // trusted once VerifyImage has checked it
}

// The image length is read straight from offset 0x38 because ReadHeader does not keep it.
uint32_t ImageLengthField(RtRuntime& rt) { return ReadU32(rt, 0x38); }

// CRC-16 of the image in 256-byte pieces, each continuing the last.
uint16_t ImageCrc(RtRuntime& rt, uint32_t length)
{
  uint8_t piece[256];
  uint16_t crc = 0xFFFF;
  // For a length of 600 the pieces are 256, 256 and 88 bytes. A length of 0 skips the loop and
  // returns 0xFFFF, which VerifyImage rejects as a checksum error.
  for (uint32_t at = 0; at < length; at += sizeof piece) {
    uint32_t n = std::min<uint32_t>(sizeof piece, length - at);
    VirtualRead(rt, at, std::span(piece, n));
    crc = Crc16(std::span(piece, n), crc);
  }
  return crc;
}

// The panel settings of the configuration section into words 128..143.
void LoadConfiguration(RtRuntime& rt, uint32_t section)
{
  // The section needs 4 leading bytes plus 32 bytes of settings. The 32 bytes are read as 16 words
  // that fill rtWordBright onward.
  if (ImageRoom(rt, section) < 36) return;
  uint8_t config[32];
  VirtualRead(rt, section + 4, config);
  for (uint32_t i = 0; i < 16; ++i) SetWord(rt, rtWordBright + i, GetU16(config + 2 * i));
}

void LoadAlarms(RtRuntime& rt, uint32_t table)
{
  RtAlarms& a = rt.Alarms;
  a = RtAlarms{};
  if (ImageRoom(rt, table) < 16) return;
  a.Count = ReadCount(rt, table, 4 + kAlarmEntryBytes);
  // The start delay is in ms, because AlarmScan takes 10 from it on each tick. It is clamped so it
  // stays a positive int.
  a.StartLeft = static_cast<int32_t>(std::min<uint32_t>(ReadU32(rt, table + 4), INT32_MAX));
  uint32_t period = ReadU32(rt, table + 8);
  // A period outside 1000..6000 ms falls back to 6000. For example, 500 gives 6000, which is a
  // scan every 600 ticks.
  a.Period = period >= 1000 && period <= 6000 ? static_cast<int32_t>(period) : 6000;
  a.Table = table + 16;
  // The entry slots follow the 16-byte head: bound them by what follows it.
  a.Count = std::min<uint32_t>(a.Count, ImageRoom(rt, a.Table) / (4 + kAlarmEntryBytes));
}

}  // namespace

// Code 0 is success. Any code not listed gets the generic text.
std::string_view VerifyErrorText(int32_t error)
{
  switch (error) {
    case 0: return "the image runs";
    case rtErrHeader: return "the image header's checksum is wrong";
    case rtErrLength: return "the image is too long for the panel";
    case rtErrChecksum: return "the image's checksum is wrong";
    case rtErrFrameBuffer: return "the image's frame buffer size does not fit its display";
    case rtErrRegisters: return "the image needs more register memory than the panel has";
    default: return "unknown error";
  }
}

// ---- Reading the image.

void VirtualRead(RtRuntime& rt, uint32_t address, std::span<uint8_t> out)
{
  // Without a platform every byte reads as 0xFF, so ReadU32 then gives 0xFFFFFFFF.
  if (rt.Platform) rt.Platform->MemoryRead(address, out);
  else std::fill(out.begin(), out.end(), 0xFF);
}

uint32_t ReadU32(RtRuntime& rt, uint32_t address)
{
  uint8_t b[4];
  VirtualRead(rt, address, b);
  return GetU32(b);
}

uint16_t ReadU16(RtRuntime& rt, uint32_t address)
{
  uint8_t b[2];
  VirtualRead(rt, address, b);
  return GetU16(b);
}

uint8_t ReadU8(RtRuntime& rt, uint32_t address)
{
  uint8_t b[1];
  VirtualRead(rt, address, b);
  return b[0];
}

uint32_t ImageRoom(const RtRuntime& rt, uint32_t address)
{
  // No record lies in the header: an address there (0 above all, the
  // compiler's "none") names nothing, so its bytes are never taken for a
  // table, a polling list or a frame.
  if (address < kRtHeaderBytes) return 0;
  // For example, with ImageLength 1000, address 900 has 100 bytes of room and address 1000 or more
  // has none.
  return address < rt.Header.ImageLength ? rt.Header.ImageLength - address : 0;
}

uint32_t ReadCount(RtRuntime& rt, uint32_t address, uint32_t size, uint32_t limit)
{
  uint32_t room = ImageRoom(rt, address);
  if (room < 4) return 0;
  // The divisor is at least 1, so a size of 0 cannot divide by zero. With room 100 and size 16,
  // fit is (100-4)/16 = 6, so a stored count of 10 becomes 6.
  uint32_t fit = (room - 4) / std::max<uint32_t>(size, 1);
  return std::min({ReadU32(rt, address), fit, limit});
}

// ---- Start-up.

void RuntimeInit(RtRuntime& rt, RtPlatform& platform)
{
  // Only the offline flag and the comm observer survive the reset of the whole runtime below.
  const uint32_t offline = rt.Status & rtOffline;
  RtCommObserver* observer = rt.CommObserver;
  rt = RtRuntime{};
  rt.Platform = &platform;
  rt.CommObserver = observer;
  rt.Status = offline;
  // The serial port is opened only when the panel is not marked offline.
  if (!offline) platform.SerialOpen(0, 115200, 3, 0, 0);
  ReadHeader(rt);
  if (rt.Header.Valid) DisplayCreate(rt, rt.Header.Width, rt.Header.Height, rt.Header.Bits, rt.Header.Format);
  if (rt.Display.Frame.empty()) {
    // The panel knows its own display: the download picture and the error
    // screens must show even when the image's header cannot be used.
    DisplayCreate(rt, ReadU16(rt, kRtSysDisplay), ReadU16(rt, kRtSysDisplay + 2), ReadU8(rt, kRtSysDisplay + 4),
                  ReadU8(rt, kRtSysDisplay + 5));
  }
  // The firmware version is set even when no usable image header exists.
  SetWord(rt, rtWordVersion, kRtFirmwareVersion);
  platform.SetContrast(50);
  platform.SetBacklight(100);
  rt.BacklightTarget = 100;
  // The buzzer sounds for 20 ticks, which is 200 ms.
  Buzz(rt, 2000, 20);
}

void RuntimeStop(RtRuntime& rt)
{
  rt.Display = RtDisplay{};
  // Every status bit except the offline flag is cleared. With ImageLength back to 0, ImageRoom
  // then finds nothing.
  rt.Status &= rtOffline;
  rt.Header.ImageLength = 0;
}

void Start(RtRuntime& rt, int32_t reason)
{
  // rtStarting stays set when verification fails, and SystemTick's lamp pattern shows this.
  rt.Status |= rtStarting;
  rt.Status &= ~(rtRunning | rtSaverActive | rtShowInfo | rtShowDownload | rtShowError);
  rt.Error = 0;
  CommReset(rt);
  KeyRestart(rt);
  const uint32_t keys = rt.Platform ? rt.Platform->Keys() : 0;
  // The key bits are tested only on reason 1; the erase and key restarts always verify the image.
  if (reason == 1 && (keys & 0x40)) {
    rt.Status |= rtShowDownload;
    return;
  }
  if (reason == 1 && (keys & 0x2000)) {
    rt.Status |= rtShowInfo;
    return;
  }
  rt.Error = VerifyImage(rt, reason);
  // Error codes 1 to 3 lead to the download screen, and codes 4 and up to the error screen.
  if (rt.Error >= 1 && rt.Error <= 3) rt.Status |= rtShowDownload;
  else if (rt.Error >= 4) rt.Status |= rtShowError;
}

int32_t VerifyImage(RtRuntime& rt, int32_t reason)
{
  const RtDisplay& d = rt.Display;
  ReadHeader(rt);
  const RtHeader& h = rt.Header;
  // The checks run in order from cheapest to the full-image CRC. For example, a RegisterTotal of
  // 1026 gives 513 and is refused.
  if (!h.Valid) return rtErrHeader;
  if (h.RegisterTotal / 2 > 512) return rtErrRegisters;
  // The display must be the one the header describes (not the panel's own
  // one taken when the header's could not be made).
  if (d.Width != h.Width || d.Height != h.Height || d.Bits != h.Bits || d.Format != h.Format ||
      h.FrameBytes != FrameBufferBytes(d.Width, d.Height, d.Bits, d.Format))
    return rtErrFrameBuffer;
  const uint32_t length = ImageLengthField(rt);
  if (length >= kRtImageLimit) return rtErrLength;
  if (ImageCrc(rt, length) != 0) return rtErrChecksum;
  // ImageLength is set only after the CRC passes. Every ImageRoom-guarded read below depends on
  // it, so moving this line later would make every table look empty.
  rt.Header.ImageLength = length;

  rt.SceneRecord = 0;
  rt.SceneNumber = 0;
  rt.HistoryCount = 0;
  const uint32_t scenes = h.Scenes;
  // The first slot of the scene table is the start scene; an empty table shows no scene.
  const uint32_t first = ReadCount(rt, scenes, 4) ? ReadU32(rt, scenes + 4) : 0;
  if (first) ShowScene(rt, first, false);
  rt.HistoryCount = 0;
  CommLoadDevices(rt, h.Devices);
  LoadConfiguration(rt, h.Configuration);
  LoadAlarms(rt, h.Alarms);

  // Reason 16 is the erase restart, which asks RetainedLoad to clear instead of restore.
  RetainedLoad(rt, reason == 16);
  // Erasing the retained registers must not leave the panel settings at 0
  // (a dark screen): they come from the configuration again.
  if (reason == 16) LoadConfiguration(rt, h.Configuration);

  // The saver countdown restarts from the backlight-time word, which may have changed from the
  // configuration or the retained values loaded above.
  rt.SaverCountdown = Word(rt, rtWordBackLightTime);
  SetWord(rt, rtWordSaverLeft, static_cast<uint16_t>(rt.SaverCountdown));
  SetWord(rt, rtWordModelId, ReadU16(rt, kRtSysModelId));
  // The 32-bit marker is split into two words, low half first.
  const uint32_t marker = ReadU32(rt, kRtSysMarker);
  SetWord(rt, rtWordMarker, static_cast<uint16_t>(marker));
  SetWord(rt, rtWordMarker + 1, static_cast<uint16_t>(marker >> 16));
  rt.BacklightTarget = Level(Word(rt, rtWordBright));
  if (rt.Platform) rt.Platform->SetContrast(Level(Word(rt, rtWordContrast)));
  CommPrepare(rt);
  // SystemTick runs scene timers and the alarm scan only while rtRunning is set.
  rt.Status = (rt.Status & ~(rtStarting | rtSaverActive)) | rtRunning;
  return 0;
}

// ---- Scenes.

void ShowScene(RtRuntime& rt, uint32_t record, bool push)
{
  // A question a safe control asked is forgotten with the scene that asked it.
  rt.Input.Confirming = rt.Input.ConfirmScene = 0;
  // Record 0 means going back: the newest history entry is popped and its focus state is restored.
  // With empty history nothing changes.
  if (record == 0) {
    if (rt.HistoryCount == 0) return;
    const RtHistoryEntry e = rt.History[--rt.HistoryCount];
    rt.FocusIndex = e.Focus;
    rt.FocusTimer = e.FocusTimer;
    rt.FocusBlink = true;
    record = e.Record;
  } else {
    // A record the image cannot hold is never shown.
    if (ImageRoom(rt, record) < kSceneRecordBytes) return;
    // Only a shown scene is pushed. A full history drops its oldest entry by shifting everything
    // down one slot.
    if (push && rt.SceneRecord) {
      if (rt.HistoryCount == kRtHistoryDepth) {
        std::move(rt.History.begin() + 1, rt.History.end(), rt.History.begin());
        --rt.HistoryCount;
      }
      rt.History[rt.HistoryCount++] = {rt.SceneRecord, rt.FocusIndex, rt.FocusTimer};
    }
    rt.FocusIndex = 0;
    rt.FocusTimer = 0;
  }
  // This check also covers a record popped from history.
  if (ImageRoom(rt, record) < kSceneRecordBytes) return;
  uint8_t r[kSceneRecordBytes];
  VirtualRead(rt, record, r);
  rt.SceneRecord = record;
  rt.SceneNumber = static_cast<int32_t>(GetU32(r));
  rt.SceneOption = GetU16(r + 4);
  SetWord(rt, rtWordScene, static_cast<uint16_t>(rt.SceneNumber));
  // The jump time is in seconds and is turned into 10 ms ticks, e.g. 5 gives 500. A JumpTarget of
  // 0 makes the jump a return through history.
  rt.JumpCountdown = TicksOf(GetU32(r + 20), 100);
  rt.JumpTarget = GetU32(r + 24);

  // The scene's request frames become the ports' polling lists.
  CommSetPollingList(rt, 0, 0);
  CommSetPollingList(rt, 1, 0);
  const uint32_t links = GetU32(r + 16);
  const uint32_t n = ReadCount(rt, links, 4, kPortLinkLimit);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t link = ReadU32(rt, links + 4 + 4 * i);
    if (ImageRoom(rt, link) < 4) continue;
    const uint32_t port = ReadU32(rt, link);
    // Links naming a port other than 0 or 1 are ignored.
    if (port < 2) CommSetPollingList(rt, static_cast<int32_t>(port), link);
  }

  const uint32_t focus = ReadCount(rt, GetU32(r + 32), 4);
  // A restored or zero focus index past the end of the scene's focus list starts again at 0. With
  // no focus list the index is left alone.
  if (focus && (rt.FocusIndex < 0 || static_cast<uint32_t>(rt.FocusIndex) >= focus)) rt.FocusIndex = 0;
  // The blink and scroll state restarts with each shown scene, and a repaint is requested.
  rt.BlinkCounter = 0;
  rt.BlinkTicks = 0;
  rt.ScrollTicks = 0;
  rt.Status |= rtRepaint;
}

// This is a linear search of the scene table: the first record with the number wins, and 0 means
// none.
uint32_t FindScene(RtRuntime& rt, int32_t number)
{
  const uint32_t table = rt.Header.Scenes;
  const uint32_t n = ReadCount(rt, table, 4, kMaxSceneTable);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t record = ReadU32(rt, table + 4 + 4 * i);
    if (ImageRoom(rt, record) >= kSceneRecordBytes && static_cast<int32_t>(ReadU32(rt, record)) == number) return record;
  }
  return 0;
}

void GotoScene(RtRuntime& rt, int32_t number, int32_t delay)
{
  // Asking for the scene already shown changes nothing, and the delay is not applied either.
  if (number == rt.SceneNumber && rt.SceneRecord) return;
  // A scene the image does not have leaves the panel where it is (showing
  // "no record" would mean going back).
  const uint32_t record = FindScene(rt, number);
  if (!record) return;
  ShowScene(rt, record, true);
  // A nonzero delay replaces the scene's own timer. Its target of 0 makes ShowScene pop history
  // when it expires, e.g. 200 ticks returns after 2 s.
  if (delay != 0) {
    rt.JumpCountdown = delay;
    rt.JumpTarget = 0;
  }
}

int32_t SceneNumber(const RtRuntime& rt) { return rt.SceneNumber; }

// ---- Ticks.

void Buzz(RtRuntime& rt, int32_t hz, int32_t ticks)
{
  if (rt.Platform) rt.Platform->Beep(hz, true);
  // SystemTick counts this down and stops the tone when it reaches 0.
  rt.BuzzerHold = ticks;
}

void SystemTick(RtRuntime& rt)
{
  // SystemTick runs every 10 ms; without a platform nothing advances.
  RtPlatform* p = rt.Platform;
  if (!p) return;
  // The backlight fades toward its target, one step a tick.
  const int32_t level = p->GetBacklight();
  // The backlight moves one level per tick, so going from 0 to 100 takes 100 ticks, which is 1 s.
  if (level < rt.BacklightTarget) p->SetBacklight(level + 1);
  else if (level > rt.BacklightTarget) p->SetBacklight(level - 1);

  // The power lamp blinks a pattern that tells the state.
  if (++rt.IndicatorTicks >= 26) {
    rt.IndicatorTicks = 0;
    uint8_t one = 0xAA, two = 0x55;
    if (rt.Status & rtSaverActive) two = 0xAA;
    else if (rt.Status & rtRunning) two = 0x00;
    else if (rt.Status & rtStarting) one = 0x00, two = 0xAA;
    const int32_t bit = 7 - rt.IndicatorStep;
    p->SetIndicator(1, (one >> bit) & 1);
    p->SetIndicator(2, (two >> bit) & 1);
    rt.IndicatorStep = (rt.IndicatorStep + 1) % 8;
  }
  // The alarm lamp goes out once LampHold, set to 200 by AlarmScan, runs out after 2 s.
  if (rt.Alarms.LampHold > 0 && --rt.Alarms.LampHold == 0) p->SetIndicator(4, false);

  if (uint32_t m = rt.ModeRequest) {
    // The request is cleared before it is acted on. If several bits are set, each runs in turn,
    // and a later Start supersedes an earlier one.
    rt.ModeRequest = 0;
    if (m & rtModeRestart) Start(rt, 1);
    if (m & rtModeRestartKeys) Start(rt, 4);
    if (m & rtModeErase) Start(rt, 16);
    if (m & rtModeLink) {
      rt.Status = (rt.Status & ~(rtRunning | rtSaverActive)) | rtStarting | rtShowDownload;
      CommReset(rt);
      CommLinkMode(rt);
      p->SetContrast(50);
      p->SetBacklight(100);
      rt.BacklightTarget = 100;
    }
  }

  // SecondTick runs once every 100 ticks.
  if (++rt.SecondTicks >= 100) {
    rt.SecondTicks = 0;
    SecondTick(rt);
  }
  // The counter advances every 10 ticks only after it has been started from 0. It wraps from
  // INT32_MAX to 1 so that it never stops by reaching 0.
  if (rt.BlinkCounter != 0 && ++rt.BlinkTicks >= 10) {
    rt.BlinkTicks = 0;
    rt.BlinkCounter = rt.BlinkCounter == INT32_MAX ? 1 : rt.BlinkCounter + 1;
    rt.Status |= rtRepaint;
  }

  if (rt.Status & rtRunning) {
    // The jump timer and the alarm scan run only while an image is running.
    if (rt.JumpCountdown > 0 && --rt.JumpCountdown == 0) ShowScene(rt, rt.JumpTarget, true);
    AlarmScan(rt);
    // Ticks is masked to 31 bits so that it stays non-negative.
    rt.Ticks = (rt.Ticks + 1) & 0x7FFFFFFF;
    ++rt.ScrollTicks;
  }

  // The focus mark toggles every 25 ticks while the focus timer runs.
  if (rt.FocusTimer > 0 && ++rt.FocusBlinkTicks >= 25) {
    rt.FocusBlinkTicks = 0;
    rt.FocusBlink = !rt.FocusBlink;
    rt.Status |= rtRepaint;
  }

  if (rt.BuzzerHold > 0 && --rt.BuzzerHold == 0) p->Beep(1000, false);
}

namespace {

// A countdown of 0 or 0xFFFF turns the screen saver off.
bool SaverDisabled(int32_t countdown) { return countdown == 0 || countdown == 0xFFFF; }

}  // namespace

void SecondTick(RtRuntime& rt)
{
  if (rt.FocusTimer > 0 && --rt.FocusTimer == 0) rt.Status |= rtRepaint;
  // Scenes numbered 224 and up never start the saver, and neither does a saver that is already
  // active or disabled.
  if (rt.SceneNumber >= 224 || (rt.Status & rtSaverActive) || SaverDisabled(rt.SaverCountdown)) return;
  // The countdown stops at 1, and reaching 1 starts the saver. For example, a backlight time of 60
  // starts it after 59 seconds.
  if (rt.SaverCountdown > 1) --rt.SaverCountdown;
  SetWord(rt, rtWordSaverLeft, static_cast<uint16_t>(rt.SaverCountdown));
  if (rt.SaverCountdown != 1) return;
  rt.Status |= rtSaverActive;
  rt.BacklightTarget = Level(Word(rt, rtWordSaveBright));
  const uint32_t before = rt.SceneRecord;
  if (const uint16_t scene = Word(rt, rtWordSaveScreen)) GotoScene(rt, scene, 0);
  // The flag is set only when GotoScene really pushed a new scene, so ScreenSaverKey pops history
  // only in that case.
  rt.SaverShowsScene = rt.SceneRecord != before;
}

bool ScreenSaverKey(RtRuntime& rt)
{
  // Every key restarts the countdown. The function returns true only when the key ended an active
  // saver.
  rt.SaverCountdown = Word(rt, rtWordBackLightTime);
  SetWord(rt, rtWordSaverLeft, static_cast<uint16_t>(rt.SaverCountdown));
  if (!(rt.Status & rtSaverActive)) return false;
  rt.Status &= ~rtSaverActive;
  // Bit 0 of the sound option mutes the wake beep.
  if (!(Word(rt, rtWordSoundOption) & 1)) Buzz(rt, 1000, 10);
  rt.BacklightTarget = Level(Word(rt, rtWordBright));
  if (rt.SaverShowsScene) ShowScene(rt, 0, false);
  rt.SaverShowsScene = false;
  return true;
}

void AlarmScan(RtRuntime& rt)
{
  RtAlarms& a = rt.Alarms;
  // The start delay in ms runs down first. PeriodLeft starts at 0, so the first scan happens on
  // the tick after the delay ends.
  if (a.StartLeft > 0) {
    a.StartLeft -= 10;
    return;
  }
  a.PeriodLeft -= 10;
  if (a.PeriodLeft > 0) return;
  a.PeriodLeft = a.Period;
  int32_t scene = 0;
  // The first entry whose binding is nonzero decides, and the loop stops there. Type 1 switches
  // scenes directly; any other type raises an alarm scene.
  for (uint32_t i = 0; i < a.Count; ++i) {
    const uint32_t entry = ReadU32(rt, a.Table + 4 * i);
    if (ImageRoom(rt, entry) < kAlarmEntryBytes) continue;
    uint8_t e[kAlarmEntryBytes];
    VirtualRead(rt, entry, e);
    if (BindingValue(rt, GetU32(e + 4)) == 0) continue;
    const int32_t number = static_cast<int32_t>(GetU32(e + 8));
    if (GetU32(e) == 1) {
      // A plain scene switch, without history.
      if (number != rt.SceneNumber)
        if (const uint32_t record = FindScene(rt, number)) ShowScene(rt, record, false);
    } else {
      scene = number;
    }
    break;
  }
  // A link error shows scene 245 only when no alarm scene was chosen.
  if (CommTakeLinkError(rt) && !scene) scene = 245;
  if (!scene) return;
  // Bit 1 of the sound option mutes the alarm tone of 100 ticks, which is 1 s.
  if (!(Word(rt, rtWordSoundOption) & 2)) Buzz(rt, 3600, 100);
  if (rt.Platform) rt.Platform->SetIndicator(4, true);
  a.LampHold = 200;
  // With an entry open, the scene does not change. Otherwise the 200-tick delay returns through
  // history after 2 s.
  if (!rt.Input.EditedObject) GotoScene(rt, scene, 200);
}
