// The download page and window: the port and the two-wire options kept in
// the settings, a port that cannot be opened said at once, and a close in
// the middle of a transfer that stops it and says so.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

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
  EXPECT_TRUE(W->DownloadImage()) << "the page shows";
  EXPECT_FALSE(Man().Dirty) << "compiled first";
  EXPECT_EQ(W->tvProject->currentItem(), NodeOf(&Man().Download));
  EXPECT_EQ(Page()->FormDownload, nullptr) << "nothing runs before Start";
  EXPECT_FALSE(Page()->StartDownload());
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

namespace {

// The panel's end of the in-memory line, counting what reaches the panel.
class CountingLine : public RtSerialLine {
public:
  CountingLine(TZmSerialPair& line, int end) : Inner(line, end) {}
  bool Configure(int32_t baud, int32_t dataBits, int32_t parity, int32_t stopBits) override
  {
    return Inner.Configure(baud, dataBits, parity, stopBits);
  }
  size_t Read(std::span<uint8_t> out) override
  {
    const size_t n = Inner.Read(out);
    Received += n;
    return n;
  }
  void Write(std::span<const uint8_t> bytes) override { Inner.Write(bytes); }
  TZmPairLine Inner;
  size_t Received = 0;
};

// A simulated panel waiting in link mode on the other end of the in-memory
// line, for the page's download.
struct LinePanel {
  explicit LinePanel(const std::vector<uint8_t>& image)
  {
    std::string error;
    EXPECT_TRUE(panel.LoadImage(image, error)) << error;
    panel.Host.LoadImage(std::vector<uint8_t>(300, 0x5A));  // an image it cannot run: it waits for a download
    auto end = std::make_unique<CountingLine>(line, 0);
    counted = end.get();
    panel.SetLine(0, std::move(end));
    panel.Start();
  }
  void Run(int ms)
  {
    for (int i = 0; i < ms; ++i) {
      line.Advance(1000);
      panel.Step();
    }
  }
  // The image body (after the header) the panel holds, block by block from
  // the first, as the download writes it.
  int64_t BodyBytesHeld(const std::vector<uint8_t>& image) const
  {
    int64_t held = 0;
    std::vector<uint8_t> block(256);
    for (size_t at = 256; at < image.size(); at += 256) {
      const size_t n = std::min<size_t>(256, image.size() - at);
      panel.Host.Read(static_cast<uint32_t>(at), std::span(block.data(), n));
      if (!std::equal(image.begin() + at, image.begin() + at + n, block.begin())) break;
      held += n;
    }
    return held;
  }
  TZmSerialPair line{115200};
  TZmSimulator panel;
  CountingLine* counted = nullptr;
};

}  // namespace

// Ctrl+Alt+S shows the page with its Start button focused and sends
// nothing; Enter on Start sends the image, and the window's percentage and
// byte count follow the bytes the panel has taken.
TEST_F(DownloadPage, CtrlAltSShowsThePageAndOnlyStartSends)
{
  W->Compile();
  ASSERT_TRUE(Man().Runnable());
  const std::vector<uint8_t> image = Man().Image();
  LinePanel p(image);
  TZmPairChannel pc(p.line, 1);
  Page()->Modal = false;
  Page()->Channel = [&] { return static_cast<TZmByteChannel*>(&pc); };
  Man().Download.Port = "memory";
  // Away from the compile node first, as a user would be.
  Show(Scene(1));
  W->activateWindow();
  QTest::keyClick(W.get(), Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
  QApplication::processEvents();
  EXPECT_EQ(W->tvProject->currentItem(), NodeOf(&Man().Download));
  EXPECT_EQ(W->tvProject->selectedItems(), QList<QTreeWidgetItem*>{NodeOf(&Man().Download)}) << "one selected row";
  auto* page = dynamic_cast<TFrameDownloadHMI*>(W->BottomPage);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), page->btnDownload) << "Enter starts from here";
  EXPECT_EQ(page->cbxPort->currentText(), "memory");
  EXPECT_TRUE(!page->FormDownload || !page->FormDownload->isVisible()) << "no download window yet";
  SaveShot(W.get(), "download-page-after-ctrl-alt-s.png");
  // The menu's command and a double click on the node do the same.
  W->actDownload->trigger();
  emit W->tvProject->itemDoubleClicked(NodeOf(&Man().Download), 0);
  p.Run(2000);
  EXPECT_EQ(p.counted->Received, 0u) << "the panel received nothing before Start";

  // Enter on the focused Start button starts.
  QTest::keyClick(page->btnDownload, Qt::Key_Return);
  TFormDownload* form = page->FormDownload;
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->Running());
  form->UseTimer = false;
  std::set<int> seen;
  int checked = 0;
  for (int ms = 0; ms < 60000 && form->Running(); ++ms) {
    p.Run(1);
    form->Run(1);
    seen.insert(form->pbDownload->value());
    if (form->Transfer.GetState() != TZmDownload::kWriting) continue;
    // Once the panel's answer is in, bar, percentage and byte count all say
    // what the panel holds.
    const int64_t held = p.BodyBytesHeld(image);
    const TZmDownload::Figures f = form->Transfer.Now();
    if (f.Done != held) continue;  // the panel wrote a block whose answer is on its way
    ++checked;
    EXPECT_EQ(form->pbDownload->value(), 30 + held * 60 / int64_t(image.size()));
    EXPECT_EQ(form->lblMessage->text(), FormatText(603, {held, int64_t(image.size())}));
  }
  EXPECT_GT(checked, int(image.size() / 256) - 2) << "every block was seen";
  EXPECT_EQ(form->Transfer.GetState(), TZmDownload::kDone) << form->lblMessage->text().toStdString();
  EXPECT_EQ(form->pbDownload->value(), 100);
  EXPECT_EQ(*seen.rbegin(), 100);
  p.Run(200);
  EXPECT_EQ(p.panel.Runtime.Error, 0) << "the panel runs what it received";
}

TEST_F(DownloadPage, WithoutAPortTheWindowSaysToChooseOne)
{
  Page()->Modal = false;
  Man().Download.Port = "";
  ASSERT_TRUE(W->DownloadImage());
  auto* page = dynamic_cast<TFrameDownloadHMI*>(W->BottomPage);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->StartDownload());
  TFormDownload* form = page->FormDownload;
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->lblMessage->text(), "Choose the port the panel is on");
  EXPECT_EQ(form->lblMessage->text(), Text(9600));
  EXPECT_FALSE(form->Running());
  EXPECT_EQ(form->pbDownload->value(), 0);
  EXPECT_TRUE(form->btnClose->isEnabled());
  SaveShot(form, "download-no-port.png");
  form->close();
}
