/*
 * Builds the "controllers" member of the simulate job's state: for each station its addressing,
 * the simulated controller's counts and the panel port's traffic, and for each register the
 * table's value, the panel's value and its users. ControllersJson pretty-prints this document and
 * indents every line after the first by two more spaces so it fits one level deep. AddToStateJson
 * then inserts such a value as the last member of the existing state object.
 */
#include "sim/SimState.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "devices/RegRule.h"
#include "sim/LineMonitor.h"
#include "sim/SimControllers.h"
#include "sim/SimRegisters.h"

namespace {

using Json = nlohmann::ordered_json;

Json UserJson(const TZmSimUser& u)
{
  Json j = Json::object();
  // A negative scene marks an alarm user: Index is then the alarm and Object its condition.
  if (u.Scene < 0) {
    j["alarm"] = u.Index;
    j["condition"] = u.Object;
    return j;
  }
  j["scene"] = u.Scene;
  j["object"] = u.Object;
  j["index"] = u.Index;
  // The key member appears only when it is true.
  if (u.Key) j["key"] = true;
  return j;
}

}  // namespace

std::string ControllersJson(const TZmSimRegisters& table, const TZmSimControllers* controllers,
                            const TZmLineMonitor* monitor)
{
  const TZmSimPlan& plan = table.Plan();
  Json stations = Json::array();
  for (size_t i = 0; i < plan.Stations.size(); ++i) {
    const TZmSimStation& s = plan.Stations[i];
    Json j = Json::object();
    j["station"] = s.ID;
    j["port"] = s.Port;
    j["bus"] = s.Bus;
    j["controller"] = s.Controller;
    // Controller counts appear only for stations that have a simulated controller.
    if (controllers && controllers->Controller(i)) {
      const TZmControllerCount& c = controllers->Count(i);
      j["requests"] = c.Requests;
      j["answers"] = c.Answers;
      j["refusals"] = c.Refusals;
    }
    if (monitor) {
      const TZmStationTraffic& t = monitor->Traffic(i);
      j["panel"] = {{"requests", t.Requests},   {"answers", t.Answers},   {"refusals", t.Refusals},
                    {"timeouts", t.Timeouts},   {"mean_answer_ms", std::round(t.MeanAnswerMs() * 10) / 10}};
    }
    stations.push_back(std::move(j));
  }
  Json registers = Json::array();
  for (size_t i = 0; i < table.Count(); ++i) {
    const TZmSimRegister& r = plan.Registers[i];
    Json j = Json::object();
    j["address"] = r.Address;
    j["type"] = DataTypeName(r.DataType);
    int64_t value;
    // A value the table cannot show becomes null, while the panel's own value is always given.
    if (table.Value(i, value)) j["value"] = value;
    else j["value"] = nullptr;
    j["panel"] = table.PanelValue(i);
    Json users = Json::array();
    for (const TZmSimUser& u : r.Users) users.push_back(UserJson(u));
    j["users"] = std::move(users);
    registers.push_back(std::move(j));
  }
  Json doc = Json::object();
  doc["mode"] = table.Mode() == TZmSimMode::Controllers ? "simulated" : table.Mode() == TZmSimMode::Online ? "on-line" : "off-line";
  doc["stations"] = std::move(stations);
  doc["registers"] = std::move(registers);
  // Texts from a project (an alarm's condition) may hold any bytes: bad ones are replaced.
  std::string text = doc.dump(2, ' ', false, Json::error_handler_t::replace);
  // Indented one level further, as a member of the state.
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '\n') out += "  ";
  }
  return out;
}

std::string AddToStateJson(const std::string& state, const std::string& member, const std::string& value)
{
  // Backs over the newlines and spaces before the last closing brace, so the comma follows the
  // last member directly. For "{\n  \"a\": 1\n}\n" the result ends "1,\n  \"member\": value\n}\n".
  // Text without a brace is returned unchanged.
  const size_t end = state.rfind('}');
  if (end == std::string::npos) return state;
  size_t last = end;
  while (last > 0 && (state[last - 1] == '\n' || state[last - 1] == ' ')) --last;
  return state.substr(0, last) + ",\n  \"" + member + "\": " + value + "\n" + state.substr(end);
}
