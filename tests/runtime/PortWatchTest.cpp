// What a host sees of the engine's ports: a controller that answers and one
// that does not, told apart by the requests the compiler made for each
// station, and a silent controller that starts answering again.
#include "CommFixture.h"
#include "sim/PortWatch.h"

namespace {
constexpr uint32_t kRtu = 1060208397;
enum { kHolding = 2 };

class PortWatch : public CommFixture {
protected:
  // Stations 0 (bus 1) and 1 (bus 2) on port 0, each polled for HR10.
  std::vector<uint8_t> TwoStations()
  {
    TZmDevice* d = Port(kRtu, 0, 9600, 100, 1);
    Station(d, 1);
    Station(d, 2);
    TZmScene* s = AddScene(1);
    Show(s, "0:HR10");
    Show(s, "1:HR10", 20);
    return Compile();
  }
  // The latest outcome of each station's requests: 1 answered, 0 given up,
  // -1 none yet.
  std::map<int32_t, int> Outcomes()
  {
    std::map<int32_t, std::pair<uint64_t, int>> latest;
    for (const TZmPolledFrame& f : compiler.PolledFrames) {
      auto& l = latest.try_emplace(f.Station, std::make_pair(uint64_t(0), -1)).first->second;
      for (const TZmPortWatch::Request& r : watch.Ports()[0].Requests)
        if (r.Frame == f.Frame && r.Sequence > l.first) l = {r.Sequence, r.Answered ? 1 : 0};
    }
    std::map<int32_t, int> out;
    for (const auto& [id, l] : latest) out[id] = l.second;
    return out;
  }
  void Run(uint64_t ms)
  {
    for (uint64_t i = 0; i < ms; ++i) {
      watch.Before(rt());
      sim->Step();
      watch.After(rt());
    }
  }
  TZmPortWatch watch;
};

}  // namespace

TEST_F(PortWatch, TheStationThatDoesNotAnswerIsTheOneWhoseRequestsAreGivenUp)
{
  const std::vector<uint8_t> image = TwoStations();
  // The compiler says which request asks which station.
  std::set<int32_t> stations;
  for (const TZmPolledFrame& f : compiler.PolledFrames) {
    EXPECT_EQ(f.Port, 0);
    ASSERT_FALSE(f.Frame.empty());
    EXPECT_EQ(f.Frame[0], f.Station + 1) << "an RTU request starts with the station's bus number";
    stations.insert(f.Station);
  }
  EXPECT_EQ(stations, (std::set<int32_t>{0, 1}));

  // Only bus 1 has a controller.
  StartWith(image, MakeResponder(kRtu, 1));
  Run(3000);
  const TZmPortWatch::Port& p = watch.Ports()[0];
  EXPECT_TRUE(p.Active);
  EXPECT_FALSE(p.Slave);
  EXPECT_EQ(p.Count.Sent, Panel().Count.Sent) << "the engine's own counters";
  EXPECT_GT(p.Count.Replies, 3u);
  EXPECT_GT(p.Count.Timeouts, 3u);
  EXPECT_EQ(Outcomes(), (std::map<int32_t, int>{{0, 1}, {1, 0}}));

  // The first one falls silent as well; the other one answers again.
  peer->Silent = true;
  Run(2000);
  EXPECT_EQ(Outcomes(), (std::map<int32_t, int>{{0, 0}, {1, 0}}));
  controller->Station = 2;
  peer->Silent = false;
  Run(2000);
  EXPECT_EQ(Outcomes(), (std::map<int32_t, int>{{0, 0}, {1, 1}}));
  EXPECT_LE(p.Requests.size(), TZmPortWatch::kMaxRequests);
}
