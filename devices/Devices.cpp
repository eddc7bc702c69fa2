/*
 * Keeps a project's ports and the controller stations on each port, and the rules for choosing
 * station IDs and bus numbers. TZmDevices owns the devices and each TZmDevice owns its stations.
 * Every child holds an Owner pointer, and its destructor uses it to leave its owner's list, so
 * deleting a child is how it is removed. Station IDs are checked across the whole project through
 * FindStation, while bus numbers are checked only within one port and its protocol's range.
 * Protocols and controllers are kept as UIDs and looked up in the global controller database on
 * each use.
 */
#include "devices/Devices.h"

#include <algorithm>

#include "base/Format.h"
#include "base/Texts.h"
#include "image/Context.h"
#include "devices/Model.h"
#include "devices/Protocols.h"

// Only the first match is erased; an item not in the list leaves it unchanged.
template <typename T>
static void RemoveFrom(std::vector<T*>& list, const T* item)
{
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

// Owned children remove themselves from their owner's list when destroyed,
// so clearing deletes from the back of a copy.
template <typename T>
static void DeleteAll(std::vector<T*>& list)
{
  while (!list.empty()) delete list.back();
}

TZmStation::~TZmStation()
{
  // InternalStation never gets an Owner here, so it belongs to no list.
  if (Owner) RemoveFrom(Owner->Stations, this);
}

TZmStation* TZmStation::Create(TZmDevice* device)
{
  // Both checks come before NewObject, so a failure leaves the device unchanged.
  if (!device || !device->Protocol()) return nullptr;
  // FreeId(0) gives the lowest unused ID from 0 up. FreeStationNum(-1) starts at the protocol's
  // Station number.
  int32_t id = device->FreeId(0);
  int32_t num = device->FreeStationNum(-1);
  if (id < 0 || num < 0) return nullptr;
  auto* s = NewObject<TZmStation>();
  s->Owner = device;
  s->ID = id;
  s->StationNum = static_cast<uint32_t>(num);
  device->Stations.push_back(s);
  return s;
}

TZmController* TZmStation::Controller() const
{
  return ControllerUID ? TZmControllerDB::Global().FindController(ControllerUID) : nullptr;
}

void TZmStation::SetController(const TZmController* c) { ControllerUID = c ? c->UID : 0; }

std::string TZmStation::DisplayText() const
{
  if (!Description.empty()) return SafeFormat(GetText(200), {ID, Description, StationNum});
  if (TZmController* c = Controller()) return SafeFormat(GetText(200), {ID, c->Name, StationNum});
  return GetText(201);
}

std::vector<int32_t> TZmStation::IdChoices() const
{
  // The station's own ID comes first, so the current value is always offered even though it is in
  // use.
  std::vector<int32_t> ids{ID};
  // Only 0 to 15 are offered, although IdAcceptable takes any value up to 254.
  for (int32_t id = 0; id <= 15; ++id)
    if (id != ID && !(Owner ? Owner->IsIdUsed(id) : false)) ids.push_back(id);
  return ids;
}

void TZmStation::StationNumRange(int64_t& lo, int64_t& hi) const
{
  lo = 0;
  hi = 255;
  // The protocol's bounds are taken as they are. If hi is below lo, the range is empty.
  if (TZmProtocol* p = Owner ? Owner->Protocol() : nullptr) {
    lo = p->MinStationNum;
    hi = p->MaxStationNum;
  }
}

std::vector<uint32_t> TZmStation::StationNumChoices() const
{
  std::vector<uint32_t> numbers{StationNum};
  int64_t lo, hi;
  StationNumRange(lo, hi);
  // A protocol file could name any range; the list stays what a box can show.
  for (int64_t n = std::max<int64_t>(lo, 0); n <= hi && n <= 0xFFFF; ++n)
    if (n != StationNum && !(Owner && Owner->IsStationNumUsed(static_cast<uint32_t>(n)))) numbers.push_back(static_cast<uint32_t>(n));
  return numbers;
}

bool TZmStation::IdAcceptable(int64_t id) const
{
  // 255 is reserved for InternalStation, the station of the panel's own memory.
  if (id < 0 || id > 254) return false;
  if (id == ID) return true;
  return !(Owner && Owner->IsIdUsed(static_cast<int32_t>(id)));
}

bool TZmStation::StationNumAcceptable(int64_t n) const
{
  int64_t lo, hi;
  StationNumRange(lo, hi);
  // The range check comes before the own-number check, so a StationNum outside the current
  // protocol's range is refused.
  if (n < lo || n > hi || n < 0 || n > 0xFFFFFFFFll) return false;
  if (n == StationNum) return true;
  return !(Owner && Owner->IsStationNumUsed(static_cast<uint32_t>(n)));
}

void TZmStation::Serialize(TZmSerialization& s)
{
  s.SerializeInt32("ID", ID);
  s.SerializeUInt32("StationNum", StationNum);
  s.SerializeString("Description", Description);
  // The key string must match the one in stored projects, or the binding is not read back.
  s.SerializeUInt32("ControllorRefUID", ControllerUID);
}

void TZmDevice::Initialize()
{
  // Resets the line settings to the struct's defaults: a timeout of 1000 and zero for the rest.
  CommSetup = {};
}

TZmDevice::~TZmDevice()
{
  // Each station removes itself from Stations, so the stations are deleted here, in the body,
  // while the vector still exists.
  ClearStations();
  if (Owner) RemoveFrom(Owner->Devices, this);
}

TZmDevice* TZmDevice::Create(TZmDevices* owner)
{
  auto* d = NewObject<TZmDevice>();
  d->Owner = owner;
  owner->Devices.push_back(d);
  return d;
}

void TZmDevice::ClearStations() { DeleteAll(Stations); }

bool TZmDevice::IsIdUsed(int32_t id) const
{
  // With an owner, IDs are unique across the project. 255 is excluded because FindStation returns
  // InternalStation for it.
  if (Owner) return id != 255 && Owner->FindStation(id) != nullptr;
  for (auto* s : Stations)
    if (s->ID == id) return true;
  return false;
}

int32_t TZmDevice::FreeId(int32_t start) const
{
  int32_t id = start;
  // 255 tries cover 0 to 254 once. For example, a start of 250 with 250 to 254 taken wraps to 0,
  // and a start outside the range begins at 0.
  for (int tries = 0; tries < 255; ++tries) {
    if (id < 0 || id > 254) id = 0;
    if (!IsIdUsed(id)) return id;
    ++id;
  }
  return -1;
}

int32_t TZmDevice::FreeStationNum(int32_t preferred) const
{
  TZmProtocol* p = Protocol();
  if (!p) return -1;
  int64_t lo = p->MinStationNum, hi = p->MaxStationNum;
  if (hi < lo) return -1;
  // -1 asks for the protocol's default Station number.
  int64_t n = preferred == -1 ? p->Station : preferred;
  // For example, lo = 1 and hi = 31 give 31 tries. A preferred 40 lies outside the range and jumps
  // to 1.
  int64_t tries = hi - lo + 1;
  for (int64_t t = 0; t < tries; ++t) {
    if (n < lo || n > hi) n = lo;
    // A negative number cannot be a bus number, so it is skipped.
    if (n >= 0 && !IsStationNumUsed(static_cast<uint32_t>(n))) return static_cast<int32_t>(n);
    ++n;
  }
  return -1;
}

TZmProtocol* TZmDevice::Protocol() const
{
  return ProtocolRefUID ? TZmControllerDB::Global().FindProtocol(ProtocolRefUID) : nullptr;
}

void TZmDevice::SetProtocol(const TZmProtocol* p) { ProtocolRefUID = p ? p->UID : 0; }

void TZmDevice::ChooseProtocol(const TZmProtocol* p)
{
  // Stations are cleared even when p is null. In that case the UID becomes 0 and CommSetup is
  // kept.
  ClearStations();
  SetProtocol(p);
  if (!p) return;
  CommSetup.setup0 = static_cast<uint32_t>(p->BaudRate);
  SetSetupByte(0, static_cast<uint8_t>(p->RS232));
  SetSetupByte(1, static_cast<uint8_t>(p->DataBit));
  SetSetupByte(2, static_cast<uint8_t>(p->StopBit));
  SetSetupByte(3, static_cast<uint8_t>(p->Parity));
  CommSetup.delay = static_cast<uint32_t>(p->Delay);
  CommSetup.timeout = static_cast<uint32_t>(p->Timeout);
  CommSetup.reTryCnt = static_cast<uint32_t>(p->RetryCount);
}

std::string TZmDevice::DisplayText() const
{
  // Only a serial port (Type 15) has this text. Any other type returns an empty string, and
  // GetDisplayName falls back to the COM number.
  if (Type != 15) return {};
  TZmProtocol* p = Protocol();
  if (!p) return SafeFormat("COM%d", {Index + 1});
  // Indexes come from the file: out of range shows '?' instead of reading past a table.
  auto pick = [](const char* table, uint32_t i) { return i < std::char_traits<char>::length(table) ? table[i] : '?'; };
  // Data index 3 picks '8' from "5678", while an index of 7 picks '?'.
  uint32_t parity = (CommSetup.setup1 >> 24) & 0xFF, data = (CommSetup.setup1 >> 8) & 0xFF, stop = (CommSetup.setup1 >> 16) & 0xFF;
  return SafeFormat("COM%d : %s [%d,%c,%c,%c]",
                    {Index + 1, p->Name, CommSetup.setup0, pick("NOEMS", parity), pick("5678", data), pick("12", stop)});
}

std::string TZmDevice::GetDisplayName()
{
  std::string text = DisplayText();
  return text.empty() ? SafeFormat("COM%d", {Index + 1}) : text;
}

void TZmDevice::WriteROM(TZmCompiler& compiler)
{
  TZmStream& out = compiler.Output();
  out.WriteU16(static_cast<uint16_t>(Type));
  out.WriteU16(0);
  out.WriteU16(static_cast<uint16_t>(Index));
  // This is the device's position in its owner's list. A device missing from the list (-1) is
  // written as 0xFFFF.
  out.WriteU16(static_cast<uint16_t>(Owner ? Owner->IndexOf(this) : 0));
  out.WriteU32(ProtocolRefUID);
  for (uint32_t v : {CommSetup.setup0, CommSetup.setup1, CommSetup.delay, CommSetup.timeout, CommSetup.reTryCnt, CommSetup.rev})
    out.WriteU32(v);
  if (TZmProtocol* p = Protocol()) {
    compiler.WriteReference(resDataArray, &p->NameArray);
    compiler.WriteReference(resDataArray, &p->FormatArray);
    compiler.WriteReference(resDataArray, &p->CheckArray);
  } else {
    // Twelve zero bytes take the place of the three references, so the record has the same size
    // with or without a protocol.
    out.WriteZeros(12);
  }
}

bool TZmDevice::IsStationNumUsed(uint32_t n) const
{
  for (auto* s : Stations)
    if (s->StationNum == n) return true;
  return false;
}

void TZmDevice::Serialize(TZmSerialization& s)
{
  s.SerializeUInt32("Type", Type);
  s.SerializeUInt32("Index", Index);
  s.SerializeUInt32("CommSetup.setup0", CommSetup.setup0);
  s.SerializeUInt32("CommSetup.setup1", CommSetup.setup1);
  s.SerializeUInt32("CommSetup.delay", CommSetup.delay);
  s.SerializeUInt32("CommSetup.timeout", CommSetup.timeout);
  s.SerializeUInt32("CommSetup.reTryCnt", CommSetup.reTryCnt);
  s.SerializeUInt32("CommSetup.rev", CommSetup.rev);
  s.SerializeUInt32("ProtocolRefUID", ProtocolRefUID);
  if (s.Writing()) {
    TZmStream list;
    WriteObjectList(list, ClassName(), Stations);
    s.SerializeStream("Stations", list);
  } else {
    TZmStream list;
    s.SerializeStream("Stations", list);
    // Existing stations are cleared first. Each new station is attached to this device before it
    // is read, and its ID and bus number are not checked on load.
    ReadTypedList(list, ClassName(), [this] { ClearStations(); },
                  [this]() -> TZmPersistent* {
                    auto* st = NewObject<TZmStation>();
                    st->Owner = this;
                    Stations.push_back(st);
                    return st;
                  });
  }
}

void TZmDevices::Initialize()
{
  InternalStation = NewObject<TZmStation>();
  InternalStation->ID = 255;
  InternalStation->StationNum = 255;
  InternalStation->Description = GetText(3900);
  TZmController* internal = TZmControllerDB::Global().InternalController();
  // If the database has no internal controller, a built-in default UID is used.
  InternalStation->ControllerUID = internal ? internal->UID : kDefaultInternalControllerUID;
}

TZmDevices::~TZmDevices()
{
  Clear();
  // InternalStation is in no list, so it is deleted here on its own.
  delete InternalStation;
}

void TZmDevices::WriteROM(TZmCompiler& compiler)
{
  TZmStream& out = compiler.Output();
  out.WriteU32(static_cast<uint32_t>(Devices.size()));
  // Records where the slot table starts; there is one 4-byte slot per device.
  size_t slots = out.Size();
  out.WriteZeros(4 * Devices.size());
  for (size_t i = 0; i < Devices.size(); ++i) {
    // The slot index is passed just before device i's record is written, so each slot is tied to
    // the record that follows.
    compiler.PatchSlot(slots, i);
    Devices[i]->WriteROM(compiler);
  }
}

void TZmDevices::Clear() { DeleteAll(Devices); }

void TZmDevices::CreatePorts(const TZmModel& model)
{
  for (int32_t i = 0; i < model.COMCnt; ++i) {
    TZmDevice* d = TZmDevice::Create(this);
    // Index is 0-based, and the display text adds 1, so Index 0 shows as COM1.
    d->Index = static_cast<uint32_t>(i);
    d->Type = 15;
  }
}

TZmStation* TZmDevices::FindStation(int32_t id) const
{
  for (auto* d : Devices)
    for (auto* s : d->Stations)
      if (s->ID == id) return s;
  // Device stations are searched first. InternalStation is returned only when no station of any
  // device has the ID 255.
  return id == 255 ? InternalStation : nullptr;
}

int TZmDevices::IndexOf(const TZmDevice* d) const
{
  auto it = std::find(Devices.begin(), Devices.end(), d);
  return it == Devices.end() ? -1 : static_cast<int>(it - Devices.begin());
}

size_t TZmDevices::StationCount() const
{
  size_t n = 0;
  for (auto* d : Devices) n += d->Stations.size();
  return n;
}

void TZmDevices::Serialize(TZmSerialization& s)
{
  if (s.Writing()) {
    TZmStream list;
    WriteObjectList(list, ClassName(), Devices);
    s.SerializeStream("Devices", list);
  } else {
    TZmStream list;
    s.SerializeStream("Devices", list);
    // Clear runs first. Create both sets the new device's Owner and appends it.
    ReadTypedList(list, ClassName(), [this] { Clear(); },
                  [this]() -> TZmPersistent* { return TZmDevice::Create(this); });
  }
}
