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

// A port running the panel link takes long and broken frames without an
// answer and keeps answering good ones.
TEST_F(Link, ThePanelLinkPortSurvivesJunk)
{
  Port(1095576151, 0, 115200);
  AddScene(1);
  const auto image = Compile();
  line = TZmSerialPair(115200);
  std::vector<std::vector<uint8_t>> answers;
  StartOnLine(image, nullptr);
  SetWord(rt(), 200, 0x0102);
  auto send = [&](std::vector<uint8_t> bytes, bool crc) {
    if (crc) {
      const uint16_t c = Crc16(bytes);
      bytes.push_back(static_cast<uint8_t>(c));
      bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    line.Write(1, bytes.data(), static_cast<int32_t>(bytes.size()));
    sim->Run(60);
    uint8_t buf[600];
    const int32_t n = line.Read(1, buf, sizeof buf);
    answers.emplace_back(buf, buf + std::max(n, 0));
  };
  std::vector<uint8_t> junk(300);
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<uint8_t>(i * 37);
  send(junk, false);                                    // longer than the receive buffer
  send({1, 16, 0, 200, 0, 1, 200}, true);               // a byte count past the frame
  send(std::vector<uint8_t>(270, 0x77), true);          // an unknown function filling the receive buffer
  send({1, 3, 0, 200, 0, 1}, true);                     // a good request
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_TRUE(answers[0].empty());
  // A whole frame shorter than its byte count says: an exception, illegal value.
  EXPECT_EQ(answers[1], (std::vector<uint8_t>{1, 0x90, 3, 0x0C, 0x01}));
  EXPECT_TRUE(answers[2].empty());
  EXPECT_EQ(answers[3], (std::vector<uint8_t>{1, 3, 2, 1, 2, 0x38, 0x15}));
}
