#pragma once
// The key handling's state: sampled keys, the pressed object, the focus
// keys and the value entry that is edited on a keypad scene.
//
// Keys are numbered by their bit in the platform's key mask (the model's
// key code); four have fixed roles. In entry mode every key stands for a
// character instead (see EntryCharOfKey).
#include <array>
#include <cstdint>
#include <string_view>

struct RtRuntime;

// Key numbers with fixed roles (bit i of the key mask is key i).
inline constexpr int32_t kRtKeyPrevious = 5;  // 0x20
inline constexpr int32_t kRtKeyBack = 6;      // 0x40
inline constexpr int32_t kRtKeyNext = 12;     // 0x1000
inline constexpr int32_t kRtKeyEnter = 13;    // 0x2000

// The system scenes the runtime shows by number; the project provides them.
enum : int32_t {
  rtSceneSetup = 224,         // long press of back
  rtSceneSystemLast = 231,    // 224..231: back does not leave them
  rtScenePassword = 233,      // keypads
  rtSceneNumeric = 234,
  rtSceneHexadecimal = 235,   // 234 stands in when it is missing
  rtSceneAccepted = 240,      // messages, shown for kRtMessageTicks
  rtSceneWrongPassword = 241,
  rtSceneInvalid = 242,
  rtSceneBelowMinimum = 243,
  rtSceneAboveMaximum = 244,
  rtSceneCommError = 245,
};
inline constexpr int32_t kRtMessageTicks = 150;
inline constexpr int32_t kRtFocusSeconds = 10;
inline constexpr int32_t kRtLongPressTicks = 300;  // back or enter held 3 s
inline constexpr int32_t kRtRepeatDelayTicks = 100;
inline constexpr int32_t kRtRepeatTicks = 20;

// Key mode: 0 normal, 1 entry; the flag marks a press already used, so
// nothing more happens until every key is up.
enum : uint32_t { rtKeyNormal = 0, rtKeyEntry = 1, rtKeyWaitRelease = 0x8000 };

// Entry kinds (the display format's low byte); the flag makes the next
// character replace the text (set when the entry opens). "-" before any
// character toggles the shown value's sign; a character then replaces the
// digits and keeps the sign (rtEntrySignChosen).
enum : uint32_t {
  rtEntryDecimal = 0,
  rtEntryHexadecimal = 1,
  rtEntryFloat = 2,
  rtEntrySignChosen = 0x4000,
  rtEntryReplace = 0x8000,
};

// Control characters of EntryKey. Codes 17..22 select the entry's sub-mode
// 1..6 (the same code again goes back to 0); a key bound on the keypad scene
// to "send a key code" then sends its Shift, Ctrl or Alt code for sub-modes
// 1, 2 and 3, so that a keypad scene can give the digit keys letters.
enum : uint16_t {
  rtCharBackspace = 8,
  rtCharReturn = 13,
  rtCharSubModeFirst = 17,
  rtCharSubModeLast = 22,
  rtCharEscape = 27,
};
inline constexpr size_t kRtEntryChars = 12;

// What is being entered. The text is mirrored into the register memory for
// the keypad scenes: one character a byte from word 192 (word 192 holds the
// first two, low byte first; a 0 byte ends a shorter text; a password shows
// "*" for each character), its length in word 198 and the sub-mode in 199.
struct RtEntry {
  uint32_t Binding = 0;    // write-value record the value goes to
  uint32_t Kind = 0;       // rtEntry... and rtEntryReplace
  int32_t Decimals = 0;
  int32_t Offset = 0;      // numeric entries: register = value x Scale + Offset
  float Scale = 1.0f;
  bool Password = false;
  uint32_t PasswordBinding = 0;  // read-value record of the password
  uint32_t Target = 0;           // scene record a right password opens
  uint32_t Keypad = 0;           // keypad scene record shown, 0: none
  int32_t Opened = 0;            // value when the entry opened
  int32_t SubMode = 0;
  std::array<char, kRtEntryChars> Text{};
  int32_t Length = 0;
  std::string_view View() const { return {Text.data(), static_cast<size_t>(Length)}; }
};

