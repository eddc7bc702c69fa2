/*
 * The simulation page binds a TZmHMISimulation and edits its mode, ports and mute flag, and the
 * change handlers ignore changes while Loading is set. The on-line and controllers boxes keep
 * OffLine and Controllers consistent, because controllers exclude on-line. StartSimulation
 * compiles a dirty project and creates the TFormHMI once. It then refills the window's scene names
 * and station labels, passes ports and two-wire options, and prepares the tools before the image
 * loads. Last, it places, starts and presents the window with the tools beside it.
 */
#include "app/sim/FrameSimulation.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>

#include "app/pages/PageSupport.h"
#include "app/shell/LanguageUi.h"
#include "app/sim/Beeper.h"
#include "app/sim/FormHMI.h"
#include "app/sim/FormSimTools.h"
#include "app/sim/PortBox.h"
#include "compiler/CompilerMan.h"
#include "devices/Model.h"
#include "devices/Devices.h"
#include "model/Project.h"
#include "model/Scenes.h"

namespace {
// Text id of the box's first entry, which stands for no port.
enum : int { kNoPort = 3701 };
constexpr int kHeightOnePort = 80, kHeightTwoPorts = 112;
}  // namespace

// The page starts at the two-port height; Bind lowers it when the model has one port.
TFrameSimulation::TFrameSimulation(QWidget* parent) : TFrameBase("FrameSimulation", kHeightTwoPorts, parent)
{
  QGridLayout* g = PageGrid(gbxCaption);
  ckbOnLine = new QCheckBox(gbxCaption);
  ckbOnLine->setObjectName(QStringLiteral("ckbOnLine"));
  ckbMute = new QCheckBox(gbxCaption);
  ckbMute->setObjectName(QStringLiteral("ckbMute"));
  ckbControllers = new QCheckBox(gbxCaption);
  ckbControllers->setObjectName(QStringLiteral("ckbControllers"));
  lblCom1 = PageLabel(gbxCaption, "lblCom1");
  cbxCom1 = PageCombo(gbxCaption, "cbxCom1", true);
  lblCom2 = PageLabel(gbxCaption, "lblCom2");
  cbxCom2 = PageCombo(gbxCaption, "cbxCom2", true);
  for (QComboBox* c : {cbxCom1, cbxCom2}) c->setMinimumContentsLength(24);
  actSimulation = PageAction(this, "actSimulation");
  actRefresh = PageAction(this, "actRefresh");
  btnSimulation = ActionButton(gbxCaption, "btnSimulation", actSimulation);
  btnRefresh = ActionButton(gbxCaption, "btnRefresh", actRefresh);
  g->addWidget(ckbOnLine, 0, 0);
  g->addWidget(ckbMute, 0, 1);
  g->addWidget(ckbControllers, 0, 2);
  g->addWidget(btnRefresh, 0, 3);
  g->addWidget(btnSimulation, 0, 4);
  g->addWidget(lblCom1, 1, 0);
  g->addWidget(cbxCom1, 1, 1, 1, 2);
  g->addWidget(lblCom2, 2, 0);
  g->addWidget(cbxCom2, 2, 1, 1, 2);
  g->setColumnStretch(2, 1);

  connect(ckbOnLine, &QCheckBox::clicked, this, &TFrameSimulation::OnLineClicked);
  connect(ckbControllers, &QCheckBox::clicked, this, &TFrameSimulation::ControllersClicked);
  // The live buzzer follows at once when the window already exists.
  connect(ckbMute, &QCheckBox::clicked, this, [this](bool mute) {
    if (Loading || !Settings()) return;
    Settings()->Mute = mute;
    if (FormHMI) FormHMI->Beeper->Muted = mute;
  });
  // What the box shows is the port: picked from the list or typed in.
  connect(cbxCom1, &QComboBox::currentTextChanged, this, [this] {
    // PortBoxName gives an empty name for the no-port entry, so picking it stores an empty port.
    if (!Loading && Settings()) Settings()->Com1 = PortBoxName(cbxCom1, Text(kNoPort)).toStdString();
  });
  connect(cbxCom2, &QComboBox::currentTextChanged, this, [this] {
    if (!Loading && Settings()) Settings()->Com2 = PortBoxName(cbxCom2, Text(kNoPort)).toStdString();
  });
  connect(actRefresh, &QAction::triggered, this, [this] {
    // Each box is relisted while keeping the port it shows.
    Load([&] {
      RefreshPortBox(cbxCom1, Text(kNoPort));
      RefreshPortBox(cbxCom2, Text(kNoPort));
    });
  });
  connect(actSimulation, &QAction::triggered, this, &TFrameSimulation::StartSimulation);
}

TZmHMISimulation* TFrameSimulation::Settings() const { return dynamic_cast<TZmHMISimulation*>(Bound); }

int TFrameSimulation::GetImageIndex()
{
  const TZmHMISimulation* s = Settings();
  return s && !s->OffLine ? 7 : 8;
}

QList<QAction*> TFrameSimulation::NodeActions() { return {actSimulation}; }

