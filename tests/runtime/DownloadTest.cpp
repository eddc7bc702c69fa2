// Downloads into the runtime's own panel-link slave over the in-memory line
// at 115200 baud, with the faults of real lines: the traffic of a transfer,
// the panels it must refuse, a silent panel, lost and damaged frames and
// two-wire echo. Whatever happens, a transfer that reports success has put
// exactly the image into the panel, and one that leaves anything else
// reports failure.
#include <random>

#include "CommFixture.h"
#include "link/Download.h"

namespace {

struct Frame {
  uint8_t Function = 0;
  int32_t Offset = 0;
  std::vector<uint8_t> Bytes;
};

// Splits what the PC sent into its requests (their lengths follow from the
// function code).
std::vector<Frame> Requests(const std::vector<uint8_t>& sent)
{
  std::vector<Frame> out;
  size_t i = 0;
  while (i + 4 <= sent.size()) {
    const uint8_t f = sent[i + 1];
    const size_t n = f == 0x77 ? 262 : f == 0x03 ? 8 : 6;
    if (i + n > sent.size()) break;
    Frame r;
    r.Function = f;
    // Blocks are addressed in 256-byte units; the other requests carry a word.
    r.Offset = f == 0x74 || f == 0x77 ? sent[i + 2] << 16 | sent[i + 3] << 8 : sent[i + 2] << 8 | sent[i + 3];
    r.Bytes.assign(sent.begin() + static_cast<std::ptrdiff_t>(i), sent.begin() + static_cast<std::ptrdiff_t>(i + n));
    out.push_back(std::move(r));
    i += n;
  }
  return out;
}

class Download : public CommFixture {
protected:
  // A compiled image of the 240 x 128 model whose first scene is `scene`.
  std::vector<uint8_t> Image(int32_t scene)
  {
    NewProject(kModel240);
    AddScene(scene);
    return Compile();
  }
  // A panel running `running`, asked into link mode, on end 0 of the line;
  // the PC's channel on end 1 is polled every opt.TickMs.
  void StartPanel(const std::vector<uint8_t>& running)
  {
    line = TZmSerialPair(115200);
    sim = std::make_unique<TZmSimulator>();
    std::string error;
    ASSERT_TRUE(sim->LoadImage(Image(1), error)) << error;
    sim->Host.LoadImage(running);
    sim->SetLine(0, std::make_unique<TZmPairLine>(line, 0));
    sim->EachMillisecond.push_back([this](uint64_t now) {
      line.Advance(1000);
      if (EachMs) EachMs(now);
      if (download.Running() && now % static_cast<uint64_t>(opt.TickMs) == 0) download.Poll();
    });
    sim->Start();
    sim->Run(50);
    rt().ModeRequest |= rtModeLink;
    sim->Run(20);
    ASSERT_TRUE(Panel().LinkSlave);
  }
  // Runs a whole transfer of `image` for a project of `model`.
  int32_t Transfer(const std::vector<uint8_t>& image, uint16_t model = kModel240)
  {
    line.ClearLog();
    EXPECT_TRUE(download.Start(model, image, &pc, "memory", opt));
    RunUntil(120000, [&] { return !download.Running(); });
    EXPECT_FALSE(download.Running());
    return download.GetState();
  }
  std::vector<uint8_t> Rom(size_t n)
  {
    std::vector<uint8_t> rom(n);
    sim->Host.MemoryRead(0, rom);
    return rom;
  }
  // The invariant of every run: a reported success means the panel holds
  // the image. (A failure may still have written all of it: the restart's
  // answer can be lost after the panel took it.)
  void ExpectHonest(const std::vector<uint8_t>& image)
  {
    const bool holds = Rom(image.size()) == image;
    if (download.Succeeded()) {
      EXPECT_TRUE(holds) << "success reported, but the panel holds another image";
    }
  }

  TZmDownload download;
  TZmDownload::Options opt;
  TZmPairChannel pc{line, 1};
};

}  // namespace

