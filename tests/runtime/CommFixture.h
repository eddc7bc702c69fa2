#pragma once
// Panels that talk: a project whose port runs a controller protocol, run in
// the simulator with that port on one end of the in-memory line and a
// scripted controller (or any peer) at the other end, in simulated time.
#include <functional>
#include <memory>

#include "sim/LinePeer.h"
#include "PanelFixture.h"
#include "sim/Responders.h"
#include "devices/Devices.h"
#include "devices/FrameBuilders.h"
#include "devices/Protocols.h"
#include "devices/RegRule.h"
#include "model/Alarms.h"
#include "model/Displays.h"
#include "model/Inputs.h"
#include "sim/Lines.h"

struct Register {
  std::string Address;  // empty: none found
  int32_t DataType = 4;
  const TZmRegRule* Rule = nullptr;
  int32_t Number = 0;
  int32_t Block = 1;  // registers the family polls together with it
};

// A register of a family's controller that the family both polls and writes:
// a word where it has one, else a bit.
inline Register Pick(uint32_t uid, const TZmProtocol& protocol, const TZmController& controller, const TZmStation& station)
{
  Register bit;
  for (TZmRegRule* rule : controller.RegRules.Items) {
    const int32_t dataType = rule->Kind == kindBit ? 0 : rule->Kind == kindWord ? 4 : -1;
    if (dataType < 0) continue;
    const int32_t number = rule->Min + ((rule->Max - rule->Min) / 3) / 16 * 16;
    TZmWriteFrame w;
    if (!BuildRuleWrite(uid, station, rule, number, dataType, w)) continue;
    std::vector<TZmRegItem> regs;
    const int32_t block = rule->BlockSize > 1 ? rule->BlockSize : 1, first = number - number % block;
    for (int32_t k = 0; k < block; ++k) regs.push_back({rule, rule->ProtocolAddress(first + k), 0x20000000, first + k});
    std::vector<TZmDeviceLinkItem> link;
    BuildReadFrames(protocol, station, regs, link);
    if (link.empty() || link.back().Map.size() < 2) continue;
    Register r{rule->FormatNumber(number), dataType, rule, number, block};
    if (dataType == 4) return r;
    if (bit.Address.empty()) bit = r;
  }
  return bit;
}

class CommFixture : public PanelFixture {
protected:
  // Port `index` of the project runs `protocol` at `baud` (8N1 unless
  // `setup1` says otherwise), with a timeout in ms and a retry count.
  TZmDevice* Port(uint32_t protocol, int32_t index = 0, uint32_t baud = 9600, uint32_t timeout = 100, uint32_t retries = 0,
                  uint32_t setup1 = 0x00000300)
  {
    TZmDevice* d = root->Devices->Device(index);
    const TZmProtocol* p = TZmControllerDB::Global().FindProtocol(protocol);
    EXPECT_TRUE(d && p) << protocol;
    if (!d || !p) return d;
    d->SetProtocol(p);
    d->CommSetup.setup0 = baud;
    d->CommSetup.setup1 = setup1;
    d->CommSetup.timeout = timeout;
    d->CommSetup.reTryCnt = retries;
    return d;
  }
  // A station of the protocol's first controller at a bus number.
  TZmStation* Station(TZmDevice* d, uint32_t busNumber)
  {
    TZmStation* s = TZmStation::Create(d);
    s->StationNum = busNumber;
    if (const TZmProtocol* p = d->Protocol(); p && !p->ControllerRefs.empty()) s->SetController(p->ControllerRefs[0]);
    return s;
  }
  // Alarm scans from the start, every second.
  void FastAlarmScan()
  {
    root->Alarms->StartTime = 0;
    root->Alarms->IntervalTime = 1000;
  }
  TZmNum* Show(TZmScene* scene, const std::string& address, int32_t top = 0)
  {
    auto* n = Add<TZmNum>(scene, 0, top, 60, top + 15);
    n->ReadValue->ReadValue->Expression = address;
    n->ReadValue->DataType = 4;
    return n;
  }
  TZmEditNum* Entry(TZmScene* scene, const std::string& address, int32_t dataType = 4, int32_t top = 100)
  {
    auto* e = Add<TZmEditNum>(scene, 100, top, 160, top + 15);
    e->WriteValue->DataType = static_cast<uint32_t>(dataType);
    e->WriteValue->ReadValue->Expression = address;
    e->WriteValue->WriteValue->Expression = address;
    return e;
  }