bool TFrameSimulation::Bind()
{
  TZmHMISimulation* s = Settings();
  if (!s) return false;
  FillPortBox(cbxCom1, Text(kNoPort), QString::fromStdString(s->Com1));
  FillPortBox(cbxCom2, Text(kNoPort), QString::fromStdString(s->Com2));
  ckbOnLine->setChecked(!s->OffLine);
  // Controllers shows as checked only when off-line; the stored flag itself is left unchanged.
  ckbControllers->setChecked(s->OffLine && s->Controllers);
  ckbMute->setChecked(s->Mute);
  // The PC ports are only used on-line, so they are disabled off-line.
  cbxCom1->setEnabled(!s->OffLine);
  cbxCom2->setEnabled(!s->OffLine);
  const TZmModel* model = s->Manager ? s->Manager->Model() : nullptr;
  // The second port shows only for a model with more than one COM port; a missing manager or model
  // hides it.
  ShowSecondPort(model && model->COMCnt > 1);
  return true;
}

void TFrameSimulation::ShowSecondPort(bool show)
{
  lblCom2->setVisible(show);
  cbxCom2->setVisible(show);
  DesignHeight = show ? kHeightTwoPorts : kHeightOnePort;
}

void TFrameSimulation::OnLineClicked()
{
  TZmHMISimulation* s = Settings();
  if (Loading || !s) return;
  // Going on-line clears Controllers, which excludes on-line.
  s->OffLine = !ckbOnLine->isChecked();
  if (!s->OffLine) {
    s->Controllers = false;
    ckbControllers->setChecked(false);
  }
  cbxCom1->setEnabled(!s->OffLine);
  cbxCom2->setEnabled(!s->OffLine);
  Update();  // the node's picture: 7 on-line, 8 off-line
}

void TFrameSimulation::ControllersClicked()
{
  TZmHMISimulation* s = Settings();
  if (Loading || !s) return;
  s->Controllers = ckbControllers->isChecked();
  // setChecked does not emit clicked, so OnLineClicked is called here to update OffLine, the port
  // boxes and the node picture together.
  if (s->Controllers && !s->OffLine) {
    ckbOnLine->setChecked(false);
    OnLineClicked();
  }
}

bool TFrameSimulation::StartSimulation()
{
  TZmHMISimulation* s = Settings();
  TZmCompilerMan* m = s ? s->Manager : nullptr;
  if (!m) return false;
  // A changed project never runs its old image: it is compiled first, and
  // with errors it does not run at all (the compile page shows them).
  if (m->Dirty) m->Compile();
  if (!m->Runnable()) {
    if (Site) Site->SelectNode(m);
    return false;
  }
  if (!FormHMI) {
    FormHMI = new TFormHMI(this);
    TranslateComponent(FormHMI);
    ApplyLanguageFont(FormHMI);
  }
  // A reused window is cleared of the previous run's scene names and stations before they are
  // filled again.
  FormHMI->SceneNames.clear();
  TZmSimStatusSource& status = FormHMI->StatusSource;
  status.Stations.clear();
  if (m->Project && m->Project->SceneGroups)
    for (TZmSceneGroup* g : m->Project->SceneGroups->Groups)
      for (TZmScene* scene : g->Scenes)
        FormHMI->SceneNames.emplace(scene->ID, QString::fromStdString(scene->GetDisplayName()));
  if (m->Project && m->Project->Devices)
    for (TZmDevice* d : m->Project->Devices->Devices)
      for (TZmStation* st : d->Stations)
        status.Stations[{static_cast<int32_t>(d->Index), st->ID}] = QString::fromStdString(st->DisplayText());
  status.Frames = m->PolledFrames();
  FormHMI->Beeper->Muted = s->Mute;
  FormHMI->SetPorts(QString::fromStdString(s->Com1), QString::fromStdString(s->Com2));
  // The two-wire adapter choices of the download page hold for the panel's ports too.
  FormHMI->Session.SetTwoWire(m->Download.DropEcho, m->Download.RtsTransmitEnable);
  // Taken before SetupPanel and show, so the window is placed only when it was not already open.
  const bool shown = FormHMI->isVisible();
  FormHMI->SetupPanel(m->Model());
  // The register table, the line monitor and, in that mode, the simulated controllers.
  PrepareSimTools(FormHMI, *m, Site ? Site->ProjectFile() : QString());
  // A failed load returns false before the window is shown or started.
  if (!FormHMI->LoadImage(m->Image(), s->OffLine)) return false;
  FormHMI->SetZoom(200);
  // A window already open stays where it is; a new one opens beside the
  // canvas (or where the user last put it), never over the menu.
  if (!shown) {
    QRect canvas, keepClear;
    EditorPlaces(canvas, keepClear);
    FormHMI->Place(canvas, keepClear);
  }
  FormHMI->show();
  // The tools timer follows the same RunTimers flag, so tests drive both by hand.
  if (!FormHMI->Start(RunTimers)) return false;
  ShowSimTools(FormHMI, RunTimers);
  // The panel keeps the keyboard, with the tools beside it.
  FormHMI->Present();
  return true;
}

void TFrameSimulation::EditorPlaces(QRect& canvas, QRect& keepClear) const
{
  QWidget* editor = window();
  // A widget's rectangle in screen coordinates, from its origin mapped to global.
  auto global = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
  canvas = editor ? editor->frameGeometry() : QRect();
  keepClear = QRect();
  if (!editor) return;
  // The first visible of the two becomes the canvas; when neither is visible the editor's frame
  // stays.
  for (const char* name : {"ccEdit", "pnlClient"})
    if (auto* w = editor->findChild<QWidget*>(QLatin1String(name)); w && w->isVisible()) {
      canvas = global(w);
      break;
    }
  // The menu and tool bar rectangles are united into one area to keep clear.
  for (const char* name : {"mmMain", "tbMain"})
    if (auto* w = editor->findChild<QWidget*>(QLatin1String(name)); w && w->isVisible()) keepClear |= global(w);
}
