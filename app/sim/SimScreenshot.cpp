/*
 * Runs one scripted simulation for the command line, driven by a 20 ms timer. Poll waits until the
 * project is open, starts the simulation as F9 does, and hands every later tick to Step. Step
 * sends the clicks and PC keys whose wall-clock time has come and types register edits once the
 * panel's simulated time reaches them. When the asked time has passed, Step saves the pictures,
 * prints the scene and time, and calls Finish, which stops the timer and quits. Result, read
 * through ExitCode, stays 1 unless Step reaches its end.
 */
#include "app/sim/SimScreenshot.h"

#include <QApplication>
#include <QDateTime>
#include <QMouseEvent>
#include <QPixmap>
#include <QTextStream>
#include <QTimer>

#include "app/shell/MainWindow.h"
#include "app/shell/ScriptJob.h"
#include "app/sim/FormHMI.h"
#include "app/sim/FormSimTools.h"
#include "app/sim/SimRegisterTable.h"
#include "compiler/CompilerMan.h"
#include "app/sim/FrameSimulation.h"
#include "devices/Model.h"
#include "sim/Simulator.h"

namespace {
constexpr int kStepMs = 20;
// With 20 ms steps, 1500 waits make the 30 s limit handed to ProjectOpen.
constexpr int kGiveUpSteps = 1500;  // 30 s for a project to open
}  // namespace

bool TZmSimScreenshotJob::ParseClicks(const QString& text, std::vector<Click>& clicks)
{
  clicks.clear();
  for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const qsizetype colon = item.indexOf(QLatin1Char(':'));
    bool ok = false;
    const int ms = colon > 0 ? item.left(colon).trimmed().toInt(&ok) : 0;
    // A missing colon, or one at the start, leaves ok false and fails the whole text. So does a
    // negative time or nothing after the colon.
    if (!ok || ms < 0 || colon + 1 >= item.size()) return false;
    clicks.push_back({ms, item.mid(colon + 1).trimmed()});
  }
  // Clicks are sorted by time, and equal times keep their written order: "500:F1,200:#3" gives #3
  // at 200, then F1 at 500. An empty text gives no clicks and true.
  std::stable_sort(clicks.begin(), clicks.end(), [](const Click& a, const Click& b) { return a.Ms < b.Ms; });
  return true;
}

bool TZmSimScreenshotJob::ParseEdits(const QString& text, std::vector<Edit>& edits)
{
  edits.clear();
  for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    // The first colon ends the time and the last equals sign starts the value, so the address may
    // hold colons: "1000:0:HR12=5" gives 1000, "0:HR12" and "5".
    const qsizetype colon = item.indexOf(QLatin1Char(':')), equals = item.lastIndexOf(QLatin1Char('='));
    bool ok = false;
    const int ms = colon > 0 ? item.left(colon).trimmed().toInt(&ok) : 0;
    // Requiring equals at least two past the colon keeps the address at least one character long.
    // The value must not be empty.
    if (!ok || ms < 0 || equals < colon + 2 || equals + 1 >= item.size()) return false;
    edits.push_back({ms, item.mid(colon + 1, equals - colon - 1).trimmed(), item.mid(equals + 1).trimmed()});
  }
  std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.Ms < b.Ms; });
  return true;
}

TZmSimScreenshotJob::TZmSimScreenshotJob(TFormMain* window, Request request) : Window(window), Wanted(std::move(request))
{
  Timer = new QTimer(this);
  Timer->setInterval(kStepMs);
  connect(Timer, &QTimer::timeout, this, &TZmSimScreenshotJob::Poll);
  Timer->start();
}

TFormHMI* TZmSimScreenshotJob::Form() const
{
  auto it = Window->Pages.find(QStringLiteral("TFrameSimulation"));
  auto* page = it == Window->Pages.end() ? nullptr : dynamic_cast<TFrameSimulation*>(it->second);
  return page ? page->FormHMI : nullptr;
}

void TZmSimScreenshotJob::Poll()
{
  QString why;
  // A negative result gives up with why, and zero means still waiting. After Finish, the return
  // below still runs.
  const int open = TZmKeyScriptJob::ProjectOpen(Window, Waited, kGiveUpSteps, 50, why);
  if (open < 0) Finish(1, why);
  if (open <= 0) return;
  // The first tick with an open project starts the simulation and returns, and stepping begins on
  // the next tick. StartedAt counts wall-clock time from here.
  if (!Started) {
    Started = true;
    if (Wanted.Controllers) {
      // As the user picks the mode on the simulation page.
      Window->CompilerMan->Simulation.OffLine = true;
      Window->CompilerMan->Simulation.Controllers = true;
    }
    // As the user starts it: F9.
    if (!Window->Simulate() || !Form() || !Form()->Session.Running()) {
      Finish(1, QStringLiteral("the simulation did not start (see the compile page's messages)"));
      return;
    }
    StartedAt = QDateTime::currentMSecsSinceEpoch();
    return;
  }
  Step();
}

