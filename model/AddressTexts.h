#pragma once
// Every address text a project holds, for edits that must reach them all
// (renumbering a station): the bindings of every screen object and key
// binding of every scene, and the alarms' conditions. Objects of classes
// this version does not know are kept as they were stored and are not
// visited.
#include <functional>
#include <string>

class TZmHMI;

void ForEachAddressText(TZmHMI& root, const std::function<void(std::string& text)>& visit);