TEST_F(Download, TheTrafficOfA5000ByteImage)
{
  std::vector<uint8_t> image(5000);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 13 + 7);
  for (bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "1 ms ticks, answers ended at their length" : "10 ms ticks, 20 ms of silence");
    opt = {};
    if (fast) opt = {1, true};
    StartPanel(Image(1));
    ASSERT_EQ(Transfer(image), TZmDownload::kDone) << download.Message();
    EXPECT_EQ(download.Message(), "The download is complete.");
    EXPECT_EQ(download.Progress(), 100);
    EXPECT_EQ(Rom(image.size()), image);

    std::vector<Frame> sent = Requests(line.Sent(1));
    std::vector<std::pair<uint8_t, int32_t>> steps;
    for (const Frame& f : sent) steps.emplace_back(f.Function, f.Offset);
    std::vector<std::pair<uint8_t, int32_t>> expected = {{0x70, 0}, {0x03, 0xF1}, {0x74, 0}, {0x74, 4096}};
    for (int32_t o = 256; o <= 4864; o += 256) expected.emplace_back(0x77, o);
    expected.emplace_back(0x77, 0);
    expected.emplace_back(0x73, 0x10);
    EXPECT_EQ(steps, expected);
    // The last block: 136 image bytes and 120 bytes 0xFF.
    const Frame& last = sent[sent.size() - 3];
    ASSERT_EQ(last.Offset, 4864);
    EXPECT_TRUE(std::equal(image.begin() + 4864, image.end(), last.Bytes.begin() + 4));
    EXPECT_EQ(std::count(last.Bytes.begin() + 4 + 136, last.Bytes.end() - 2, 0xFF), 120);
  }
}

TEST_F(Download, APanelItMustNotWriteIsLeftAlone)
{
  const std::vector<uint8_t> running = Image(1), next = Image(2);
  struct Case {
    const char* what;
    uint16_t model;
    uint16_t firmware;
    int32_t state;
  } cases[] = {
      {"another model", 1001, 0x0123, TZmDownload::kWrongModel},
      {"firmware 0x011F", kModel240, 0x011F, TZmDownload::kFirmwareTooOld},
      {"firmware 0x0120", kModel240, 0x0120, TZmDownload::kDone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartPanel(running);
    SetWord(rt(), rtWordVersion, c.firmware);
    EXPECT_EQ(Transfer(next, c.model), c.state) << download.Message();
    EXPECT_EQ(Rom(next.size()) == next, c.state == TZmDownload::kDone);
    if (c.state != TZmDownload::kDone) {
      EXPECT_EQ(Rom(running.size()), running);
    }
  }
  EXPECT_EQ(download.FirmwareVersion(), 0x0120);
}

TEST_F(Download, ASilentPanel)
{
  const std::vector<uint8_t> next = Image(2);
  StartPanel(Image(1));
  line.SetLineFaults(0, {.Silent = true});
  EXPECT_EQ(Transfer(next), TZmDownload::kNoAnswer);
  EXPECT_EQ(download.RequestsSent(), 31);
  EXPECT_EQ(download.Message(), "The panel does not answer. Check the cable, the port and the panel's download mode.");

  // A panel that stops answering in the middle: a 262-byte write is sent
  // again after (5689 x 262) >> 16 + 501 = 523 ms.
  opt = {1, true};
  StartPanel(Image(1));
  uint64_t silentFrom = 0;
  EachMs = [&](uint64_t now) {
    if (!silentFrom && download.GetState() == TZmDownload::kWriting && download.GetOffset() == 1024) {
      line.SetLineFaults(0, {.Silent = true});
      silentFrom = now;
    }
  };
  std::vector<uint64_t> writesAt;
  size_t seen = 0;
  auto watch = EachMs;
  EachMs = [&](uint64_t now) {
    watch(now);
    const std::vector<Frame> sent = Requests(line.Sent(1));
    for (; seen < sent.size(); ++seen)
      if (sent[seen].Function == 0x77 && sent[seen].Offset == 1024) writesAt.push_back(now);
  };
  EXPECT_EQ(Transfer(next), TZmDownload::kNoAnswer);
  ASSERT_GE(writesAt.size(), 3u);
  EXPECT_EQ(writesAt[2] - writesAt[1], 523u);
  EachMs = nullptr;
  ExpectHonest(next);
}

TEST_F(Download, LostAndDamagedFramesAreSentAgain)
{
  const std::vector<uint8_t> next = Image(2);
  using F = TZmSerialPair::FrameFault;
  struct Case {
    const char* what;
    int end;         // 0: the panel's answers, 1: the PC's requests
    int32_t after;   // requests sent before the fault
    F fault;
  } cases[] = {
      {"an answer loses a byte", 0, 0, {.DropIndex = 100}},
      {"an answer with a changed byte", 0, 1, {.ChangeIndex = 4}},
      {"an erase answer cut short", 0, 3, {.DropIndex = 5}},
      {"a write answer with a changed CRC", 0, 9, {.ChangeIndex = 5, .ChangeMask = 0x01}},
      {"a write request with a changed byte", 1, 10, {.ChangeIndex = 40}},
      {"a write request loses a byte", 1, 11, {.DropIndex = 100}},
      {"an erase request loses a byte", 1, 3, {.DropIndex = 2}},
      {"garbage before an answer", 0, 13, {.Before = {0x00, 0x77}}},
      {"garbage after an answer", 0, 14, {.After = {0x55}}},
  };
  for (bool fast : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (fast ? ", 1 ms ticks" : ", 10 ms ticks"));
      opt = {};
      if (fast) opt = {1, true};
      StartPanel(Image(1));
      bool injected = false;
      EachMs = [&](uint64_t) {
        if (!injected && download.RequestsSent() > c.after) {
          line.Inject(c.end, c.fault);
          injected = true;
        }
      };
      EXPECT_EQ(Transfer(next), TZmDownload::kDone) << download.Message() << " after " << download.RequestsSent();
      EXPECT_TRUE(injected);
      ExpectHonest(next);
      EachMs = nullptr;
      sim->Run(200);  // the restart
      EXPECT_EQ(SceneNumber(rt()), 2);
    }
  }
}

