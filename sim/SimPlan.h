#pragma once
// What the simulator knows of a compiled project beyond its image: the
// panel ports with their stations, and every register the scenes poll
// (and every internal word of the panel the project uses), each with the
// address as users type it and the objects that use it. Simulated
// controllers, the register table and the line monitor work from it.
// Made right after a compile from the project and the compile driver; it
// keeps no pointer into the project, so the project may change (or go)
// while a simulation runs.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "devices/FrameBuilders.h"

class TZmCompileDriver;
class TZmHMI;
class TZmRegRule;

inline constexpr int32_t kSimPanelStation = 255;  // the panel's own memory

// An object (or alarm) that uses a register.
struct TZmSimUser {
  int32_t Scene = -1;       // scene ID; -1 for an alarm
  std::string SceneName;    // the scene's display name, "2 : Pumps"
  std::string Object;       // the object's kind ("Lamp"); an alarm's condition
  int32_t Index = -1;       // the object's number in its scene, as the object labels count; an alarm's from 0
  bool Key = false;         // an object of the scene's key bindings
  bool operator==(const TZmSimUser&) const = default;
};

struct TZmSimRegister {
  int32_t Station = 0;     // project station ID; kSimPanelStation for the panel's words
  std::string Address;     // "0:HR12", "LW3"
  const TZmRegRule* Rule = nullptr;
  int32_t Number = 0;      // register number in the rule
  uint32_t Bit = 0;        // where it lies in the panel's register memory (bit address)
  int32_t DataType = 4;    // the data type the project reads it in
  std::vector<TZmSimUser> Users;
  // The family's write frame for a value of that type, as the compiler
  // makes it for a write address (empty: the family cannot write it).
  TZmWriteFrame Write;
};

struct TZmSimStation {
  int32_t ID = 0;
  uint32_t Bus = 0;          // the station number on the line
  int32_t Port = 0;          // panel port index
  uint32_t Protocol = 0;     // the port's protocol UID
  std::string Controller;    // the controller's name
  // Requests reading every register of the station the project uses, as
  // the family's builders make them: where each register lives in the
  // controller is learnt by watching them answered.
  std::vector<TZmDeviceLinkItem> Reads;
};

struct TZmSimPort {
  int32_t Index = 0;
  uint32_t Protocol = 0;
  std::string ProtocolName;
  std::vector<size_t> Stations;  // into TZmSimPlan::Stations
};

class TZmSimPlan {
public:
  // From a project compiled without errors by `compiler` (its collections
  // and the addresses its objects registered).
  void Build(TZmHMI& root, TZmCompileDriver& compiler);

  // The register an address names as the project's stations take it
  // ("0:HR12", "0:hr0012", "LW3"); -1 when it is none of the table's.
  int32_t Find(std::string_view address) const;
  const TZmSimStation* Station(int32_t id) const;

  std::vector<TZmSimPort> Ports;
  std::vector<TZmSimStation> Stations;
  // Controller registers by station and rule order and number, then the
  // panel's words.
  std::vector<TZmSimRegister> Registers;
};

// Bits of a data type's value (BIT 1, INT8 8, INT16 16, INT32 and FLOAT32 32).
int32_t DataTypeBits(int32_t dataType);
// The natural data type of a rule kind (bit BIT, byte INT8U, word INT16U, double word INT32U).
int32_t NaturalDataType(int32_t kind);
// A raw value of `bits` bits as the data type shows it (signed types sign-extended).
int64_t TypedValue(uint32_t raw, int32_t dataType);
// A typed value back to raw bits; false when it does not fit the type
// (signed types also take the unsigned range of their width).
bool RawValue(int64_t value, int32_t dataType, uint32_t& raw);
