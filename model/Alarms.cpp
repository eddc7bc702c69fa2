/*
 * Holds the project's alarm list and compiles it. A TZmAlarms owns its alarms in Alarms, and each
 * alarm points back through Owner; deleting an alarm takes it out of that list, which is what ends
 * Clear's loop. Loading clears the list and rebuilds it through Create. Compiling writes a header,
 * a table of slots and one record per alarm, and registers each alarm before its record is
 * written.
 */
#include "model/Alarms.h"

#include <algorithm>
#include <cstddef>

#include "base/Format.h"
#include "base/Texts.h"
#include "image/Context.h"
#include "image/Messages.h"
#include "devices/Bindings.h"
#include "model/Project.h"
#include "model/Scenes.h"

void TZmAlarm::Initialize()
{
  Condition = NewObject<TZmReadValue>();
  Condition->DataType = 0;
}

TZmAlarm::~TZmAlarm()
{
  if (Owner) {
    // Clear keeps deleting the last alarm until the list is empty and relies on this erase;
    // without it the loop would never end.
    auto it = std::find(Owner->Alarms.begin(), Owner->Alarms.end(), this);
    if (it != Owner->Alarms.end()) Owner->Alarms.erase(it);
  }
  delete Condition;
}

TZmAlarm* TZmAlarm::Create(TZmAlarms* owner)
{
  auto* a = NewObject<TZmAlarm>();
  a->Owner = owner;
  owner->Alarms.push_back(a);
  return a;
}

std::string TZmAlarm::GetDisplayName()
{
  const std::string& text = Condition->ReadValue->Expression;
  if (!text.empty()) return text;
  // Without a condition: its number in the list, so that a new alarm does
  // not look like the list itself (a language without that text says
  // what the list is called).
  const std::string numbered = GetText(9500);
  // An alarm in no list, or a language without text 9500, falls back to text 223; otherwise the
  // alarm at index 2 is shown as number 3.
  const int at = Owner ? Owner->IndexOf(this) : -1;
  if (numbered.empty() || at < 0) return GetText(223);
  return SafeFormat(numbered, {at + 1});
}

void TZmAlarm::Serialize(TZmSerialization& s)
{
  s.SerializeObject("Condition", Condition);
  s.SerializeUInt32("ScreenID", ScreenID);
  s.SerializeUInt32("ExternFlag", ExternFlag);
}

void TZmAlarms::Initialize()
{
  StartTime = 6000;
  IntervalTime = 6000;
}

TZmAlarms::~TZmAlarms() { Clear(); }

void TZmAlarms::Clear()
{
  while (!Alarms.empty()) delete Alarms.back();
}

void TZmAlarms::Insert(size_t at, TZmAlarm* a)
{
  // A position past the end appends: at 10 in a list of 3 puts the alarm fourth.
  if (!a || IndexOf(a) >= 0) return;
  if (a->Owner) a->Owner->Remove(a);
  Alarms.insert(Alarms.begin() + static_cast<std::ptrdiff_t>(std::min(at, Alarms.size())), a);
  a->Owner = this;
}

void TZmAlarms::Remove(TZmAlarm* a)
{
  auto it = std::find(Alarms.begin(), Alarms.end(), a);
  if (it == Alarms.end()) return;
  Alarms.erase(it);
  a->Owner = nullptr;
}

int TZmAlarms::IndexOf(const TZmAlarm* a) const
{
  auto it = std::find(Alarms.begin(), Alarms.end(), a);
  return it == Alarms.end() ? -1 : static_cast<int>(it - Alarms.begin());
}

void TZmAlarms::CheckInterval()
{
  // 500 and 7000 both become 6000; 1000 and 6000 stay as they are.
  if (IntervalTime < 1000 || IntervalTime > 6000) IntervalTime = 6000;
}

void TZmAlarms::Serialize(TZmSerialization& s)
{
  // The interval is checked before writing and again after reading, so neither a saved file nor a
  // loaded list keeps an interval out of range.
  if (s.Writing()) CheckInterval();
  s.SerializeUInt32("StartTime", StartTime);
  s.SerializeUInt32("IntervalTime", IntervalTime);
  if (s.Reading()) CheckInterval();
  TZmStream list;
  if (s.Writing()) {
    WriteObjectList(list, ClassName(), Alarms);
    s.SerializeStream("Alarms", list);
  } else {
    s.SerializeStream("Alarms", list);
    ReadTypedList(list, ClassName(), [this] { Clear(); },
                  [this]() -> TZmPersistent* { return TZmAlarm::Create(this); });
  }
}

void TZmAlarm::Register(TZmCompiler& compiler)
{
  Condition->Register(compiler, this, 0, true);
  std::string name = GetDisplayName();
  // The last argument is 0 for the condition (label 622) and 1 for the scene (label 623).
  auto report = [&](int format, int label) {
    compiler.Messages->Add(TZmMessage::ObjectError, TZmMessage::Alarm, SafeFormat(GetText(format), {name, GetText(label)}),
                           this, label - 622);
  };
  if (Condition->ReadValue->Expression.empty()) report(2627, 622);
  if (ScreenID == 0) report(2605, 623);
  else if (!compiler.HasScene(static_cast<int32_t>(ScreenID))) report(2606, 623);
}

void TZmAlarm::WriteROM(TZmCompiler& compiler)
{
  TZmStream& out = compiler.Output();
  out.WriteU32(ExternFlag);
  if (Condition->ReadValue->Expression.empty()) out.WriteU32(0);
  else compiler.WriteReference(resReadValue, Condition);
  out.WriteU32(ScreenID);
}

void TZmAlarms::WriteROM(TZmCompiler& compiler)
{
  CheckInterval();
  TZmStream& out = compiler.Output();
  out.WriteU32(static_cast<uint32_t>(Alarms.size()));
  out.WriteU32(StartTime);
  out.WriteU32(IntervalTime);
  out.WriteU32(0);
  // After a 16-byte header (count, start, interval, zero) comes one zeroed 4-byte slot per alarm.
  // Slot i is patched just before alarm i's record is written, after its operands are registered.
  size_t slots = out.Size();
  out.WriteZeros(4 * Alarms.size());
  for (size_t i = 0; i < Alarms.size(); ++i) {
    Alarms[i]->Register(compiler);
    compiler.PatchSlot(slots, i);
    Alarms[i]->WriteROM(compiler);
  }
}
