#pragma once
// The PC keyboard on the simulated panel: which panel key a PC key works,
// and the key map the simulation window shows. A panel key is worked by the
// PC key of its caption (digits on either keyboard, "-", ".", F1, F2, and any
// other caption that names a PC key: "Up", "Esc", "F3"), Enter also by
// Return, and Back by Backspace and Esc.
#include <QString>
#include <cstdint>

class TZmModel;

// The model key a PC key (a Qt key code) works; -1 for none.
int32_t PanelKeyFor(const TZmModel& model, int qtKey);
// "0-9, -, ., Enter, F1, F2; Backspace or Esc = Back" for the model's keys,
// with the language's words; empty for a model without keys.
QString PanelKeyMap(const TZmModel& model);
