// The value entry: opened by touching an object that edits a value, typed
// on a keypad scene with the panel's keys, committed through the object's
// binding after its limits, or refused with a message scene.
#include <algorithm>
#include <bit>
#include <cmath>

#include "runtime/Runtime.h"

namespace {

// Characters of the keys in entry mode, by key number (0: none).
constexpr uint16_t kKeyChars[16] = {'1', '2', '3', '4', '5', '-', rtCharBackspace, '6',
                                    '7', '8', '9', '0', '.', rtCharReturn, 0, 0};

uint32_t Field(RtRuntime& rt, uint32_t record, uint32_t offset)
{
  return ImageRoom(rt, record) >= offset + 4 ? ReadU32(rt, record + offset) : 0;
}

char DecimalChar(const RtRuntime& rt)
{
  const uint16_t c = Word(rt, rtWordDecimal);
  return c >= 33 && c < 127 ? static_cast<char>(c) : '.';
}

// The text into the register memory, where the keypad scenes show it.
void Mirror(RtRuntime& rt)
{
  const RtEntry& e = rt.Input.Entry;
  for (uint32_t i = 0; i < kRtEntryChars / 2; ++i) {
    auto at = [&](uint32_t k) -> uint16_t {
      if (k >= static_cast<uint32_t>(e.Length)) return 0;
      return e.Password ? '*' : static_cast<uint8_t>(e.Text[k]);
    };
    SetWord(rt, rtWordEntry + i, static_cast<uint16_t>(at(2 * i) | (at(2 * i + 1) << 8)));
  }
  SetWord(rt, rtWordEntryCount, static_cast<uint16_t>(e.Length));
  SetWord(rt, rtWordEntryMode, static_cast<uint16_t>(e.SubMode));
  rt.Status |= rtRepaint;
}

// A write-value record's value: its read expression, else the register it
// writes.
int32_t CurrentValue(RtRuntime& rt, uint32_t binding)
{
  if (Field(rt, binding, 4)) return BindingValue(rt, binding);
  const uint32_t record = Field(rt, binding, 16);
  if (!record || ImageRoom(rt, record) < 16) return 0;
  static const uint32_t kTypeCodes[8] = {1, 2, 3, 4, 5, 6, 7, 11};
  const uint32_t type = Field(rt, binding, 0);
  return RegisterRead(rt, (ReadU32(rt, record + 12) & 0x00FFFFFF) | ((type < 8 ? kTypeCodes[type] : 0) << 24));
}

// The values a register of a binding's data type holds.
void DataTypeRange(uint32_t dataType, double& low, double& high)
{
  switch (dataType) {
    case 0: low = 0, high = 1; break;
    case 1: low = -128, high = 127; break;
    case 2: low = 0, high = 255; break;
    case 3: low = -32768, high = 32767; break;
    case 4: low = 0, high = 65535; break;
    case 6: low = 0, high = 4294967295.0; break;
    default: low = INT32_MIN, high = INT32_MAX; break;
  }
}

void Message(RtRuntime& rt, int32_t scene)
{
  // The entry stays open: back on the keypad, the next key starts anew.
  rt.Input.Entry.Kind = (rt.Input.Entry.Kind | rtEntryReplace) & ~rtEntrySignChosen;
  GotoScene(rt, scene, kRtMessageTicks);
}

void Commit(RtRuntime& rt)
{
  // The object's condition is asked again when the value would be written;
  // refused, the keypad stays and nothing is written.
  if (!SafeConditionHolds(rt, rt.Input.EditedObject)) {
    RefuseBeep(rt);
    return;
  }
  RtEntry& e = rt.Input.Entry;
  int64_t value;
  const bool number = ParseEntry(e.View(), e.Kind & 0xFF, e.Decimals, DecimalChar(rt), value);
  if (e.Password) {
    // A password that is no number is as wrong as a different one.
    const uint32_t expected = static_cast<uint32_t>(BindingValue(rt, e.PasswordBinding));
    if (!number || static_cast<uint32_t>(value) != expected) {
      if (FindScene(rt, rtSceneWrongPassword)) Message(rt, rtSceneWrongPassword);
      else CloseEntry(rt);
      return;
    }
    // The keypad is left first, so that the target's back key returns to
    // where the password was asked for.
    const uint32_t target = e.Target;
    CloseEntry(rt);
    if (target) ShowScene(rt, target, true);
    GotoScene(rt, rtSceneAccepted, kRtMessageTicks);
    return;
  }
  if (!number) Message(rt, rtSceneInvalid);
  else if (const int32_t refused = CommitEntry(rt, value)) Message(rt, refused);
  else CloseEntry(rt);
}

}  // namespace