void TZmSimScreenshotJob::Step()
{
  TFormHMI* form = Form();
  if (!form) return Finish(1, QStringLiteral("the simulation window is gone"));
  const qint64 now = QDateTime::currentMSecsSinceEpoch() - StartedAt;
  // Clicks as the mouse makes them: down on the key's middle, up 100 ms later.
  while (NextClick < Wanted.Clicks.size() && Wanted.Clicks[NextClick].Ms <= now) {
    const Click& c = Wanted.Clicks[NextClick++];
    // No model, or a key caption the model lacks, ends the job with an error.
    const int32_t key = form->Model ? FindModelKey(*form->Model, c.Key.toStdString()) : -1;
    if (key < 0 || static_cast<size_t>(key) >= form->Model->Keys.size())
      return Finish(1, QStringLiteral("the panel has no key %1").arg(c.Key));
    const TZmRectValue r = form->Model->Keys[static_cast<size_t>(key)].second.Rect();
    // This is the key rectangle's middle scaled by Zoom in percent: Left 10 and Right 50 at zoom
    // 200 give x = (10+50)/2*200/100 = 60.
    const QPointF at((r.Left + r.Right) / 2 * form->Zoom / 100, (r.Top + r.Bottom) / 2 * form->Zoom / 100);
    QMouseEvent down(QEvent::MouseButtonPress, at, form->pnlPanel->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->pnlPanel, &down);
    // Because the release is tied to the form, it is dropped if the form goes first.
    QTimer::singleShot(100, form, [form, at] {
      QMouseEvent up(QEvent::MouseButtonRelease, at, form->pnlPanel->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(form->pnlPanel, &up);
    });
  }
  // A key may open a message and not return until it closes: it is typed
  // from a call of its own, so this timer runs on and a later key can
  // answer the message.
  while (NextKey < Wanted.Keys.size() && Wanted.Keys[NextKey].Ms <= now) {
    const TZmScriptKey key = Wanted.Keys[NextKey++];
    QTimer::singleShot(0, this, [this, key] {
      // A key falling due after the job has finished is skipped, because the timer is no longer
      // active.
      if (Timer->isActive() && !SendScriptKey(key)) Finish(1, QStringLiteral("no window has the keyboard focus"));
    });
  }
  // Values typed into the register table when the panel's time has come.
  TZmSimView view;
  form->Session.Read(view, 0);
  TFormSimTools* tools = SimToolsOf(form);
  // Edits follow the panel's simulated time, while clicks and keys follow the wall clock. Several
  // due edits are typed in one step.
  while (NextEdit < Wanted.Edits.size() && static_cast<uint64_t>(Wanted.Edits[NextEdit].Ms) <= view.Time) {
    const Edit& e = Wanted.Edits[NextEdit++];
    if (!tools || !tools->Registers->EditValue(e.Address, e.Value))
      return Finish(1, QStringLiteral("the register table has no register %1 to set").arg(e.Address));
    form->Session.Read(view, 0);
    // The picture keeps its distance to the edit in the panel's time.
    EditLag = view.Time - static_cast<uint64_t>(e.Ms);
    QTextStream(stdout) << "edit " << e.Address << " at " << view.Time << "\n";
  }
  if (now < Wanted.Ms) return;
  // With edits, the pictures also wait until every edit is made and simulated time has reached Ms
  // plus the last lag.
  if (!Wanted.Edits.empty() && (NextEdit < Wanted.Edits.size() || view.Time < static_cast<uint64_t>(Wanted.Ms) + EditLag)) return;
  Timer->stop();
  form->WindowTick();
  if (!form->grab().save(Wanted.Window, "PNG")) return Finish(1, QStringLiteral("cannot write %1").arg(Wanted.Window));
  if (!Wanted.Panel.isEmpty() && !form->Display.save(Wanted.Panel, "PNG"))
    return Finish(1, QStringLiteral("cannot write %1").arg(Wanted.Panel));
  // The tools picture is taken only when a path was given, and the tools window is refreshed
  // first.
  if (!Wanted.Tools.isEmpty()) {
    if (!tools) return Finish(1, QStringLiteral("the simulation has no register table"));
    tools->Refresh();
    if (!tools->grab().save(Wanted.Tools, "PNG")) return Finish(1, QStringLiteral("cannot write %1").arg(Wanted.Tools));
  }
  form->Session.Read(view, 0);
  QTextStream(stdout) << "simulation scene " << view.Scene << " time " << view.Time << " zoom " << form->Zoom
                      << " caption " << form->windowTitle() << "\n";
  TZmKeyScriptJob::Describe(Window, form);
  Finish(0, QString());
}

void TZmSimScreenshotJob::Finish(int result, const QString& message)
{
  Timer->stop();
  Result = result;
  TZmKeyScriptJob::Quit(message);
}
