// The panel's keys: sampling and debounce, the focus keys, the scene's
// system-key bindings, long presses, and what touching an object does.
#include <algorithm>
#include <bit>

#include "runtime/Runtime.h"

namespace {

constexpr uint32_t kObjectHead = 28;
constexpr uint32_t kStateBytes = 40;
constexpr uint32_t kSystemKey = 0x20005;
constexpr int32_t kSampleCalls = 5;  // the keys are sampled every 50 ms

bool KeyClicks(const RtRuntime& rt) { return !(Word(rt, rtWordSoundOption) & 1); }

bool SystemScene(int32_t number) { return number >= rtSceneSetup && number <= rtSceneSystemLast; }

uint32_t FocusCount(RtRuntime& rt)
{
  return rt.SceneRecord ? ReadCount(rt, ReadU32(rt, rt.SceneRecord + 32), 4) : 0;
}

// A record's 32-bit field, 0 when the image does not hold it.
uint32_t Field(RtRuntime& rt, uint32_t record, uint32_t offset)
{
  return ImageRoom(rt, record) >= offset + 4 ? ReadU32(rt, record + offset) : 0;
}

void ShowFocus(RtRuntime& rt)
{
  rt.FocusTimer = kRtFocusSeconds;
  rt.FocusBlink = true;
  rt.FocusBlinkTicks = 0;
  rt.Status |= rtRepaint;
}

void HideFocus(RtRuntime& rt)
{
  if (rt.FocusTimer > 0) rt.Status |= rtRepaint;
  rt.FocusTimer = 0;
}

// A register reference's value read with a binding's data type (0..7, the
// type codes of the register references).
int32_t ReadAs(RtRuntime& rt, uint32_t dataType, uint32_t reference)
{
  static const uint32_t kTypeCodes[8] = {1, 2, 3, 4, 5, 6, 7, 11};
  const uint32_t code = dataType < 8 ? kTypeCodes[dataType] : 0;
  return RegisterRead(rt, (reference & 0x00FFFFFF) | (code << 24));
}

// The register a write-value record writes, read back; 0 when it has none.
int32_t TargetValue(RtRuntime& rt, uint32_t binding)
{
  const uint32_t record = Field(rt, binding, 16);
  if (!record || ImageRoom(rt, record) < 16) return 0;
  return ReadAs(rt, Field(rt, binding, 0), ReadU32(rt, record + 12));
}

// A value limit of a binding (+8 maximum, +12 minimum), when it has one.
bool Limit(RtRuntime& rt, uint32_t binding, uint32_t offset, int64_t& limit)
{
  const uint32_t expression = Field(rt, binding, offset);
  int32_t v;
  if (!expression || !Evaluate(rt, expression, v)) return false;
  // Unsigned 32-bit registers compare unsigned.
  limit = Field(rt, binding, 0) == 6 ? int64_t(static_cast<uint32_t>(v)) : int64_t(v);
  return true;
}

// A step button: the register's value plus the step, kept inside the
// binding's limits.
void AddStep(RtRuntime& rt, uint32_t binding)
{
  int64_t v = int64_t(TargetValue(rt, binding)) + BindingValue(rt, binding);
  int64_t limit;
  if (Limit(rt, binding, 8, limit)) v = std::min(v, limit);
  if (Limit(rt, binding, 12, limit)) v = std::max(v, limit);
  WriteThrough(rt, binding, static_cast<int32_t>(static_cast<uint32_t>(v)));
}

// A multi-state object writes the value of the state after the one shown.
void NextState(RtRuntime& rt, uint32_t binding, uint32_t table)
{
  const uint32_t n = ReadCount(rt, table, 4 + kStateBytes);
  if (n == 0) return;
  const int32_t shown = StateIndex(rt, table, BindingValue(rt, binding));
  const uint32_t next = shown < 0 ? 0 : (static_cast<uint32_t>(shown) + 1) % n;
  const uint32_t state = ReadU32(rt, table + 4 + 4 * next);
  if (ImageRoom(rt, state) < kStateBytes) return;
  WriteThrough(rt, binding, BindingValue(rt, ReadU32(rt, state + 36)));
}

void PanelFunction(RtRuntime& rt, uint32_t function)
{
  switch (function) {
    case 1: ShowScene(rt, 0, false); break;
    case 2: {
      const uint32_t first = ReadCount(rt, rt.Header.Scenes, 4) ? ReadU32(rt, rt.Header.Scenes + 4) : 0;
      if (first && first != rt.SceneRecord) ShowScene(rt, first, true);
      break;
    }
    case 3:
      // Dark as the screen saver makes it: the next key press lights it again.
      rt.Status |= rtSaverActive;
      rt.SaverShowsScene = false;
      rt.BacklightTarget = 0;
      break;
    case 4: Buzz(rt, 2000, 50); break;
    default: break;
  }
}

bool Repeats(RtRuntime& rt, uint32_t record)
{
  const uint32_t type = Field(rt, record, 0), sub = Field(rt, record, 4);
  return (type == 0x20000 && sub == 2) || (type == kSystemKey && sub == 7);
}

}  // namespace