uint16_t EntryCharOfKey(RtRuntime& rt, int32_t key)
{
  const RtEntry& e = rt.Input.Entry;
  // A keypad scene may give a key its own characters, one per sub-mode.
  if (const uint32_t binding = SystemKeyRecord(rt, key); binding && Field(rt, binding, 4) == 10) {
    const uint32_t sub = e.SubMode >= 1 && e.SubMode <= 3 ? static_cast<uint32_t>(e.SubMode) : 0;
    const uint32_t code = Field(rt, binding, 44 + 4 * sub);
    return static_cast<uint16_t>(code ? code : Field(rt, binding, 44));
  }
  if (key < 0 || key >= 16) return 0;
  const uint16_t c = kKeyChars[key];
  if (c == '.') return static_cast<uint16_t>(DecimalChar(rt));
  if (c == rtCharBackspace && e.Length == 0) return rtCharEscape;
  return c;
}

void EntryKey(RtRuntime& rt, uint16_t c)
{
  RtInput& in = rt.Input;
  if (!in.EditedObject) return;
  RtEntry& e = in.Entry;
  const uint32_t kind = e.Kind & 0xFF;
  const bool replace = e.Kind & rtEntryReplace;
  auto append = [&](char ch) {
    if (replace) {
      // A sign chosen for the shown value stays with what is typed instead.
      const bool minus = (e.Kind & rtEntrySignChosen) && e.Length > 0 && e.Text[0] == '-';
      e.Length = 0;
      if (minus) e.Text[static_cast<size_t>(e.Length++)] = '-';
    }
    if (static_cast<size_t>(e.Length) < kRtEntryChars) e.Text[static_cast<size_t>(e.Length++)] = ch;
    e.Kind &= ~(rtEntryReplace | rtEntrySignChosen);
  };
  if (c == '-') {
    if (kind == 4) {
      append('-');
    } else if (kind == rtEntryDecimal || kind == rtEntryFloat) {
      // The sign of the text typed so far, or of the shown value while
      // nothing is typed yet.
      if (const auto at = e.View().find('-'); at != std::string_view::npos) {
        std::copy(e.Text.begin() + static_cast<ptrdiff_t>(at) + 1, e.Text.begin() + e.Length,
                  e.Text.begin() + static_cast<ptrdiff_t>(at));
        --e.Length;
      } else if (static_cast<size_t>(e.Length) < kRtEntryChars) {
        std::copy_backward(e.Text.begin(), e.Text.begin() + e.Length, e.Text.begin() + e.Length + 1);
        e.Text[0] = '-';
        ++e.Length;
      }
      if (replace) e.Kind |= rtEntrySignChosen;
    }
  } else if (c == rtCharBackspace) {
    if (e.Length > 0) --e.Length;
    e.Kind &= ~(rtEntryReplace | rtEntrySignChosen);
  } else if (c == rtCharEscape) {
    CloseEntry(rt);
    return;
  } else if (c == rtCharReturn) {
    Commit(rt);
    return;
  } else if (c >= rtCharSubModeFirst && c <= rtCharSubModeLast) {
    const int32_t mode = c - rtCharSubModeFirst + 1;
    e.SubMode = e.SubMode == mode ? 0 : mode;
  } else if (c >= 32 && c < 127) {
    append(static_cast<char>(c));
  } else {
    return;
  }
  Mirror(rt);
}

