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
#include "devices/Model.h"
#include "link/SerialPair.h"
#include "runtime/Runtime.h"
#include "sim/Lines.h"
#include "sim/Simulator.h"

#include <set>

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

// The window sends the demo into a simulated panel waiting in link mode on
// the other end of the in-memory line: the bar reaches 100 %, the message
// says so, and the panel runs what the compile manager compiled.
TEST_F(DownloadPage, TheWindowDownloadsIntoASimulatedPanel)
{
  W->Compile();
  ASSERT_TRUE(Man().Runnable());
  const std::vector<uint8_t> image = Man().Image();
  TZmSerialPair line(115200);
  TZmSimulator panel;
  std::string error;
  ASSERT_TRUE(panel.LoadImage(image, error)) << error;
  panel.Host.LoadImage(std::vector<uint8_t>(300, 0x5A));  // a panel whose image cannot run waits in link mode
  panel.SetLine(0, std::make_unique<TZmPairLine>(line, 0));
  panel.Start();
  panel.Run(20);

  TFormDownload form;
  TranslateComponent(&form);
  form.UseTimer = false;
  TZmPairChannel pc(line, 1);
  ASSERT_TRUE(form.StartOnChannel(static_cast<uint16_t>(panel.Model->ID), image, &pc, "memory"));
  form.show();
  std::set<int> seen;
  for (int ms = 0; ms < 60000 && form.Running(); ++ms) {
    line.Advance(1000);
    panel.Step();
    form.Run(1);
    seen.insert(form.pbDownload->value());
  }
  EXPECT_FALSE(form.Running());
  EXPECT_EQ(form.Transfer.GetState(), TZmDownload::kDone) << form.lblMessage->text().toStdString();
  EXPECT_EQ(form.lblMessage->text(), Text(607));
  EXPECT_EQ(form.pbDownload->value(), 100);
  EXPECT_GT(seen.size(), 20u) << "the bar moves as blocks go";
  EXPECT_TRUE(form.btnClose->isEnabled());
  SaveShot(&form, "download-done.png");
  panel.Run(200);  // the restart the download asked for
  EXPECT_EQ(panel.Runtime.Error, 0);
  EXPECT_TRUE(panel.Runtime.Status & rtRunning);
  EXPECT_EQ(SceneNumber(panel.Runtime), 1);
}
