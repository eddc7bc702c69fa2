#pragma once
// A station's new ID taken along by the addresses that name it, as a
// scene's new number is by the objects that jump to it.
#include <cstdint>
#include <string>

class TZmHMI;

// Rewrites every address of the project that names station `from` so that
// it names `to`: "2:D100" becomes "5:D100", in expressions too. Station 0
// is also named by addresses without a station that its controller takes
// (they are tried on station 0 first): those get the new ID written in
// front. Returns how many addresses were rewritten.
int32_t RenumberStationAddresses(TZmHMI& root, int32_t from, int32_t to);
