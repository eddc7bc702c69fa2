/*
 * Builds and runs the tools window that sits beside a simulation window. PrepareSimTools builds a
 * plan from the compiled project and picks the mode. Outside on-line mode it reads the values file
 * kept beside the project. It hands all of this to the form's session, creates the tools window
 * once as a child of the form, and stores the values path in a dynamic property. ShowSimTools
 * reads that property back, starts both tabs on the session and places the window beside the form
 * within the screen's free area. After Start, a timer refreshes both tabs until the form closes or
 * hides.
 */
#include "app/sim/FormSimTools.h"

#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "app/shell/LanguageUi.h"
#include "app/sim/FormHMI.h"
#include "app/sim/SimLineMonitor.h"
#include "app/sim/SimRegisterTable.h"
#include "compiler/CompilerMan.h"
#include "model/Project.h"
#include "sim/SimPlan.h"
#include "sim/SimRegisters.h"

namespace {
constexpr int kRefreshMs = 200;
// 16 << 20 bytes is a 16 MiB cap; a larger values file is not read, so the session starts with no
// values.
constexpr qint64 kMaxValuesFile = qint64(16) << 20;
}  // namespace

// Qt::Window makes this a separate top-level window while it stays a child of the form, so
// SimToolsOf finds it with findChild and it goes when the form is deleted.
TFormSimTools::TFormSimTools(QWidget* parent) : QWidget(parent, Qt::Window)
{
  setObjectName(QStringLiteral("FormSimTools"));
  MarkFormOwner(this);
  auto* column = new QVBoxLayout(this);
  pcTools = new QTabWidget(this);
  pcTools->setObjectName(QStringLiteral("pcTools"));
  Registers = new TZmSimRegisterView(pcTools);
  Monitor = new TZmSimMonitorView(pcTools);
  pcTools->addTab(Registers, QStringLiteral("Registers"));
  pcTools->addTab(Monitor, QStringLiteral("Monitor"));
  column->addWidget(pcTools);
  resize(720, 460);
  TimerRefresh = new QTimer(this);
  TimerRefresh->setObjectName(QStringLiteral("TimerRefresh"));
  TimerRefresh->setInterval(kRefreshMs);
  // The timer is only connected here; Start decides whether it runs.
  connect(TimerRefresh, &QTimer::timeout, this, &TFormSimTools::Refresh);
  // The tools go with the simulation window.
  if (parent) parent->installEventFilter(this);
}

bool TFormSimTools::eventFilter(QObject* watched, QEvent* event)
{
  // parent() is the form the filter was installed on in the constructor; stopping the timer ends
  // refreshes while the form is gone.
  if (watched == parent() && (event->type() == QEvent::Close || event->type() == QEvent::Hide)) {
    TimerRefresh->stop();
    hide();
  }
  // The base result is returned, so the close or hide still reaches the form; the filter only
  // watches.
  return QWidget::eventFilter(watched, event);
}

void TFormSimTools::Start(TZmSimSession* session, const QString& values, bool timer)
{
  Registers->Start(session, values);
  Monitor->Start(session);
  // One refresh right away fills both tabs before the first tick, and also when `timer` is false.
  Refresh();
  if (timer) TimerRefresh->start();
}

void TFormSimTools::Refresh()
{
  Registers->Refresh();
  Monitor->Refresh();
}

TFormSimTools* SimToolsOf(TFormHMI* form) { return form ? form->findChild<TFormSimTools*>() : nullptr; }

void PrepareSimTools(TFormHMI* form, TZmCompilerMan& manager, const QString& projectFile)
{
  if (!form || !manager.Project) return;
  const TZmHMISimulation& s = manager.Simulation;
  auto plan = std::make_shared<TZmSimPlan>();
  plan->Build(*manager.Project, manager.Driver());
  // Not off-line gives Online; off-line with Controllers gives Controllers; otherwise Offline.
  const TZmSimMode mode = !s.OffLine ? TZmSimMode::Online : s.Controllers ? TZmSimMode::Controllers : TZmSimMode::Offline;
  // The values kept beside the project (set with simulated controllers
  // and off-line; on-line a value typed is a write, nothing to keep).
  QString valuesFile;
  std::string values;
  if (!projectFile.isEmpty() && mode != TZmSimMode::Online) {
    valuesFile = QString::fromStdString(SimValuesPath(projectFile.toStdString()));
    QFile f(valuesFile);
    // A file over the cap, or one that fails to open, leaves `values` empty.
    if (f.size() <= kMaxValuesFile && f.open(QIODevice::ReadOnly)) values = f.readAll().toStdString();
  }
  form->Session.SetPlan(std::move(plan), mode, std::move(values));
  TFormSimTools* tools = SimToolsOf(form);
  // An existing window is reused across runs, so translation and font are applied only when it is
  // created.
  if (!tools) {
    tools = new TFormSimTools(form);
    TranslateComponent(tools);
    ApplyLanguageFont(tools);
  }
  // Set on every prepare, so an on-line run leaves an empty path for ShowSimTools.
  tools->setProperty("valuesFile", valuesFile);
}

void ShowSimTools(TFormHMI* form, bool timers)
{
  TFormSimTools* tools = SimToolsOf(form);
  if (!tools) return;
  tools->Start(&form->Session, tools->property("valuesFile").toString(), timers);
  // Beside the simulation window, where the screen has room.
  const QRect panel = form->frameGeometry();
  // Eight pixels right of the form's frame. Example: form right edge 1500, tools width 720, screen
  // right 1919: 1508 + 720 exceeds 1919, so x becomes max(left, 1199).
  QPoint at(panel.right() + 8, panel.top());
  if (const QScreen* screen = form->screen()) {
    const QRect room = screen->availableGeometry();
    if (at.x() + tools->width() > room.right()) at.setX(std::max(room.left(), room.right() - tools->width()));
    if (at.y() + tools->height() > room.bottom()) at.setY(std::max(room.top(), room.bottom() - tools->height()));
  }
  tools->move(at);
  // The panel keeps the keyboard focus while the tools appear.
  tools->setAttribute(Qt::WA_ShowWithoutActivating);
  tools->show();
}