void OpenEntry(RtRuntime& rt, uint32_t object)
{
  RtInput& in = rt.Input;
  const uint32_t room = ImageRoom(rt, object);
  if (room < 28 || in.EditedObject) return;
  const uint32_t type = ReadU32(rt, object), sub = ReadU32(rt, object + 4);
  RtEntry e;
  uint32_t format = 0;
  if (type == 0x30002 && room >= 64) {
    e.Binding = ReadU32(rt, object + 36);
    format = ReadU32(rt, object + 52);
    e.Offset = static_cast<int32_t>(ReadU32(rt, object + 56));
    e.Scale = std::bit_cast<float>(ReadU32(rt, object + 60));
  } else if (type == 0x20000 && room >= 56) {
    e.Binding = ReadU32(rt, object + 48);
    format = ReadU32(rt, object + 52);
  } else if (type == 0x20005 && sub == 5 && room >= 52) {
    e.Binding = ReadU32(rt, object + 44);
    format = ReadU32(rt, object + 48);
  } else if ((type == 0x20006 && room >= 56) || (type == 0x20005 && sub == 13 && room >= 52)) {
    const uint32_t at = type == 0x20006 ? 48 : 44;
    e.Password = true;
    e.Target = ReadU32(rt, object + at);
    e.PasswordBinding = ReadU32(rt, object + at + 4);
  } else {
    return;
  }

  if (!e.Password) {
    const RtNumberFormat f = ReadNumberFormat(rt, format);
    e.Kind = f.Flags & 0xFF;
    e.Decimals = std::clamp(f.Decimals, 0, static_cast<int32_t>(kRtEntryChars));
    e.Opened = CurrentValue(rt, e.Binding);
    // The text starts as the value shown (a password starts empty).
    const std::vector<uint16_t> glyphs = FormatNumber(ShownValue(e.Opened, f, e.Offset, e.Scale), f, DecimalChar(rt));
    if (glyphs.size() <= kRtEntryChars)
      for (uint16_t g : glyphs) e.Text[static_cast<size_t>(e.Length++)] = static_cast<char>(g);
  }
  e.Kind |= rtEntryReplace;

  int32_t keypad = rtSceneNumeric;
  if (e.Password) keypad = rtScenePassword;
  else if (e.Kind == (rtEntryHexadecimal | rtEntryReplace) && FindScene(rt, rtSceneHexadecimal)) keypad = rtSceneHexadecimal;
  in.EditedObject = object;
  in.Entry = e;
  // The key that opened the entry types nothing.
  in.Mode = rtKeyEntry | rtKeyWaitRelease;
  if (const uint32_t record = FindScene(rt, keypad); record && record != rt.SceneRecord) {
    ShowScene(rt, record, true);
    in.Entry.Keypad = record;
  }
  Mirror(rt);
}

void CloseEntry(RtRuntime& rt)
{
  RtInput& in = rt.Input;
  const uint32_t keypad = in.Entry.Keypad;
  in.EditedObject = 0;
  in.Entry = RtEntry{};
  in.Mode &= ~rtKeyEntry;
  Mirror(rt);
  if (keypad && rt.SceneRecord == keypad) ShowScene(rt, 0, false);
}

int32_t CommitEntry(RtRuntime& rt, int64_t value)
{
  const RtEntry& e = rt.Input.Entry;
  const uint32_t binding = e.Binding;
  if (ImageRoom(rt, binding) < 20) return 0;  // nothing to write
  const uint32_t dataType = ReadU32(rt, binding);
  // Limits compare with the value as entered (unsigned registers unsigned).
  auto limit = [&](uint32_t offset, int64_t& out) {
    const uint32_t expression = ReadU32(rt, binding + offset);
    int32_t v;
    if (!expression || !Evaluate(rt, expression, v)) return false;
    out = dataType == 6 ? int64_t(static_cast<uint32_t>(v)) : int64_t(v);
    return true;
  };
  int64_t bound;
  if (limit(12, bound) && value < bound) return rtSceneBelowMinimum;
  if (limit(8, bound) && value > bound) return rtSceneAboveMaximum;

  int32_t stored;
  if ((e.Kind & 0xFF) == rtEntryFloat) {
    const double v = double(value) * std::pow(10.0, -e.Decimals) * e.Scale + e.Offset;
    const float f = static_cast<float>(v);
    if (std::isnan(f)) return rtSceneInvalid;
    if (std::isinf(f)) return f < 0 ? rtSceneBelowMinimum : rtSceneAboveMaximum;
    stored = std::bit_cast<int32_t>(f);
  } else {
    double v = double(value);
    // Halves round away from zero, so that negative values keep their size.
    if (e.Offset != 0 || e.Scale != 1.0f) v = std::round(v * e.Scale + e.Offset);
    // A value the register cannot hold is refused, never converted.
    double low, high;
    DataTypeRange(dataType, low, high);
    if (std::isnan(v)) return rtSceneInvalid;
    if (v < low) return rtSceneBelowMinimum;
    if (v > high) return rtSceneAboveMaximum;
    stored = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(v)));
  }
  WriteThrough(rt, binding, stored);
  return 0;
}
