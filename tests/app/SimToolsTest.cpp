// The simulation window with simulated controllers: the mode on the
// simulation page, the register table and the line monitor beside the
// panel. A value typed into the table reaches the panel's screen within one
// polling cycle, the values are kept beside the project and come back with
// the next start, a ramp moves the demo's bar, the monitor lists frames and
// counts, and on-line a typed value is written only after a confirmation.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "SimFixture.h"
#include "app/sim/FormHMI.h"
#include "app/sim/FormSimTools.h"
#include "app/sim/FrameSimulation.h"
#include "app/sim/SimLineMonitor.h"
#include "app/sim/SimRegisterTable.h"
#include "compiler/CompilerMan.h"
#include "sim/LineMonitor.h"
#include "sim/SimRegisters.h"

namespace fs = std::filesystem;

namespace {

void SaveShot(QWidget* w, const QString& name)
{
  QDir().mkpath(QStringLiteral(KESTRAVA_BUILD_DIR "/shots"));
  w->grab().save(QStringLiteral(KESTRAVA_BUILD_DIR "/shots/") + name);
}

// The text of a row's cell by the row's address.
QString Cell(TZmSimRegisterView* v, const QString& address, int column)
{
  const int row = v->RowOf(address);
  return row < 0 ? QString() : v->tvRegisters->topLevelItem(row)->text(column);
}

class SimTools : public SimPages {
protected:
  // F9 in a mode.
  TFormHMI* Simulate(bool controllers, bool online = false)
  {
    Man().Simulation.OffLine = !online;
    Man().Simulation.Controllers = controllers;
    TFormHMI* form = SimPages::Simulate();
    tools = SimToolsOf(form);
    EXPECT_NE(tools, nullptr);
    return form;
  }
  // The demo's overview shows the level as its first number display: the
  // panel holds `value` in 0:HR12.
  int32_t PanelLevel(TFormHMI* form)
  {
    int64_t v = -1;
    form->Session.WithTools([&](const TZmSimTools& t) {
      if (t.Table) v = t.Table->PanelValue(static_cast<size_t>(t.Table->Plan().Find("0:HR12")));
    });
    return static_cast<int32_t>(v);
  }
  TFormSimTools* tools = nullptr;
};

// One polling cycle as the records show it: the longest time between two
// sends of the same request, and the longest wait for a reply, so that a
// value set just after its register's reply left still counts.
uint64_t PollingCycle(const std::deque<TZmLineRecord>& records)
{
  uint64_t cycle = 0, answer = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    if (!records[i].Out || records[i].Kind != RtSent::Request) continue;
    if (i + 1 < records.size() && !records[i + 1].Out) answer = std::max(answer, records[i + 1].Time - records[i].Time);
    for (size_t j = i + 1; j < records.size(); ++j)
      if (records[j].Out && records[j].Bytes == records[i].Bytes) {
        cycle = std::max(cycle, records[j].Time - records[i].Time);
        break;
      }
  }
  return cycle + answer;
}

}  // namespace

TEST_F(SimTools, ThePageChoosesOneOfThreeModes)
{
  W->Compile();
  auto* page = Show<TFrameSimulation>(&Man().Simulation);
  ASSERT_NE(page, nullptr);
  Man().Simulation.OffLine = true;
  Man().Simulation.Controllers = false;
  page->Bind();
  EXPECT_FALSE(page->ckbOnLine->isChecked());
  EXPECT_FALSE(page->ckbControllers->isChecked());
  page->ckbControllers->click();
  EXPECT_TRUE(Man().Simulation.Controllers);
  EXPECT_TRUE(Man().Simulation.OffLine);
  page->ckbOnLine->click();  // on-line takes the controllers' place
  EXPECT_FALSE(Man().Simulation.OffLine);
  EXPECT_FALSE(Man().Simulation.Controllers);
  EXPECT_FALSE(page->ckbControllers->isChecked());
  page->ckbControllers->click();  // and the other way round
  EXPECT_TRUE(Man().Simulation.OffLine);
  EXPECT_TRUE(Man().Simulation.Controllers);
  EXPECT_FALSE(page->ckbOnLine->isChecked());
  EXPECT_FALSE(page->cbxCom1->isEnabled());
  EXPECT_EQ(page->ckbControllers->text(), QStringLiteral("Simulated controllers"));
  SaveShot(W.get(), "simulation-page-modes.png");
}

// "Types 75 into the level register": the overview's number shows it
// within one polling cycle (and the 10 ms paint); the value is kept beside
// the project and set again at the next start.
TEST_F(SimTools, ATypedValueReachesTheScreenWithinOnePollingCycleAndIsKept)
{
  TFormHMI* form = Simulate(true);
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(tools->isVisible());
  TZmSimRegisterView* table = tools->Registers;
  form->Session.Advance(1000);
  tools->Refresh();
  // Every register the demo polls, then its panel words.
  EXPECT_GE(table->RowOf("0:HR12"), 0);
  EXPECT_GE(table->RowOf("0:C100"), 0);
  EXPECT_LT(table->RowOf("0:HR14"), 0) << "written only, never polled";
  EXPECT_TRUE(Cell(table, "0:HR12", 6).contains("Bar")) << Cell(table, "0:HR12", 6).toStdString();
  EXPECT_EQ(Cell(table, "0:HR12", 3), "0");

  uint64_t cycle = 0;
  form->Session.WithTools([&](const TZmSimTools& t) { cycle = PollingCycle(t.Monitor->Records()); });
  ASSERT_GT(cycle, 0u);
  ASSERT_TRUE(table->EditValue("0:HR12", "75"));
  EXPECT_EQ(Script->Asked.size(), 0) << "off-line nothing is asked";
  uint64_t waited = 0;
  while (PanelLevel(form) != 75 && waited < 10 * cycle) {
    form->Session.Advance(1);
    ++waited;
  }
  form->Session.Advance(10);  // the next paint
  EXPECT_LE(waited, cycle) << "the panel read the value after " << waited << " ms, a cycle is " << cycle << " ms";
  form->WindowTick();
  tools->Refresh();
  EXPECT_EQ(Cell(table, "0:HR12", 3), "75");
  EXPECT_EQ(Cell(table, "0:HR12", 4), "75");
  SaveShot(form, "simulation-controllers-75.png");
  SaveShot(tools, "simulation-tools-registers.png");

  // The values file beside the project, and the next start takes it.
  const QString values = Demo + ".sim.json";
  ASSERT_TRUE(QFile::exists(values));
  QFile f(values);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains("\"0:HR12\"")) << "kept beside the project";
  form = Simulate(true);
  form->Session.Advance(200);
  EXPECT_EQ(PanelLevel(form), 75);
}

