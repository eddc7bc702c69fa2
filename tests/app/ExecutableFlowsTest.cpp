// What a user does with the real editor, typed on its keyboard (offscreen,
// through its own main): Ctrl+Alt+S shows the Download page and sends
// nothing until Enter on Start, then the image reaches a simulated panel;
// the simulation window after a port error; a PC key on the simulated
// panel; the start panel after Ctrl+W.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "ProgramRun.h"

namespace {

// A pair of pseudo-terminals made by socat, stopped by its process id.
struct Ptys {
  // Starts socat in a child process with two raw pseudo-terminals linked to dir/panel and dir/pc,
  // then polls for both links up to 500 times at 10 ms, about 5 s; if socat cannot start, the
  // links never appear and Ready reports false.
  explicit Ptys(const QString& dir) : A(dir + "/panel"), B(dir + "/pc")
  {
    // A failed fork leaves Pid at -1, so Ready is false and the destructor kills nothing.
    Pid = fork();
    if (Pid == 0) {
      const std::string left = "pty,raw,echo=0,link=" + A.toStdString(), right = "pty,raw,echo=0,link=" + B.toStdString();
      // execlp's variable argument list must end with a null pointer of type char*.
      execlp("socat", "socat", left.c_str(), right.c_str(), static_cast<char*>(nullptr));
      // Reached only when exec fails; _exit leaves the child without running the exit handlers it
      // inherited from the test process.
      _exit(127);
    }
    for (int i = 0; i < 500 && !(QFile::exists(A) && QFile::exists(B)); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~Ptys()
  {
    if (Pid > 0) {
      kill(Pid, SIGTERM);
      // Waiting reaps socat, so no finished child is left behind by a test.
      waitpid(Pid, nullptr, 0);
    }
  }
  bool Ready() const { return Pid > 0 && QFile::exists(A) && QFile::exists(B); }
  // A is the end given to the editor as its port; B is the far end that the test reads or a
  // simulated panel opens.
  QString A, B;
  pid_t Pid = -1;
};

class ExecutableFlows : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(Home.isValid());
    Demo = Home.filePath("demo.ksv");
    ASSERT_TRUE(QFile::copy(BuildDataRoot() + "/demo/demo.ksv", Demo));
  }
  // A value of the editor's settings in that home.
  void Set(const QString& key, const QVariant& value)
  {
    // The file lies under the temporary home the programs are started with; QSettings writes it
    // when s goes out of scope, so the value is on disk before the next Start.
    QSettings s(Home.filePath("config/Zm/Kestrava.conf"), QSettings::IniFormat);
    s.setValue(key, value);
  }
  // Returns the rest of the first line that begins with head and a space, or an empty string: head
  // "node" in "node Download" gives "Download".
  static QString Line(const QString& out, const QString& head)
  {
    for (const QString& l : out.split('\n'))
      if (l.startsWith(head + ' ')) return l.mid(head.size() + 1);
    return {};
  }
  // Returns the which-th "x,y wxh" group in text, counted from 0: a text "10,20 300x200" with
  // which 0 gives QRect(10,20,300,200); fewer groups give an empty rectangle, which the callers
  // reject.
  static QRect RectIn(const QString& text, int which)
  {
    static const QRegularExpression re(QStringLiteral(R"((-?\d+),(-?\d+) (\d+)x(\d+))"));
    auto it = re.globalMatch(text);
    for (int i = 0; it.hasNext(); ++i) {
      const auto m = it.next();
      if (i == which) return {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt()};
    }
    return {};
  }
  QTemporaryDir Home;
  QString Demo;
};

}  // namespace

