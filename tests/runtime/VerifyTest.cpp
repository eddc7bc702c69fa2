// Start-up: the checks of VerifyImage on damaged images of our own
// compiler, and the screens the panel shows instead of a scene.
#include "PanelFixture.h"
#include "model/Controls.h"

namespace {

class Verify : public PanelFixture {
protected:
  // A one-scene image with a single label, fresh from the compiler, so that each case damages a
  // valid image.
  std::vector<uint8_t> Image()
  {
    TZmScene* s = AddScene(1);
    auto* label = Add<TZmLabel>(s, 10, 10, 100, 30);
    SetText(label->MultiTexts, "Hello");
    return Compile();
  }
  // The panel's error and what it shows after its first paint.
  int32_t Start(const std::vector<uint8_t>& image)
  {
    Run(image, 10);
    return rt().Error;
  }
};

}  // namespace

TEST_F(Verify, EachCheckFailsWithItsNumber)
{
  const std::vector<uint8_t> good = Image();
  ASSERT_EQ(Start(good), 0);
  // The good image runs and shows scene 1, the baseline for every case.
  EXPECT_TRUE(rt().Status & rtRunning);
  EXPECT_EQ(rt().SceneNumber, 1);

  struct Case {
    const char* What;
    void (*Damage)(std::vector<uint8_t>&);
    int32_t Error;
  };
  // Cases without Reseal break the header or checksum directly; cases with it recompute the seal
  // so that only the named field fails. 1025 registers pass and 1026 fail, the two sides of the
  // limit.
  const Case cases[] = {
      {"header byte changed", [](std::vector<uint8_t>& i) { i[40] ^= 1; }, rtErrHeader},
      {"image length 1 MiB", [](std::vector<uint8_t>& i) { PutU32(&i[0x38], 0x100000); Reseal(i); }, rtErrLength},
      {"body byte changed", [](std::vector<uint8_t>& i) { i[i.size() / 2] ^= 0x80; }, rtErrChecksum},
      {"last checksum byte", [](std::vector<uint8_t>& i) { i.back() ^= 1; }, rtErrChecksum},
      {"frame buffer size", [](std::vector<uint8_t>& i) { PutU32(&i[0x3C], GetU32(&i[0x3C]) + 1); Reseal(i); }, rtErrFrameBuffer},
      {"register total 1026", [](std::vector<uint8_t>& i) { PutU32(&i[0x50], 1026); Reseal(i); }, rtErrRegisters},
      {"register total 1025", [](std::vector<uint8_t>& i) { PutU32(&i[0x50], 1025); Reseal(i); }, 0},
      {"display width", [](std::vector<uint8_t>& i) { PutU32(&i[0x28], 5000); Reseal(i); }, rtErrFrameBuffer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<uint8_t> image = good;
    c.Damage(image);
    EXPECT_EQ(Start(image), c.Error);
    // The running bit is set exactly when the image verified.
    EXPECT_EQ(bool(rt().Status & rtRunning), c.Error == 0);
    // Errors 1 to 3 show the download picture, the others the error screen.
    if (c.Error >= 1 && c.Error <= 3) {
      // The frame must match the model's download picture byte for byte.
      const auto& picture = sim->Model->DownloadPicture.Image.Buffer();
      ASSERT_FALSE(picture.empty());
      EXPECT_EQ(sim->Host.FrameBytes(), picture);
    }
  }
}

TEST_F(Verify, ErrorScreensTellTheError)
{
  std::vector<uint8_t> image = Image();
  PutU32(&image[0x50], 1026);
  Reseal(image);
  Start(image);
  EXPECT_EQ(ScreenText(), (std::vector<std::string>{"PLC REG SIZE ERR"}));
  image = Image();
  PutU32(&image[0x3C], 7);
  Reseal(image);
  Start(image);
  EXPECT_EQ(ScreenText(), (std::vector<std::string>{"FRAMEBUFFER SIZE ERR"}));
  EXPECT_EQ(sim->Host.Backlight, 100);

  // Any other number: its decimal value.
  rt().Error = -2147483647 - 1;
  // Setting rtShowError by hand and painting once draws the error screen without a new start.
  rt().Status |= rtShowError;
  PaintTick(rt());
  EXPECT_EQ(ScreenText(), (std::vector<std::string>{"ErrNum:-2147483648"}));
}

TEST_F(Verify, AnImageLongerThanTheRomIsNotLoaded)
{
  std::vector<uint8_t> image = Image();
  // One byte over the model's ROM size in KiB, so the image is refused before its header is read.
  image.resize(size_t(TZmModels::Global().Find(kModel240)->ROMSize) * 1024 + 1, 0);
  Run(image, 10);
  EXPECT_FALSE(sim->ImageLoaded);
  EXPECT_EQ(rt().Error, rtErrHeader);
  // The header could not be read, yet the panel shows the download picture
  // on its own display.
  EXPECT_EQ(rt().Display.Width, 240);
  EXPECT_EQ(sim->Host.FrameBytes(), sim->Model->DownloadPicture.Image.Buffer());
}

TEST_F(Verify, EmptyRomShowsTheDownloadPictureOnThePageLayoutToo)
{
  NewProject(kModel192);
  std::vector<uint8_t> image = Image();
  // One flipped byte without Reseal; on this model it also ends in the header error.
  image[100] ^= 1;
  Run(image, 10);
  EXPECT_EQ(rt().Error, rtErrHeader);
  EXPECT_EQ(rt().Display.Format, 7);
  EXPECT_EQ(rt().Display.Frame.size(), 192u * 8);
  EXPECT_EQ(sim->Host.FrameBytes(), sim->Model->DownloadPicture.Image.Buffer());
}

TEST_F(Verify, InformationScreenAtPowerUpWithEnterHeld)
{
  // A simulator built by hand so that the key script is set before Start.
  sim = std::make_unique<TZmSimulator>();
  std::string error;
  ASSERT_TRUE(sim->LoadImage(Image(), error)) << error;
  // Key 13 is pressed at time 0 and never released, so it is held through power-up.
  sim->SetKeyScript({{0, 13, true}});
  sim->Start();
  sim->Run(10);
  EXPECT_EQ(rt().Error, 0);
  EXPECT_FALSE(rt().Status & rtRunning);  // nothing was verified
  EXPECT_EQ(ScreenText(), (std::vector<std::string>{"OS Ver:1.23", "MODEL :KP240", "SN    :03EA12345678", "Date  :2412"}));
}

TEST_F(Verify, DownloadPictureAtPowerUpWithBackHeld)
{
  sim = std::make_unique<TZmSimulator>();
  std::string error;
  ASSERT_TRUE(sim->LoadImage(Image(), error)) << error;
  // Key 6 is held from 0 to 5, so it is down at power-up and released before the run ends.
  sim->SetKeyScript({{0, 6, true}, {5, 6, false}});
  sim->Start();
  sim->Run(10);
  EXPECT_TRUE(rt().Status & rtStarting);
  EXPECT_FALSE(rt().Status & rtRunning);
  EXPECT_EQ(sim->Host.FrameBytes(), sim->Model->DownloadPicture.Image.Buffer());
  // A restart request verifies the image, whatever keys are held.
  rt().ModeRequest = rtModeRestartKeys;
  sim->Run(20);
  EXPECT_TRUE(rt().Status & rtRunning);
}
