#pragma once
// The key handling's state: sampled keys, the pressed object and the value
// entry. Today only the keys held at power-up act (Start reads them); the
// key dispatch fills in this struct and Input.cpp.
#include <cstdint>

struct RtRuntime;

struct RtInput {
  uint32_t StableKeys = 0;     // debounced key mask
  uint32_t PressedObject = 0;  // record of the button held down, 0: none
  uint32_t EditedObject = 0;   // record whose value is being entered, 0: none
  bool KeyHeld = false;        // keeps the focus frame on while a key is down
};

// Forgets every key and the entry (the host does this when it starts).
void KeyReset(RtRuntime& rt);
// The 10 ms key call: sample, debounce, dispatch.
void KeyTick(RtRuntime& rt);