TEST_F(ExecutableFlows, CtrlAltSShowsTheDownloadPageAndOnlyEnterOnStartSends)
{
  Ptys pty(Home.path());
  ASSERT_TRUE(pty.Ready());
  // The editor's port is the socat end A, so anything it sends arrives at B.
  Set("v1.0/VCOM/PORT", pty.A);
  // The far end, read by the test: nothing may arrive.
  const int far = ::open(pty.B.toLocal8Bit().constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  // B was opened without blocking, so a read with nothing waiting returns -1 at once instead of
  // hanging the test.
  ASSERT_GE(far, 0);
  // Ctrl+Alt+S alone, with no Return: the Download page must show with its Start button focused
  // while no transfer begins.
  const ProgramRun shown = Start("kestrava", {"--screenshot", Home.filePath("page.png"), "--keys", "300:Ctrl+Alt+S", "--at", "2500", Demo},
                                 Home.path());
  ASSERT_EQ(shown.Code, 0) << shown.Err.toStdString();
  EXPECT_EQ(Line(shown.Out, "node"), "Download") << shown.Out.toStdString();
  EXPECT_TRUE(Line(shown.Out, "page").startsWith("FrameDownloadHMI ")) << shown.Out.toStdString();
  EXPECT_EQ(Line(shown.Out, "focus"), "btnDownload in FormMain") << "Enter would start; nothing has";
  EXPECT_TRUE(Line(shown.Out, "window").startsWith("FormMain ")) << "no download window";
  char byte;
  EXPECT_EQ(::read(far, &byte, 1), -1) << "the port received nothing";
  ::close(far);
  ASSERT_FALSE(QImage(Home.filePath("page.png")).isNull());

  // With Enter on Start the image goes to a simulated panel waiting in
  // download mode on the far end.
  const QString other = Home.filePath("other.ksv"), state = Home.filePath("panel.json");
  ASSERT_EQ(Start("kestrava-cli", {"new", "--model", "KP240", "-o", other}, Home.path()).Code, 0);
  QProcess panel;
  // The panel gets the same environment as programs run through Start, so it uses the same home.
  panel.setProcessEnvironment(ProgramEnvironment(Home.path()));
  // The panel opens B in link mode and writes its state to panel.json.
  panel.start(QStringLiteral(KESTRAVA_BUILD_DIR "/kestrava-cli"),
              {"simulate", other, "--port1", pty.B, "--link-mode", "--for", "600000", "--state", state});
  ASSERT_TRUE(panel.waitForStarted(10000));
  // Gives the panel time to open B before the editor starts sending.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // Return at 1000 works the focused Start button; the later --at time leaves room for the whole
  // transfer.
  const ProgramRun sent = Start("kestrava", {"--screenshot", Home.filePath("download.png"), "--keys",
                                             "300:Ctrl+Alt+S,1000:Return", "--at", "60000", Demo},
                                Home.path());
  ::kill(static_cast<pid_t>(panel.processId()), SIGTERM);
  // The panel is stopped and waited for before its state file is read.
  panel.waitForFinished(10000);
  ASSERT_EQ(sent.Code, 0) << sent.Err.toStdString();
  EXPECT_TRUE(Line(sent.Out, "window").startsWith("FormDownload ")) << sent.Out.toStdString();
  EXPECT_EQ(Line(sent.Out, "download"), "100% The download is complete.") << sent.Out.toStdString();
  // The panel holds the image the editor compiled.
  const ProgramRun compiled = Start("kestrava-cli", {"compile", Demo, "-o", Home.filePath("demo.img")}, Home.path());
  // The command line compiles the same project, so the size of its image is the length the panel
  // must hold.
  ASSERT_EQ(compiled.Code, 0) << compiled.Err.toStdString();
  QFile json(state);
  ASSERT_TRUE(json.open(QIODevice::ReadOnly));
  const QString held = QString::fromUtf8(json.readAll());
  const qint64 size = QFileInfo(Home.filePath("demo.img")).size();
  // The length must sit inside the "image" object, since [^}]* cannot pass that object's closing
  // brace; a length elsewhere in the state does not count.
  EXPECT_TRUE(held.contains(QRegularExpression(QStringLiteral("\"image\": \\{[^}]*\"length\": %1").arg(size)))) << held.left(400).toStdString();
}

TEST_F(ExecutableFlows, TheSimulationWindowIsInFrontWithTheFocusAfterAPortError)
{
  // A port that does not exist makes the simulation report an error, which the Return below
  // answers.
  Set("v1.0/VCOM/COM1", "/dev/kestrava-no-such-port");
  Set("v1.0/VCOM/OffLine", QByteArray(4, '\0'));
  // Return answers the port's message; the window then has the keyboard.
  const ProgramRun run = Start("kestrava", {"--screenshot", Home.filePath("sim.png"), "--simulate", "2500", "--keys",
                                            "1000:Return", Demo},
                               Home.path());
  ASSERT_EQ(run.Code, 0) << run.Err.toStdString();
  EXPECT_TRUE(run.Out.contains("simulation scene 1 ")) << run.Out.toStdString();
  EXPECT_EQ(Line(run.Out, "focus"), "pnlPanel in FormHMI") << run.Out.toStdString();
  // The simulation window is the first rectangle on the window line; the menu and tool bar area is
  // the second rectangle on the editor line.
  const QRect window = RectIn(Line(run.Out, "window"), 0), bars = RectIn(Line(run.Out, "editor"), 1);
  ASSERT_FALSE(window.isEmpty()) << run.Out.toStdString();
  ASSERT_FALSE(bars.isEmpty()) << run.Out.toStdString();
  EXPECT_FALSE(window.intersects(bars)) << "never over the editor's menu and tool bar: " << run.Out.toStdString();
  const QImage shot(Home.filePath("sim.png"));
  // The screenshot is of the simulation window alone, so its size matches that window's.
  EXPECT_EQ(shot.size(), window.size());
}

TEST_F(ExecutableFlows, APcKeyOnTheSimulatedPanelWorksItsKey)
{
  // F2 from the keyboard, with the simulation running, must switch the panel to scene 2.
  const ProgramRun run = Start("kestrava", {"--screenshot", Home.filePath("sim-key.png"), "--simulate", "1500", "--keys",
                                            "400:F2", Demo},
                               Home.path());
  ASSERT_EQ(run.Code, 0) << run.Err.toStdString();
  EXPECT_TRUE(run.Out.contains("simulation scene 2 ")) << run.Out.toStdString();
  EXPECT_TRUE(run.Out.contains("caption 2 : Pumps")) << run.Out.toStdString();
  EXPECT_EQ(Line(run.Out, "focus"), "pnlPanel in FormHMI");
}

TEST_F(ExecutableFlows, TheStartPanelListsTheRecentProjectsAfterCtrlW)
{
  const QString other = Home.filePath("other.ksv");
  ASSERT_TRUE(QFile::copy(Demo, other));
  // Recent paths, each ended by CR LF, in the order the start panel must list them: other first,
  // then the demo.
  Set("v1.0/RecentProject", other + "\r\n" + Demo + "\r\n");
  // Without a project argument the most recent one opens; Ctrl+W closes it, leaving the start
  // panel.
  const ProgramRun run = Start("kestrava", {"--screenshot", Home.filePath("start.png"), "--keys", "300:Ctrl+W"}, Home.path());
  ASSERT_EQ(run.Code, 0) << run.Err.toStdString();
  EXPECT_TRUE(run.Out.contains("\nstart panel\n")) << run.Out.toStdString();
  // The panel shows folders with the platform's separators.
  const QString dir = QDir::toNativeSeparators(Home.path());
  EXPECT_TRUE(run.Out.contains("recent 1   other.ksv   " + dir + "\nrecent 2   demo.ksv   " + dir + "\n")) << run.Out.toStdString();
  EXPECT_EQ(Line(run.Out, "window").section(" caption ", 1), "Kestrava") << "no project is open";
  EXPECT_FALSE(QImage(Home.filePath("start.png")).isNull());
}

// A keyboard user: the start panel has the focus on New, Tab moves on, and
// Enter works the focused entry as a click does.
TEST_F(ExecutableFlows, TheStartPanelWorksFromTheKeyboard)
{
  // Shift works no entry, so the reported focus is where the start panel puts it.
  const ProgramRun first = Start("kestrava", {"--screenshot", Home.filePath("start.png"), "--keys", "200:Shift"}, Home.path());
  ASSERT_EQ(first.Code, 0) << first.Err.toStdString();
  EXPECT_EQ(Line(first.Out, "focus"), "btnStartNew in FormMain");
  // Two Tabs move past New; Return then works that entry, which here ends with an Untitled project
  // open.
  const ProgramRun demo = Start(
      "kestrava", {"--screenshot", Home.filePath("demo.png"), "--keys", "200:Tab,400:Tab,600:Return", "--at", "2500"},
      Home.path());
  ASSERT_EQ(demo.Code, 0) << demo.Err.toStdString();
  EXPECT_EQ(Line(demo.Out, "window").section(" caption ", 1), "Kestrava : [Untitled]") << demo.Out.toStdString();
  EXPECT_EQ(Line(demo.Out, "node"), "KP240 : Pump station");
}
