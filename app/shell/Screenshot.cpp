/*
 * Takes screenshots of the running editor from a timer: Poll waits through ProjectOpen until a
 * project is open, then selects the wanted scene and, if asked, an object, and slows the timer. On
 * the next tick Grab saves the window, canvas and page PNGs and prints their places on stdout.
 * Every outcome, success or failure, ends in Finish, which stops the timer, sets Result and queues
 * the application's quit.
 */
#include "app/shell/Screenshot.h"

#include <QApplication>
#include <QPixmap>
#include <QScrollArea>
#include <QTextStream>
#include <QTimer>

#include "app/editor/SceneEditor.h"
#include "app/shell/MainWindow.h"
#include "app/shell/ScriptJob.h"
#include "model/Component.h"
#include "model/Project.h"
#include "model/Scenes.h"

namespace {
constexpr int kStepMs = 100;
// 300 steps of 100 ms.
constexpr int kGiveUpSteps = 300;  // 30 s for a project to open
}  // namespace

TZmScreenshotJob::TZmScreenshotJob(TFormMain* window, Request request) : Window(window), Wanted(std::move(request))
{
  Timer = new QTimer(this);
  Timer->setInterval(kStepMs);
  connect(Timer, &QTimer::timeout, this, &TZmScreenshotJob::Poll);
  Timer->start();
}

void TZmScreenshotJob::Poll()
{
  QString why;
  // Returns 1 when open, -1 on failure with why set, and 0 to keep waiting. Without a pending
  // auto-open, 10 steps (1 s) is enough.
  const int open = TZmKeyScriptJob::ProjectOpen(Window, Waited, kGiveUpSteps, 10, why);
  if (open < 0) Finish(1, why);
  if (open <= 0) return;
  // Reached on the tick after the scene was selected below.
  if (SceneShown) {
    Grab();
    return;
  }
  TZmScene* scene = nullptr;
  if (TZmSceneGroups* groups = Window->Root().SceneGroups)
    for (TZmSceneGroup* g : groups->Groups)
      for (TZmScene* s : g->Scenes)
        if (!scene && (Wanted.SceneId < 0 || s->ID == Wanted.SceneId)) scene = s;
  if (!scene) {
    Finish(1, Wanted.SceneId < 0 ? QStringLiteral("the project has no scene")
                                 : QStringLiteral("the project has no scene %1").arg(Wanted.SceneId));
    return;
  }
  Window->SelectSceneNode(scene);
  if (Wanted.Select != -1) {
    TFrameEditScene* page = Window->ClientPage;
    // Select is an index into the scene's components, used only when the page edits that scene.
    // Any negative value other than -1 fails.
    TZmComponent* c = page && page->EditedScene() == scene && Wanted.Select >= 0
                          ? scene->ComponentGroup->Item(static_cast<size_t>(Wanted.Select))
                          : nullptr;
    if (!c) {
      Finish(1, QStringLiteral("scene %1 has no object %2 (its objects are numbered from 0 to %3)")
                    .arg(scene->ID)
                    .arg(Wanted.Select)
                    .arg(static_cast<int>(scene->ComponentGroup->Count()) - 1));
      return;
    }
    page->SelectObject(c);
  }
  SceneShown = true;
  // The next step grabs: by then the page has been laid out and the zoom fitted.
  Timer->setInterval(300);
}

void TZmScreenshotJob::Grab()
{
  // Stops the timer first so that processEvents below cannot start another Poll.
  Timer->stop();
  TFrameEditScene* page = Window->ClientPage;
  if (!page || !page->EditedScene() || page->isHidden()) {
    Finish(1, QStringLiteral("the scene cannot be shown (is its panel model installed?)"));
    return;
  }
  page->SetPointerOnPanel(!Wanted.Overlays);
  // Lets the pointer change repaint before grabbing.
  QApplication::processEvents();
  if (!Window->grab().save(Wanted.Window, "PNG")) {
    Finish(1, QStringLiteral("cannot write %1").arg(Wanted.Window));
    return;
  }
  if (!Wanted.Canvas.isEmpty() && !page->ccEdit->grab().save(Wanted.Canvas, "PNG")) {
    Finish(1, QStringLiteral("cannot write %1").arg(Wanted.Canvas));
    return;
  }
  // In window coordinates, matching the window PNG.
  const QPoint at = page->ccEdit->mapTo(Window, QPoint(0, 0));
  QTextStream(stdout) << "scene " << page->EditedScene()->ID << " canvas " << at.x() << ',' << at.y() << ' '
                      << page->ccEdit->width() << 'x' << page->ccEdit->height() << " zoom " << page->Zoom << "\n";
  // The property page in the bottom host, as far as its area shows it
  // (the area scrolls a page taller than its room).
  TFrameBase* bottom = Window->BottomPage;
  QRect shown;
  if (bottom && !bottom->isHidden()) {
    const QWidget* viewport = Window->sbxPage->viewport();
    const QRect inViewport(bottom->mapTo(viewport, QPoint(0, 0)), bottom->size());
    // Example: for a page 800 tall at viewport y -300 in a viewport 500 tall, the result is (0,
    // 300, w, 500) in page coordinates.
    shown = inViewport.intersected(viewport->rect()).translated(-inViewport.topLeft());
    const QPoint p = bottom->mapTo(Window, shown.topLeft());
    QTextStream(stdout) << "page " << bottom->objectName() << ' ' << p.x() << ',' << p.y() << ' ' << shown.width() << 'x'
                        << shown.height() << "\n";
  }
  if (!Wanted.Page.isEmpty()) {
    if (!bottom || bottom->isHidden()) {
      Finish(1, QStringLiteral("no property page is shown"));
      return;
    }
    // Grabs only the part the scroll area shows.
    if (!bottom->grab(shown).save(Wanted.Page, "PNG")) {
      Finish(1, QStringLiteral("cannot write %1").arg(Wanted.Page));
      return;
    }
  }
  Finish(0, QString());
}

void TZmScreenshotJob::Finish(int result, const QString& message)
{
  Timer->stop();
  Result = result;
  if (!message.isEmpty()) QTextStream(stderr) << "kestrava: " << message << "\n";
  // Nothing was changed, so closing asks nothing; quit in any case.
  QTimer::singleShot(0, qApp, [] { QApplication::quit(); });
}
