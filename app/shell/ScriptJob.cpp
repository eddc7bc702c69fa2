#include "app/shell/ScriptJob.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QMenuBar>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include "app/pages/FrameBase.h"
#include "app/shell/MainWindow.h"
#include "app/shell/ProjectTree.h"
#include "app/shell/StartPanel.h"
#include "app/sim/FormDownload.h"

namespace {
constexpr int kStepMs = 20;
// A window that opens no project by itself is ready after this long (its
// first activation may come a second after it shows).
constexpr qint64 kSettleMs = 1500;
constexpr qint64 kGiveUpMs = 30000;

QString Rect(const QRect& r) { return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }
QRect Global(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }
}  // namespace

TZmKeyScriptJob::TZmKeyScriptJob(TFormMain* window, Request request) : Window(window), Wanted(std::move(request))
{
  if (Wanted.At < 0) Wanted.At = (Wanted.Keys.empty() ? 0 : Wanted.Keys.back().Ms) + 1000;
  Timer = new QTimer(this);
  Timer->setInterval(kStepMs);
  connect(Timer, &QTimer::timeout, this, &TZmKeyScriptJob::Poll);
  StartedAt = QDateTime::currentMSecsSinceEpoch();
  Timer->start();
}

void TZmKeyScriptJob::Poll()
{
  if (Done) return;
  // The times count from when the window is ready: the project it opens by
  // itself is open, or none is coming.
  if (!Ready) {
    const qint64 waited = QDateTime::currentMSecsSinceEpoch() - StartedAt;
    const bool opening = Window->TimerAutoOpen && Window->TimerAutoOpen->isActive();
    if (!Window->HasProject() && (opening || waited < kSettleMs) && waited < kGiveUpMs) return;
    Ready = true;
    StartedAt = QDateTime::currentMSecsSinceEpoch();
  }
  const qint64 now = QDateTime::currentMSecsSinceEpoch() - StartedAt;
  // A key may open a modal dialog and so not return for a while: it is
  // typed from a call of its own, so this timer runs on in the dialog's
  // loop and the next key goes there.
  while (NextKey < Wanted.Keys.size() && Wanted.Keys[NextKey].Ms <= now) {
    const TZmScriptKey key = Wanted.Keys[NextKey++];
    QTimer::singleShot(0, this, [this, key] {
      if (!Done && !SendScriptKey(key)) Finish(1, QStringLiteral("no window has the keyboard focus"));
    });
  }
  // A download window whose transfer ended is what the run waited for.
  auto* download = qobject_cast<TFormDownload*>(QApplication::activeModalWidget());
  const bool ended = download && NextKey == Wanted.Keys.size() && !download->Running() && download->btnClose->isEnabled();
  if (now < Wanted.At && !ended) return;
  Done = true;
  Timer->stop();
  QWidget* shown = QApplication::activeModalWidget();
  if (!shown) shown = QApplication::activeWindow();
  if (!shown) shown = Window;
  if (!shown->grab().save(Wanted.Window, "PNG")) return Finish(1, QStringLiteral("cannot write %1").arg(Wanted.Window));
  Describe(Window, shown);
  Finish(0, QString());
}

void TZmKeyScriptJob::Describe(TFormMain* window, QWidget* shown)
{
  QTextStream out(stdout);
  out << "window " << shown->objectName() << ' ' << Rect(shown->geometry()) << " caption " << shown->windowTitle() << "\n";
  out << "focus " << FocusDescription() << "\n";
  // The editor's parts a window must keep clear of.
  QRect bars = Global(window->menuBar());
  if (window->tbMain && window->tbMain->isVisible()) bars |= Global(window->tbMain);
  out << "editor " << Rect(window->frameGeometry()) << " bars " << Rect(bars) << "\n";
  if (QTreeWidgetItem* node = window->tvProject->currentItem()) out << "node " << node->text(0) << "\n";
  if (TFrameBase* page = window->BottomPage; page && !page->isHidden())
    out << "page " << page->objectName() << ' ' << Rect(QRect(page->mapTo(window, QPoint(0, 0)), page->size())) << "\n";
  if (window->pnlStart && window->pnlStart->isVisible()) {
    out << "start panel\n";
    for (const QString& e : window->pnlStart->RecentEntries()) out << "recent " << e << "\n";
  }
  // The download window's message and bar.
  auto* message = shown->findChild<QLabel*>(QStringLiteral("lblMessage"));
  auto* bar = shown->findChild<QProgressBar*>(QStringLiteral("pbDownload"));
  if (message && bar) out << "download " << bar->value() << "% " << message->text() << "\n";
  out.flush();
}

void TZmKeyScriptJob::Finish(int result, const QString& message)
{
  Done = true;
  Timer->stop();
  Result = result;
  Quit(message);
}

void TZmKeyScriptJob::Quit(const QString& message)
{
  if (!message.isEmpty()) QTextStream(stderr) << "kestrava: " << message << "\n";
  QTimer::singleShot(0, qApp, [] {
    while (QWidget* modal = QApplication::activeModalWidget()) {
      modal->close();
      if (QApplication::activeModalWidget() == modal) break;
    }
    QApplication::quit();
  });
}

int TZmKeyScriptJob::ProjectOpen(TFormMain* window, int& waited, int patience, int settle, QString& why)
{
  if (window->HasProject()) return 1;
  if (!window->AutoOpenFailure.isEmpty()) {
    why = window->AutoOpenFailure;  // the project named could not be opened, and why
    return -1;
  }
  // The window opens the project a moment after it first becomes active.
  ++waited;
  const bool waiting = window->TimerAutoOpen && window->TimerAutoOpen->isActive();
  if (waited > patience || (waited > settle && !waiting)) {
    why = QStringLiteral("no project was opened (name one on the command line)");
    return -1;
  }
  return 0;
}
