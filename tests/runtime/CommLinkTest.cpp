// The panel-link slave carries a whole download: the PC side's download
// state machine, over the in-memory line at 115200 baud, writes a new image
// into a panel in link mode (asked for by a running panel, or the panel's
// own state when its image cannot run), and the panel restarts with it.
#include "CommFixture.h"
#include "link/Download.h"

namespace {

class Link : public CommFixture {
protected:
  // A panel image whose first scene is `scene`.
  std::vector<uint8_t> Image(int32_t scene)
  {
    NewProject(kModel240);
    AddScene(scene);
    return Compile();
  }
};

}  // namespace

TEST_F(Link, ADownloadReplacesTheImage)
{
  const std::vector<uint8_t> next = Image(2);
  struct Case {
    const char* what;
    std::vector<uint8_t> running;
    bool requestLinkMode;
  } cases[] = {
      {"a running panel asked into link mode", Image(1), true},
      {"a panel whose image cannot run", std::vector<uint8_t>(300, 0x5A), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    line = TZmSerialPair(115200);
    sim = std::make_unique<TZmSimulator>();
    std::string error;
    ASSERT_TRUE(sim->LoadImage(next, error)) << error;  // the panel model
    sim->Host.LoadImage(c.running);
    sim->SetLine(0, std::make_unique<TZmPairLine>(line, 0));
    sim->EachMillisecond.push_back([this](uint64_t now) {
      line.Advance(1000);
      if (EachMs) EachMs(now);
    });
    sim->Start();
    if (c.requestLinkMode) {
      sim->Run(50);
      ASSERT_EQ(SceneNumber(rt()), 1);
      rt().ModeRequest |= rtModeLink;
    }
    sim->Run(20);
    EXPECT_TRUE(rt().Status & rtStarting);
    EXPECT_TRUE(Panel().LinkSlave);

    TZmPairChannel pc(line, 1);
    TZmDownload download;
    ASSERT_TRUE(download.Start(kModel240, next, &pc, "memory", {}));
    EachMs = [&](uint64_t now) {
      if (now % 10 == 0 && download.Running()) download.Poll();
    };
    ASSERT_TRUE(RunUntil(60000, [&] { return !download.Running(); }));
    EXPECT_EQ(download.GetState(), TZmDownload::kDone) << download.Message();
    sim->Run(100);  // the restart the download asked for
    EXPECT_EQ(rt().Error, 0);
    EXPECT_TRUE(rt().Status & rtRunning);
    EXPECT_EQ(SceneNumber(rt()), 2);
    EXPECT_EQ(Panel().Count.Ignored, 0u);
    EachMs = nullptr;
  }
}
