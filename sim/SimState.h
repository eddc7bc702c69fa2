#pragma once
// The simulated controllers in the simulate job's state JSON: every
// register of the table with the table's value and the panel's, the
// objects that use it, and per station what its controller and the
// panel's port counted.
#include <string>

class TZmLineMonitor;
class TZmSimControllers;
class TZmSimRegisters;

// The "controllers" member's value (pretty-printed, indented for the state).
std::string ControllersJson(const TZmSimRegisters& table, const TZmSimControllers* controllers,
                            const TZmLineMonitor* monitor);
// The state JSON (an object) with `member` added as its last member.
std::string AddToStateJson(const std::string& state, const std::string& member, const std::string& value);