// A key bound on the shown scene goes down: its binding acts by its Type.
void SystemKeyPress(RtRuntime& rt, uint32_t record)
{
  RtInput& in = rt.Input;
  const uint32_t type = Field(rt, record, 4);
  switch (type) {
    case 1: case 2: case 3: case 4:
      BitAction(rt, type - 1, Field(rt, record, 44), true);
      if (type == 4) in.HeldBinding = record;
      break;
    case 5: case 6: case 7: case 13: TouchObject(rt, record); break;
    case 8: case 12:
      if (const uint32_t target = Field(rt, record, 44)) ShowScene(rt, target, type == 8);
      in.Mode |= rtKeyWaitRelease;
      break;
    case 10:
      if (in.EditedObject) EntryKey(rt, static_cast<uint16_t>(Field(rt, record, 44)));
      break;
    case 11:
      WriteThrough(rt, Field(rt, record, 44), BindingValue(rt, Field(rt, record, 44)));
      in.HeldBinding = record;
      break;
    default: break;  // 9: panel functions act through buttons only
  }
}

namespace {

void SystemKeyRelease(RtRuntime& rt, uint32_t record)
{
  const uint32_t type = Field(rt, record, 4);
  if (type == 4) BitAction(rt, 3, Field(rt, record, 44), false);
  else if (type == 11) WriteThrough(rt, Field(rt, record, 48), BindingValue(rt, Field(rt, record, 48)));
}

void NormalPress(RtRuntime& rt, int32_t key)
{
  if (ConfirmKey(rt, key)) return;
  const uint32_t n = FocusCount(rt);
  const bool visible = n && rt.FocusTimer > 0;
  switch (key) {
    case kRtKeyPrevious:
    case kRtKeyNext:
      if (!n) break;
      if (visible) {
        const int64_t step = key == kRtKeyNext ? 1 : -1;
        const int64_t at = std::clamp<int64_t>(rt.FocusIndex, 0, n - 1);
        rt.FocusIndex = static_cast<int32_t>((at + step + n) % n);
      }
      ShowFocus(rt);
      break;
    case kRtKeyBack:
      if (visible) HideFocus(rt);
      else if (!SystemScene(rt.SceneNumber)) ShowScene(rt, 0, false);
      break;
    case kRtKeyEnter:
      if (visible) {
        ShowFocus(rt);
        if (const uint32_t object = FocusedRecord(rt)) Operate(rt, object, false);
      } else if (n) {
        ShowFocus(rt);
      }
      break;
    default:
      // Hidden first: the binding may go back to a scene whose focus returns.
      HideFocus(rt);
      if (const uint32_t record = SystemKeyRecord(rt, key)) Operate(rt, record, true);
      break;
  }
}

void EntryPress(RtRuntime& rt, int32_t key)
{
  RtInput& in = rt.Input;
  // A key on a message scene over the keypad takes the panel back to it.
  if (rt.SceneRecord != in.Entry.Keypad && rt.SceneNumber >= rtSceneAccepted && rt.SceneNumber <= rtSceneCommError &&
      rt.HistoryCount > 0) {
    ShowScene(rt, 0, false);
    in.Mode |= rtKeyWaitRelease;
    return;
  }
  if (const uint16_t c = EntryCharOfKey(rt, key)) EntryKey(rt, c);
}

void Press(RtRuntime& rt, int32_t key)
{
  RtInput& in = rt.Input;
  in.Hold = 0;
  // A press that ends the screen saver does nothing else.
  if (ScreenSaverKey(rt)) {
    in.Mode |= rtKeyWaitRelease;
    return;
  }
  in.Key = key;
  if (!(rt.Status & rtRunning)) return;
  if (KeyClicks(rt)) Buzz(rt, 1000, 10);
  if (in.Mode & rtKeyEntry) EntryPress(rt, key);
  else NormalPress(rt, key);
}

void Hold(RtRuntime& rt)
{
  RtInput& in = rt.Input;
  if (in.Hold < INT32_MAX) ++in.Hold;
  if (in.Mode & rtKeyWaitRelease) return;
  if (rt.Status & rtRunning) {
    if (in.Mode & rtKeyEntry) return;
    OperateHeld(rt, in.Hold);
    if (in.Key == kRtKeyBack && in.Hold == kRtLongPressTicks) {
      if (KeyClicks(rt)) Buzz(rt, 1200, 50);
      const uint32_t setup = SystemScene(rt.SceneNumber) ? 0 : FindScene(rt, rtSceneSetup);
      if (setup) ShowScene(rt, setup, true);
      else rt.ModeRequest |= rtModeLink;  // prepares the panel for a download
      in.Mode |= rtKeyWaitRelease;
    } else if (in.Key == kRtKeyEnter && in.PressedObject && in.Hold >= kRtRepeatDelayTicks &&
               (in.Hold - kRtRepeatDelayTicks) % kRtRepeatTicks == 0 && Repeats(rt, in.PressedObject)) {
      // Each repeat acts anew: only while the object's condition holds.
      if (!SafeConditionHolds(rt, in.PressedObject)) {
        RefuseBeep(rt);
        in.Mode |= rtKeyWaitRelease;
        return;
      }
      if (KeyClicks(rt)) Buzz(rt, 1400, 10);
      TouchObject(rt, in.PressedObject);
    }
  } else if ((rt.Status & rtStarting) && in.Key == kRtKeyEnter && in.Hold == kRtLongPressTicks) {
    if (KeyClicks(rt)) Buzz(rt, 1200, 50);
    rt.ModeRequest |= rtModeRestartKeys;
    in.Mode |= rtKeyWaitRelease;
  }
}

void Release(RtRuntime& rt)
{
  RtInput& in = rt.Input;
  in.Guarded = 0;  // let go before its press time: nothing happens
  if (const uint32_t record = in.HeldBinding) {
    in.HeldBinding = 0;
    SystemKeyRelease(rt, record);
  }
  if (in.Key == kRtKeyEnter && in.PressedObject) {
    const uint32_t object = in.PressedObject;
    in.PressedObject = 0;
    rt.Status |= rtRepaint;
    ReleaseObject(rt, object);
  }
  in.Key = -1;
}

}  // namespace

