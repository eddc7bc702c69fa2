// The download page and window: the port and the two-wire options kept in
// the settings, a port that cannot be opened said at once, and a close in
// the middle of a transfer that stops it and says so.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "PagesFixture.h"
#include "app/sim/FormDownload.h"
#include "app/sim/FrameDownloadHMI.h"
#include "compiler/CompilerMan.h"
#include "link/SerialPair.h"

namespace {

// Pictures for people to look at, beside the build's programs.
void SaveShot(QWidget* w, const QString& name)
{
  QDir().mkpath(QStringLiteral(KESTRAVA_BUILD_DIR "/shots"));
  w->grab().save(QStringLiteral(KESTRAVA_BUILD_DIR "/shots/") + name);
}

class DownloadPage : public Pages {
protected:
  TZmCompilerMan& Man() { return *W->CompilerMan; }
  TFrameDownloadHMI* Page() { return dynamic_cast<TFrameDownloadHMI*>(W->Page("TFrameDownloadHMI")); }
};

}  // namespace

TEST_F(DownloadPage, CtrlAltSCompilesAndAPortThatCannotOpenIsSaidAtOnce)
{
  Page()->Modal = false;
  Man().Download.Port = "/dev/kestrava-no-such-port";
  EXPECT_FALSE(W->DownloadImage()) << "nothing runs";
  EXPECT_FALSE(Man().Dirty) << "compiled first";
  EXPECT_EQ(W->tvProject->currentItem(), NodeOf(&Man().Download));
  TFormDownload* form = Page()->FormDownload;
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), Text(515));
  EXPECT_FALSE(form->Running());
  EXPECT_TRUE(form->lblMessage->text().startsWith("The port /dev/kestrava-no-such-port cannot be used: "));
  EXPECT_TRUE(form->lblMessage->text().endsWith("No such file or directory")) << "the system's reason";
  EXPECT_EQ(form->pbDownload->value(), 0);
  EXPECT_TRUE(form->btnClose->isEnabled());
  EXPECT_EQ(form->btnClose->text(), "Close");
  SaveShot(form, "download-port-failed.png");
  SaveShot(W.get(), "download-page.png");
}

TEST_F(DownloadPage, ClosingDuringATransferStopsItAndSaysSo)
{
  TFormDownload form;
  TranslateComponent(&form);
  form.UseTimer = false;
  TZmSerialPair line(115200);
  TZmPairChannel pc(line, 0);
  W->Compile();
  ASSERT_TRUE(form.StartOnChannel(1002, Man().Image(), &pc, "pair"));
  form.show();
  EXPECT_TRUE(form.Running());
  EXPECT_FALSE(form.btnClose->isEnabled()) << "only the window's own close stops a transfer";
  EXPECT_EQ(form.lblMessage->text(), "Connecting to the panel on pair");
  for (int ms = 0; ms < 600; ++ms) {
    line.Advance(1000);
    form.Run(1);
  }
  EXPECT_EQ(form.lblMessage->text(), "Connecting to the panel on pair.") << "one resend so far";
  SaveShot(&form, "download-connecting.png");
  form.close();
  EXPECT_TRUE(form.isVisible()) << "the first close stops the transfer and shows why";
  EXPECT_FALSE(form.Running());
  EXPECT_EQ(form.Transfer.GetState(), TZmDownload::kStopped);
  EXPECT_EQ(form.lblMessage->text(), Text(611));
  EXPECT_TRUE(form.btnClose->isEnabled());
  SaveShot(&form, "download-stopped.png");
  const int64_t sent = form.Transfer.RequestsSent();
  for (int ms = 0; ms < 2000; ++ms) {
    line.Advance(1000);
    form.Run(1);
  }
  EXPECT_EQ(form.Transfer.RequestsSent(), sent) << "nothing more is sent";
  // Only identify requests went out: the panel's memory was never touched.
  std::vector<uint8_t> got(4096);
  got.resize(line.Read(1, got.data(), 4096));
  EXPECT_EQ(got.size(), size_t(sent) * TZmDownload::IdentifyFrame().size());
  form.btnClose->click();
  EXPECT_FALSE(form.isVisible());
}

TEST_F(DownloadPage, ThePortAndTheTwoWireOptionsAreKeptInTheSettings)
{
  W->Compile();
  auto* page = Show<TFrameDownloadHMI>(&Man().Download);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->gbxCaption->title(), Text(515));
  Type(page->cbxPort, "/dev/ttyUSB7 - (USB serial adapter)");
  EXPECT_EQ(Man().Download.Port, "/dev/ttyUSB7") << "only the bare port name";
  page->ckbDropEcho->click();
  page->ckbRtsEnable->click();
  EXPECT_TRUE(Man().Download.DropEcho);
  EXPECT_TRUE(Man().Download.RtsTransmitEnable);
  Man().Simulation.Com1 = "/dev/pts/9";
  Man().Simulation.OffLine = true;
  W.reset();  // the settings are written back when the window goes
  TZmAppSettings s;
  TZmRegistry r(TZmRegistry::Read);
  s.Exchange(r);
  EXPECT_EQ(s.Port, "/dev/ttyUSB7");
  EXPECT_EQ(s.DropEcho, 1);
  EXPECT_EQ(s.RtsTransmitEnable, 1);
  EXPECT_EQ(s.Com1, "/dev/pts/9");
  EXPECT_EQ(s.OffLine, 1);
  // ... and read by the next window.
  TFormMain again;
  EXPECT_EQ(again.CompilerMan->Download.Port, "/dev/ttyUSB7");
  EXPECT_TRUE(again.CompilerMan->Download.DropEcho);
  EXPECT_TRUE(again.CompilerMan->Simulation.OffLine);
}
