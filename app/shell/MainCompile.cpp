// The main window's compile, simulation and download commands: the compile
// manager tied to the project tree (its nodes come after a compile without
// errors and go with the next change) and to the per-user settings.
#include <QAction>
#include <QTreeWidget>

#include "app/editor/SceneEditor.h"
#include "app/pages/FrameCompiler.h"
#include "app/shell/MainWindow.h"
#include "app/shell/ProjectTree.h"
#include "app/sim/FrameDownloadHMI.h"
#include "app/sim/FrameSimulation.h"
#include "compiler/CompilerMan.h"
#include "image/Messages.h"
#include "model/Component.h"
#include "model/Project.h"
#include "model/Scenes.h"

void TFormMain::SetUpCompiler()
{
  CompilerMan = std::make_unique<TZmCompilerMan>();
  CompilerMan->Project = ProjectRoot.get();
  tvProject->CompilerObject = CompilerMan.get();
  CompilerMan->OnDirty = [this] { tvProject->RemoveRunNodes(); };
  CompilerMan->OnCompiled = [this](bool clean) {
    if (clean) tvProject->AddRunNodes();
    else tvProject->RemoveRunNodes();
  };
  TZmHMISimulation& sim = CompilerMan->Simulation;
  sim.OffLine = Settings.OffLine != 0;
  sim.Com1 = Settings.Com1.toStdString();
  sim.Com2 = Settings.Com2.toStdString();
  sim.Mute = Settings.SimulationMute != 0;
  sim.Controllers = Settings.SimControllers != 0;
  TZmDownloadHMI& download = CompilerMan->Download;
  download.Port = Settings.Port.toStdString();
  download.DropEcho = Settings.DropEcho != 0;
  download.RtsTransmitEnable = Settings.RtsTransmitEnable != 0;

  connect(actCompiler, &QAction::triggered, this, &TFormMain::Compile);
  connect(actSimulation, &QAction::triggered, this, &TFormMain::Simulate);
  connect(actDownload, &QAction::triggered, this, &TFormMain::DownloadImage);
  connect(tvProject, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node) {
    // A double click starts the simulation; a download only ever starts
    // from its page's Start, after the port was seen.
    const TZmNodeKind kind = TZmProjectTreeView::KindOf(node);
    if (kind == TZmNodeKind::Simulation) StartRunNode(node);
    if (kind == TZmNodeKind::Download) DownloadImage();
  });
}

void TFormMain::SetNeedsCompile(bool needsCompile)
{
  NeedsCompile = needsCompile;
  if (!needsCompile || !CompilerMan) return;
  const TZmNodeKind shown = TZmProjectTreeView::KindOf(tvProject->currentItem());
  CompilerMan->SetDirty(true);
  if (Closing || !ProjectOpen) return;
  // A run node that was shown gives way to the compile node, which
  // compiles; the compile page shown compiles anew, so its messages and
  // usage always belong to the project as it is.
  if (shown == TZmNodeKind::Simulation || shown == TZmNodeKind::Download ||
      (shown == TZmNodeKind::Compiler && BottomPage && BottomPage->Bound == CompilerMan.get()))
    ShowNodePages();
}

void TFormMain::ShowCompileNode()
{
  QTreeWidgetItem* node = tvProject->CompilerNode();
  if (!node) return;
  if (tvProject->currentItem() == node) {
    ShowNodePages();
  } else {
    tvProject->setCurrentItem(node);
    tvProject->scrollToItem(node);
  }
}

void TFormMain::Compile()
{
  if (!ProjectOpen || !ProjectRoot->ModelKnown) return;
  ShowCompileNode();
}

bool TFormMain::StartRunNode(QTreeWidgetItem* node)
{
  if (!node) return false;
  if (tvProject->currentItem() != node) {
    tvProject->setCurrentItem(node);
    tvProject->scrollToItem(node);
  }
  if (auto* sim = dynamic_cast<TFrameSimulation*>(BottomPage); sim && sim->Bound == &CompilerMan->Simulation)
    return sim->StartSimulation();
  if (auto* down = dynamic_cast<TFrameDownloadHMI*>(BottomPage); down && down->Bound == &CompilerMan->Download)
    return down->StartDownload();
  return false;
}

bool TFormMain::Simulate()
{
  if (!ProjectOpen || !ProjectRoot->ModelKnown) return false;
  // Without its node (never compiled, changed since, or errors) the
  // compile node is shown first, which compiles.
  if (!CompilerMan->Runnable() || !tvProject->NodeOf(&CompilerMan->Simulation)) ShowCompileNode();
  return StartRunNode(tvProject->NodeOf(&CompilerMan->Simulation));
}

bool TFormMain::DownloadImage()
{
  if (!ProjectOpen || !ProjectRoot->ModelKnown) return false;
  if (!CompilerMan->Runnable() || !tvProject->NodeOf(&CompilerMan->Download)) ShowCompileNode();
  // The page with the port and the options, its Start button focused:
  // nothing is sent until the user starts it there.
  QTreeWidgetItem* node = tvProject->NodeOf(&CompilerMan->Download);
  if (!node) return false;
  if (tvProject->currentItem() != node) {
    tvProject->setCurrentItem(node);
    tvProject->scrollToItem(node);
  }
  auto* page = dynamic_cast<TFrameDownloadHMI*>(BottomPage);
  if (!page || page->Bound != &CompilerMan->Download) return false;
  page->FocusStart();
  return true;
}

void TFormMain::GoToMessage(const TZmMessage& message)
{
  if (!CompilerMan->Leads(message)) return;
  if (message.Subject == TZmMessage::Alarm) {
    SelectNode(message.Object);
    return;
  }
  // A message about a scene itself (its automatic jump) opens the scene.
  if (auto* own = dynamic_cast<TZmScene*>(message.Object)) {
    SelectSceneNode(own);
    return;
  }
  auto* object = dynamic_cast<TZmComponent*>(message.Object);
  TZmScene* scene = object ? object->OwnerScene() : nullptr;
  if (!scene || !SelectSceneNode(scene)) return;
  if (TFrameEditScene* editor = SceneEditorFor(scene)) editor->SelectObject(object);
}