void KeyReset(RtRuntime& rt) { rt.Input = RtInput{}; }

void KeyRestart(RtRuntime& rt)
{
  RtInput& in = rt.Input;
  in.Entry = RtEntry{};
  in.EditedObject = in.PressedObject = in.HeldBinding = 0;
  in.Guarded = in.Confirming = in.ConfirmScene = 0;
  in.Key = -1;
  in.Mode = in.StableKeys ? rtKeyWaitRelease : rtKeyNormal;
  for (uint32_t w = rtWordEntry; w <= rtWordEntryMode; ++w) SetWord(rt, w, 0);
}

void KeyTick(RtRuntime& rt)
{
  RtInput& in = rt.Input;
  if (++in.SampleCalls >= kSampleCalls) {
    in.SampleCalls = 0;
    const uint32_t keys = rt.Platform ? rt.Platform->Keys() : 0;
    // Taken when two samples 50 ms apart agree.
    if (keys == in.Sample) in.StableKeys = keys;
    in.Sample = keys;
  }
  const uint32_t keys = in.StableKeys;
  if ((keys != 0) != in.KeyHeld) {
    in.KeyHeld = keys != 0;
    if (rt.FocusTimer > 0) rt.Status |= rtRepaint;
  }
  if (in.Key >= 0) {
    if (keys & (1u << in.Key)) {
      Hold(rt);
      return;
    }
    Release(rt);
    // Keys still down after the one that acted wait for their release.
    if (keys) in.Mode |= rtKeyWaitRelease;
    return;
  }
  if (!keys) {
    in.Mode &= ~rtKeyWaitRelease;
    return;
  }
  if (in.Mode & rtKeyWaitRelease) return;
  Press(rt, std::countr_zero(keys));
}