TEST_F(Download, TwoWireEcho)
{
  const std::vector<uint8_t> next = Image(2);
  for (bool dropEcho : {false, true}) {
    SCOPED_TRACE(dropEcho ? "the echo dropped" : "the echo read as an answer");
    opt = {1, true};
    StartPanel(Image(1));
    line.SetLineFaults(1, {.Echo = true});
    pc.DropEcho = dropEcho;
    EXPECT_EQ(Transfer(next) == TZmDownload::kDone, dropEcho) << download.Message();
    ExpectHonest(next);
  }
  pc.DropEcho = false;
}

TEST_F(Download, RandomFaultsNeverGiveAFalseSuccess)
{
  const std::vector<uint8_t> next = Image(2);
  std::mt19937 random(20261213);
  int succeeded = 0;
  for (int run = 0; run < 12; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    opt = {1, true};
    StartPanel(Image(1));
    // One request in four, or its answer, loses or changes a byte.
    int64_t seen = -1;
    EachMs = [&](uint64_t) {
      if (download.RequestsSent() == seen) return;
      seen = download.RequestsSent();
      if (random() % 4 != 0) return;
      TZmSerialPair::FrameFault f;
      const int32_t at = static_cast<int32_t>(random() % 8);  // within every frame
      if (random() % 2) f.DropIndex = at;
      else f.ChangeIndex = at;
      line.Inject(static_cast<int>(random() % 2), f);
    };
    if (Transfer(next) == TZmDownload::kDone) ++succeeded;
    EachMs = nullptr;
    ExpectHonest(next);
  }
  // Retries repair what the line breaks, except a lost answer to the
  // restart: the panel then runs the new image and no longer answers.
  EXPECT_GE(succeeded, 10);
}