// A ramp on the tank level, set in the source row, moves the value over
// simulated time; the line monitor lists the frames with what became of
// them and counts them per station; Pause holds the list, Clear empties
// it, Save writes it as the trace.
TEST_F(SimTools, ARampMovesTheLevelAndTheMonitorListsTheFrames)
{
  TFormHMI* form = Simulate(true);
  ASSERT_NE(form, nullptr);
  TZmSimRegisterView* table = tools->Registers;
  table->tvRegisters->setCurrentItem(table->tvRegisters->topLevelItem(table->RowOf("0:HR12")));
  Choose(table->cbxSource, TZmValueSource::Ramp);
  table->edtLow->setText("0");
  table->edtHigh->setText("100");
  table->edtPeriod->setText("4000");
  table->btnSource->click();
  std::vector<int32_t> levels;
  for (int k = 0; k < 3; ++k) {
    form->Session.Advance(1000);
    levels.push_back(PanelLevel(form));
  }
  EXPECT_LT(levels[0], levels[1]);
  EXPECT_LT(levels[1], levels[2]);
  tools->Refresh();
  EXPECT_TRUE(Cell(table, "0:HR12", 5).startsWith("Ramp")) << Cell(table, "0:HR12", 5).toStdString();

  TZmSimMonitorView* monitor = tools->Monitor;
  tools->pcTools->setCurrentIndex(1);
  const int listed = monitor->tvFrames->topLevelItemCount();
  EXPECT_GT(listed, 20);
  const QTreeWidgetItem* last = monitor->tvFrames->topLevelItem(listed - 1);
  EXPECT_TRUE(last->text(5) == "accepted" || last->text(5) == "answered") << last->text(5).toStdString();
  ASSERT_EQ(monitor->tvStations->topLevelItemCount(), 1);
  EXPECT_GT(monitor->tvStations->topLevelItem(0)->text(1).toInt(), 20);
  EXPECT_EQ(monitor->tvStations->topLevelItem(0)->text(3), "0");
  SaveShot(tools, "simulation-tools-monitor.png");
  monitor->btnPause->click();
  form->Session.Advance(500);
  tools->Refresh();
  EXPECT_EQ(monitor->tvFrames->topLevelItemCount(), listed);
  monitor->btnPause->click();  // the frames of the pause are listed then
  EXPECT_GT(monitor->tvFrames->topLevelItemCount(), listed);
  const QString trace = Dir.filePath("trace.txt");
  QString error;
  ASSERT_TRUE(monitor->SaveTo(trace, error)) << error.toStdString();
  QFile f(trace);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains("COM1  >    0  request  answered")) << "the command line's trace format";
  monitor->btnClear->click();
  EXPECT_EQ(monitor->tvFrames->topLevelItemCount(), 0);
}

// On-line the table shows what the panel read, and a typed value goes to
// the real controller only when the user says yes.
TEST_F(SimTools, OnLineAWriteIsAskedFirst)
{
  const fs::path dir = fs::temp_directory_path() / ("kestrava-simtools-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string a = (dir / "a").string(), b = (dir / "b").string();
  const pid_t socat = fork();
  if (socat == 0) {
    const std::string left = "pty,raw,echo=0,link=" + a, right = "pty,raw,echo=0,link=" + b;
    execlp("socat", "socat", left.c_str(), right.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  for (int i = 0; i < 500 && !(fs::exists(a) && fs::exists(b)); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(a));
  Man().Simulation.Com1 = a;
  TFormHMI* form = Simulate(false, true);
  ASSERT_NE(form, nullptr);
  form->Session.Advance(50);
  TZmSimRegisterView* table = tools->Registers;
  EXPECT_TRUE(table->lblMode->text().startsWith("On-line"));
  auto writes = [&] {
    uint32_t n = 0;
    form->Session.WithTools([&](const TZmSimTools& t) { n = t.Sim->Runtime.Comm.Ports[0].Count.Writes; });
    return n;
  };
  Script->Answers = {ZmMb::IdNo};
  ASSERT_TRUE(table->EditValue("0:HR12", "33"));
  ASSERT_EQ(Script->Asked.size(), 1);
  EXPECT_TRUE(Script->Asked[0].contains("Write 33 to 0:HR12")) << Script->Asked[0].toStdString();
  EXPECT_EQ(writes(), 0u);
  Script->Answers = {ZmMb::IdYes};
  ASSERT_TRUE(table->EditValue("0:HR12", "33"));
  EXPECT_EQ(writes(), 1u);
  EXPECT_FALSE(QFile::exists(Demo + ".sim.json")) << "a write to a real controller is no simulated value";
  form->Stop();
  kill(socat, SIGTERM);
  waitpid(socat, nullptr, 0);
  fs::remove_all(dir);
}