struct RtInput {
  uint32_t Sample = 0;         // the last sample of the keys
  uint32_t StableKeys = 0;     // debounced key mask
  int32_t SampleCalls = 0;     // KeyTick calls since the last sample
  uint32_t Mode = rtKeyNormal;
  int32_t Key = -1;            // the key being held, -1: none
  int32_t Hold = 0;            // KeyTick calls since it went down
  uint32_t PressedObject = 0;  // record of the button held down with enter, 0: none
  uint32_t HeldBinding = 0;    // system-key record whose release writes, 0: none
  uint32_t EditedObject = 0;   // record whose value is being entered, 0: none
  bool KeyHeld = false;        // keeps the focus frame on while a key is down
  RtEntry Entry;
  // Safe controls: an object whose key must be held for its press time
  // (acts when Hold reaches GuardTicks), and one waiting on its
  // confirmation scene. *Key: the object is a system-key binding, else the
  // focused object pressed with enter.
  uint32_t Guarded = 0;
  int32_t GuardTicks = 0;
  bool GuardedKey = false;
  uint32_t Confirming = 0;
  uint32_t ConfirmScene = 0;  // record of the confirmation scene shown
  bool ConfirmingKey = false;
};

// The refusal of a safe control: a low tone, whatever the key clicks.
inline constexpr int32_t kRtErrorBeepHz = 400;
inline constexpr int32_t kRtErrorBeepTicks = 30;

// Forgets every key and the entry (the host does this when it starts).
void KeyReset(RtRuntime& rt);
// A restart: the entry closes and a key still held must be let go first.
void KeyRestart(RtRuntime& rt);
// The 10 ms key call: sample, debounce, dispatch press, hold and release.
void KeyTick(RtRuntime& rt);

// The focused object's record, 0 when the scene has no focus or it is not
// a readable record.
uint32_t FocusedRecord(RtRuntime& rt);
// The first system-key record of the shown scene bound to `key`, 0: none.
uint32_t SystemKeyRecord(RtRuntime& rt, int32_t key);

// A system-key binding of the shown scene acts by its Type (unguarded).
void SystemKeyPress(RtRuntime& rt, uint32_t record);

// ---- Safe controls (Safe.cpp): what a button, an entry or a system key
// asks before it acts (the safe-control record at +32 of each).
// The key of an object went down: refused with the error beep while its
// condition is 0; otherwise it acts now, after its press time, or after
// its confirmation scene.
void Operate(RtRuntime& rt, uint32_t record, bool systemKey);
// Called while the key is held (Hold counts ticks since the press).
void OperateHeld(RtRuntime& rt, int32_t hold);
// A key on the confirmation scene: enter acts and returns, back returns;
// true when the key was taken.
bool ConfirmKey(RtRuntime& rt, int32_t key);
// Whether the object's condition allows it to act now (true without one).
bool SafeConditionHolds(RtRuntime& rt, uint32_t record);
void RefuseBeep(RtRuntime& rt);

// Touches an object: its press action, or the entry for objects that edit
// a value. ReleaseObject runs its release action.
void TouchObject(RtRuntime& rt, uint32_t record);
void ReleaseObject(RtRuntime& rt, uint32_t record);
// A bit write: kind 0 set, 1 reset, 2 toggle (on press), 3 momentary.
void BitAction(RtRuntime& rt, uint32_t kind, uint32_t binding, bool pressed);
// Writes `value` through a write-value record (its write expression).
void WriteThrough(RtRuntime& rt, uint32_t binding, int32_t value);

// ---- The entry (Entry.cpp).
// The character a key stands for in entry mode, 0 for none.
uint16_t EntryCharOfKey(RtRuntime& rt, int32_t key);
void EntryKey(RtRuntime& rt, uint16_t c);
// Opens the entry for an object that edits a value (numeric entries,
// set-value buttons and system keys asking for a value, password pages).
void OpenEntry(RtRuntime& rt, uint32_t object);
// Closes the entry and leaves its keypad scene.
void CloseEntry(RtRuntime& rt);
// Writes an entered value through the edited object's binding after its
// limits and the register's data type: 0 when written, else the message
// scene to show (242 invalid, 243 below the minimum, 244 above the maximum).
int32_t CommitEntry(RtRuntime& rt, int64_t value);