  // The simulator with panel port `port` on end 0 of the line and `answer`
  // behind end 1 (none: the test reads end 1 itself). Peers act at the
  // start of every simulated millisecond.
  void StartOnLine(const std::vector<uint8_t>& image, TZmLinePeer::Answerer answer, int32_t port = 0)
  {
    sim = std::make_unique<TZmSimulator>();
    std::string error;
    ASSERT_TRUE(sim->LoadImage(image, error)) << error;
    auto end = std::make_unique<TZmPairLine>(line, 0);
    panelEnd = end.get();
    sim->SetLine(port, std::move(end));
    if (answer) peer = std::make_unique<TZmLinePeer>(line, 1, std::move(answer));
    else peer.reset();
    sim->EachMillisecond.push_back([this](uint64_t now) {
      line.Advance(1000);
      if (peer) peer->Poll();
      if (EachMs) EachMs(now);
    });
    sim->Start();
  }
  void StartWith(const std::vector<uint8_t>& image, std::unique_ptr<TZmResponder> responder, int32_t port = 0)
  {
    controller = std::move(responder);
    StartOnLine(image, controller->AsFunction(), port);
  }
  // Runs until `done` holds (true) or `ms` have passed (false).
  bool RunUntil(uint64_t ms, const std::function<bool()>& done)
  {
    for (uint64_t i = 0; i < ms; ++i) {
      if (done()) return true;
      sim->Step();
    }
    return done();
  }

  // A new project of the 240 model with a port of the protocol family `uid`,
  // the family's station and a register the family reads and writes; no
  // station or an empty address when the family's files lack them.
  struct FamilyProject {
    const TZmProtocol* Protocol = nullptr;
    TZmStation* Station = nullptr;
    Register Reg;
  };
  FamilyProject NewFamilyProject(uint32_t uid)
  {
    FamilyProject f;
    f.Protocol = TZmControllerDB::Global().FindProtocol(uid);
    if (!f.Protocol || f.Protocol->ControllerRefs.empty()) return f;
    NewProject(kModel240);
    f.Station = Station(Port(uid), static_cast<uint32_t>(f.Protocol->Station));
    f.Reg = Pick(uid, *f.Protocol, *f.Station->Controller(), *f.Station);
    return f;
  }

  RtPort& Panel(int32_t port = 0) { return rt().Comm.Ports[static_cast<size_t>(port)]; }
  // A register's value as the panel holds it (data type 4: INT16U).
  int32_t Value(const std::string& address, int32_t dataType = 4)
  {
    return RegisterRead(rt(), (Reference(address, dataType) & 0xFFFFFF) | (TypeCodeOf(dataType) << 24));
  }

  // The write record of the nth numeric entry (type 0x30002) of a scene:
  // its write value at +36, the write expression at +16 of that.
  uint32_t WriteRecord(int32_t sceneId, uint32_t nth = 0)
  {
    const uint32_t scene = FindScene(rt(), sceneId);
    const uint32_t group = ReadU32(rt(), scene + 8);
    const uint32_t n = ReadCount(rt(), group, 4);
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t object = ReadU32(rt(), group + 4 + 4 * i);
      if (ReadU32(rt(), object) != 0x30002 || nth-- > 0) continue;
      return ReadU32(rt(), ReadU32(rt(), object + 36) + 16);
    }
    ADD_FAILURE() << "scene " << sceneId << " has no such entry";
    return 0;
  }

  // Every frame of every scene's polling list of port 0, from the loaded image.
  std::vector<std::vector<uint8_t>> PollFrames()
  {
    std::vector<std::vector<uint8_t>> frames;
    const uint32_t table = rt().Header.Scenes;
    for (uint32_t s = 0, n = ReadCount(rt(), table, 4); s < n; ++s) {
      const uint32_t links = ReadU32(rt(), ReadU32(rt(), table + 4 + 4 * s) + 16);
      for (uint32_t l = 0, nl = ReadCount(rt(), links, 4); l < nl; ++l) {
        const uint32_t link = ReadU32(rt(), links + 4 + 4 * l);
        if (ReadU32(rt(), link) != 0) continue;
        for (uint32_t i = 0, ni = ReadCount(rt(), link + 4, 4); i < ni; ++i) {
          const uint32_t frame = ReadU32(rt(), ReadU32(rt(), link + 8 + 4 * i));
          std::vector<uint8_t> b(ReadU32(rt(), frame));
          VirtualRead(rt(), frame + 4, b);
          frames.push_back(b);
        }
      }
    }
    return frames;
  }
  // The frames in a port's write queue, oldest first.
  std::vector<std::vector<uint8_t>> QueuedFrames(int32_t port = 0)
  {
    std::vector<std::vector<uint8_t>> frames;
    const RtPort& p = Panel(port);
    for (uint32_t k = 0; k < p.QueueUsed;) {
      const uint32_t n = p.Queue[(p.QueueHead + k) % kRtQueueBytes];
      std::vector<uint8_t> b;
      for (uint32_t i = 1; i <= n; ++i) b.push_back(p.Queue[(p.QueueHead + k + i) % kRtQueueBytes]);
      frames.push_back(b);
      k += n + 1;
    }
    return frames;
  }

  TZmSerialPair line;
  std::unique_ptr<TZmResponder> controller;
  std::unique_ptr<TZmLinePeer> peer;
  TZmPairLine* panelEnd = nullptr;
  std::function<void(uint64_t)> EachMs;  // a test's own look at every millisecond
};
