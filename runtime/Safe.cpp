// Safe controls: the interlocks of buttons, entries and system keys. A
// condition must hold when the key goes down and again when the object
// acts; a press time makes the key be held that long first; a confirmation
// scene asks before the action (enter acts, back cancels). Whatever is
// refused is refused with the error beep, and nothing is written. The
// record (16 bytes at the object's +32): Power (no meaning on a panel
// without access levels), press time in 100 ms steps (16 bits), option
// (16 bits), the confirmation scene's number, and a write-value record
// whose read expression is the condition (0: none).
#include "base/Stream.h"
#include "runtime/Runtime.h"

namespace {

constexpr uint32_t kSafeBytes = 16;
constexpr int32_t kTicksPerStep = 10;  // press time steps of 100 ms, key ticks of 10 ms

struct Safe {
  int32_t PressTicks = 0;
  int32_t Dialog = 0;
  uint32_t Condition = 0;
};

Safe ReadSafe(RtRuntime& rt, uint32_t record)
{
  Safe s;
  if (ImageRoom(rt, record) < 36) return s;
  const uint32_t at = ReadU32(rt, record + 32);
  if (!at || ImageRoom(rt, at) < kSafeBytes) return s;
  uint8_t b[kSafeBytes];
  VirtualRead(rt, at, b);
  s.PressTicks = GetU16(b + 4) * kTicksPerStep;
  s.Dialog = static_cast<int32_t>(GetU32(b + 8));
  s.Condition = GetU32(b + 12);
  return s;
}

// The action itself, after a last look at the condition.
void Act(RtRuntime& rt, uint32_t record, bool systemKey)
{
  if (!SafeConditionHolds(rt, record)) {
    RefuseBeep(rt);
    return;
  }
  if (systemKey) {
    SystemKeyPress(rt, record);
  } else {
    rt.Input.PressedObject = record;
    TouchObject(rt, record);
  }
}

// After the press time: the confirmation scene, or the action.
void Proceed(RtRuntime& rt, uint32_t record, bool systemKey)
{
  RtInput& in = rt.Input;
  const Safe s = ReadSafe(rt, record);
  if (s.Dialog == 0) {
    Act(rt, record, systemKey);
    return;
  }
  in.Mode |= rtKeyWaitRelease;
  // An action that asks for a confirmation never runs without one.
  const uint32_t dialog = FindScene(rt, s.Dialog);
  if (!dialog) {
    RefuseBeep(rt);
    return;
  }
  // Showing a scene forgets any question: this one is asked once it shows.
  ShowScene(rt, dialog, true);
  in.Confirming = record;
  in.ConfirmingKey = systemKey;
  in.ConfirmScene = rt.SceneRecord;
}

}  // namespace

bool SafeConditionHolds(RtRuntime& rt, uint32_t record)
{
  const uint32_t condition = ReadSafe(rt, record).Condition;
  if (!condition || ImageRoom(rt, condition) < 8) return true;
  const uint32_t expression = ReadU32(rt, condition + 4);
  if (!expression) return true;
  // A condition the panel cannot evaluate does not hold.
  int32_t v = 0;
  return Evaluate(rt, expression, v) && v != 0;
}

void RefuseBeep(RtRuntime& rt) { Buzz(rt, kRtErrorBeepHz, kRtErrorBeepTicks); }

void Operate(RtRuntime& rt, uint32_t record, bool systemKey)
{
  RtInput& in = rt.Input;
  in.Guarded = 0;
  if (!SafeConditionHolds(rt, record)) {
    RefuseBeep(rt);
    in.Mode |= rtKeyWaitRelease;
    return;
  }
  const Safe s = ReadSafe(rt, record);
  if (s.PressTicks > 0) {
    in.Guarded = record;
    in.GuardTicks = s.PressTicks;
    in.GuardedKey = systemKey;
    return;
  }
  Proceed(rt, record, systemKey);
}

void OperateHeld(RtRuntime& rt, int32_t hold)
{
  RtInput& in = rt.Input;
  if (!in.Guarded || hold < in.GuardTicks) return;
  const uint32_t record = in.Guarded;
  in.Guarded = 0;
  Proceed(rt, record, in.GuardedKey);
}

bool ConfirmKey(RtRuntime& rt, int32_t key)
{
  RtInput& in = rt.Input;
  if (!in.Confirming) return false;
  // The dialog gave way to another scene (an alarm, a jump): nothing is pending.
  if (rt.SceneRecord != in.ConfirmScene) {
    in.Confirming = in.ConfirmScene = 0;
    return false;
  }
  const uint32_t record = in.Confirming;
  const bool systemKey = in.ConfirmingKey;
  if (key == kRtKeyEnter || key == kRtKeyBack) {
    in.Confirming = in.ConfirmScene = 0;
    ShowScene(rt, 0, false);
    if (key == kRtKeyEnter) Act(rt, record, systemKey);
    else in.Mode |= rtKeyWaitRelease;
  }
  // Other keys do nothing while the question is open.
  return true;
}
