#include "app/sim/SimScreenshot.h"

#include <QApplication>
#include <QDateTime>
#include <QMouseEvent>
#include <QPixmap>
#include <QTextStream>
#include <QTimer>

#include "app/shell/MainWindow.h"
#include "app/sim/FormHMI.h"
#include "app/sim/FrameSimulation.h"
#include "devices/Model.h"
#include "sim/Simulator.h"

namespace {
constexpr int kStepMs = 20;
constexpr int kGiveUpSteps = 1500;  // 30 s for a project to open
}  // namespace

bool TZmSimScreenshotJob::ParseClicks(const QString& text, std::vector<Click>& clicks)
{
  clicks.clear();
  for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const qsizetype colon = item.indexOf(QLatin1Char(':'));
    bool ok = false;
    const int ms = colon > 0 ? item.left(colon).trimmed().toInt(&ok) : 0;
    if (!ok || ms < 0 || colon + 1 >= item.size()) return false;
    clicks.push_back({ms, item.mid(colon + 1).trimmed()});
  }
  std::stable_sort(clicks.begin(), clicks.end(), [](const Click& a, const Click& b) { return a.Ms < b.Ms; });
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
  if (!Window->HasProject() && !Window->AutoOpenFailure.isEmpty()) {
    Finish(1, Window->AutoOpenFailure);  // the project named could not be opened, and why
    return;
  }
  if (!Window->HasProject()) {
    ++Waited;
    const bool waiting = Window->TimerAutoOpen && Window->TimerAutoOpen->isActive();
    if (Waited > kGiveUpSteps || (Waited > 50 && !waiting))
      Finish(1, QStringLiteral("no project was opened (name one on the command line)"));
    return;
  }
  if (!Started) {
    Started = true;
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
    const int32_t key = form->Model ? FindModelKey(*form->Model, c.Key.toStdString()) : -1;
    if (key < 0 || static_cast<size_t>(key) >= form->Model->Keys.size())
      return Finish(1, QStringLiteral("the panel has no key %1").arg(c.Key));
    const TZmRectValue r = form->Model->Keys[static_cast<size_t>(key)].second.Rect();
    const QPointF at((r.Left + r.Right) / 2 * form->Zoom / 100, (r.Top + r.Bottom) / 2 * form->Zoom / 100);
    QMouseEvent down(QEvent::MouseButtonPress, at, form->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form, &down);
    QTimer::singleShot(100, form, [form, at] {
      QMouseEvent up(QEvent::MouseButtonRelease, at, form->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(form, &up);
    });
  }
  if (now < Wanted.Ms) return;
  Timer->stop();
  form->WindowTick();
  if (!form->grab().save(Wanted.Window, "PNG")) return Finish(1, QStringLiteral("cannot write %1").arg(Wanted.Window));
  TZmSimView view;
  form->Session.Read(view, 0);
  QTextStream(stdout) << "simulation scene " << view.Scene << " time " << view.Time << " zoom " << form->Zoom
                      << " caption " << form->windowTitle() << "\n";
  Finish(0, QString());
}

void TZmSimScreenshotJob::Finish(int result, const QString& message)
{
  Timer->stop();
  Result = result;
  if (!message.isEmpty()) QTextStream(stderr) << "kestrava: " << message << "\n";
  QTimer::singleShot(0, qApp, [] { QApplication::quit(); });
}
