// The key handling's entry points. Only the keys held at power-up act so
// far (Start reads them); the dispatch of presses, holds and releases, the
// focus movement and the value entry take these places.
#include "runtime/Runtime.h"

void KeyReset(RtRuntime& rt) { rt.Input = RtInput{}; }

void KeyTick(RtRuntime&) {}