uint32_t FocusedRecord(RtRuntime& rt)
{
  if (!rt.SceneRecord) return 0;
  const uint32_t list = ReadU32(rt, rt.SceneRecord + 32);
  if (rt.FocusIndex < 0 || static_cast<uint32_t>(rt.FocusIndex) >= ReadCount(rt, list, 4)) return 0;
  const uint32_t index = ReadU32(rt, list + 4 + 4 * static_cast<uint32_t>(rt.FocusIndex));
  const uint32_t group = ReadU32(rt, rt.SceneRecord + 8);
  if (index >= ReadCount(rt, group, 4 + kObjectHead)) return 0;
  const uint32_t record = ReadU32(rt, group + 4 + 4 * index);
  return ImageRoom(rt, record) >= kObjectHead ? record : 0;
}

uint32_t SystemKeyRecord(RtRuntime& rt, int32_t key)
{
  if (!rt.SceneRecord) return 0;
  const uint32_t group = ReadU32(rt, rt.SceneRecord + 12);
  const uint32_t n = ReadCount(rt, group, 4 + kObjectHead);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t record = ReadU32(rt, group + 4 + 4 * i);
    if (ImageRoom(rt, record) < 44) continue;
    if (ReadU32(rt, record) == kSystemKey && ReadU32(rt, record + 28) == static_cast<uint32_t>(key)) return record;
  }
  return 0;
}

void TouchObject(RtRuntime& rt, uint32_t record)
{
  const uint32_t room = ImageRoom(rt, record);
  if (room < kObjectHead) return;
  const uint32_t type = ReadU32(rt, record), sub = ReadU32(rt, record + 4);
  auto field = [&](uint32_t offset) { return Field(rt, record, offset); };
  switch (type) {
    case 0x30000:
      if (room >= 52 && sub <= 3) BitAction(rt, sub, field(48), true);
      break;
    case 0x20000:
    case kSystemKey: {
      // A set-value button, or a system key acting as one (binding at +44).
      const uint32_t at = type == kSystemKey ? 44 : 48;
      const uint32_t kind = type == kSystemKey ? sub - 5 : sub;
      if (type == kSystemKey && sub == 13) OpenEntry(rt, record);
      else if (room < at + 8 || kind > 2) break;
      else if (kind == 0) OpenEntry(rt, record);
      else if (kind == 1) WriteThrough(rt, field(at), BindingValue(rt, field(at)));
      else AddStep(rt, field(at));
      break;
    }
    case 0x20001:
      if (const uint32_t target = field(48)) ShowScene(rt, target, true);
      break;
    case 0x20002: PanelFunction(rt, sub); break;
    case 0x20003:
      if (room >= 64 && rt.Input.EditedObject) EntryKey(rt, static_cast<uint16_t>(field(48)));
      break;
    case 0x20004:
      if (room >= 56) WriteThrough(rt, field(48), BindingValue(rt, field(48)));
      break;
    case 0x20006:
    case 0x30002:
      OpenEntry(rt, record);
      break;
    case 0x30001:
      if (room >= 52) NextState(rt, field(36), field(48));
      break;
    default: break;
  }
}

void ReleaseObject(RtRuntime& rt, uint32_t record)
{
  const uint32_t type = Field(rt, record, 0), sub = Field(rt, record, 4);
  if (type == 0x30000 && sub == 3) BitAction(rt, 3, Field(rt, record, 48), false);
  else if (type == 0x20004 && ImageRoom(rt, record) >= 56)
    WriteThrough(rt, Field(rt, record, 52), BindingValue(rt, Field(rt, record, 52)));
}

void BitAction(RtRuntime& rt, uint32_t kind, uint32_t binding, bool pressed)
{
  switch (kind) {
    case 0: if (pressed) WriteThrough(rt, binding, 1); break;
    case 1: if (pressed) WriteThrough(rt, binding, 0); break;
    case 2:
      if (pressed) {
        // The read address tells the bit's state; without one, the written bit.
        const int32_t now = Field(rt, binding, 4) ? BindingValue(rt, binding) : TargetValue(rt, binding);
        WriteThrough(rt, binding, now == 0 ? 1 : 0);
      }
      break;
    case 3: WriteThrough(rt, binding, pressed ? 1 : 0); break;
    default: break;
  }
}

void WriteThrough(RtRuntime& rt, uint32_t binding, int32_t value)
{
  if (ImageRoom(rt, binding) < 20) return;
  const uint32_t record = ReadU32(rt, binding + 16);
  if (!record) return;
  WriteBinding(rt, static_cast<int32_t>(ReadU32(rt, binding)), record, value);
  rt.Status |= rtRepaint;
}
