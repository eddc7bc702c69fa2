/*
 * Builds the page that edits one bound scene: a three-row grid of ID, description, delay jump,
 * jump target and option fields, plus add, copy and delete actions shown as buttons. Every control
 * handler writes straight into the scene through EditScene or Edit, and Bind refills every control
 * from the scene. Scene() gates all of it: most methods return early when it yields null.
 * AddSceneTo is a free function so the scene group page can add scenes through the same limit
 * check and warning.
 */
#include "app/pages/FrameScene.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "app/pages/PageSupport.h"
#include "app/shell/LanguageUi.h"
#include "app/shell/Prompts.h"
#include "devices/Model.h"
#include "model/Project.h"
#include "model/Scenes.h"

namespace {
// kNoFreeId and kCaption are the text and caption numbers of the warning shown when adding fails;
// the two list numbers pick which entries FillValueBox puts in the delay and option boxes.
enum : int { kDelayList = 1400, kOptionList = 4100, kCaption = 1000, kNoFreeId = 2073 };
// Passes the explicit byte length to fromUtf8, so the whole std::string is converted even if it
// holds a null byte.
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
}  // namespace

TZmScene* AddSceneTo(TFrameBase* page, TZmSceneGroup* group, TZmScene* copyOf)
{
  // A group already holding kMaxScenes (256) scenes is refused with nullptr before Edit runs, so
  // no edit is made and no warning is shown.
  if (!page || !group || group->Count() >= TFrameScene::kMaxScenes) return nullptr;
  TZmScene* scene = nullptr;
  // A non-null copyOf duplicates that scene into the group; otherwise a blank scene is added.
  page->Edit({}, [&] { scene = copyOf ? group->CopyScene(copyOf) : group->AddScene(); });
  // The group can still return null below the count limit; the warning is shown and Site hears
  // nothing.
  if (!scene) {
    MessageBoxByNumber(kNoFreeId, kCaption, ZmMb::Ok | ZmMb::IconWarning);
    return nullptr;
  }
  // Site is told only about a scene that was actually created, and only when a site is attached.
  if (page->Site) page->Site->ObjectCreated(scene);
  return scene;
}

// Grid columns 0 to 3 hold label and field pairs, column 4 holds the three buttons, and the
// stretch on the empty row 3 keeps the rows packed at the top.
TFrameScene::TFrameScene(QWidget* parent) : TFrameBase("FrameScene", 118, parent)
{
  QGridLayout* g = PageGrid(gbxCaption);
  lblID = PageLabel(gbxCaption, "lblID");
  cbxID = PageCombo(gbxCaption, "cbxID", true);
  lblDescription = PageLabel(gbxCaption, "lblDescription");
  edtDescription = PageLine(gbxCaption, "edtDescription");
  lblDelayJump = PageLabel(gbxCaption, "lblDelayJump");
  cbxDelayJumpScene = PageCombo(gbxCaption, "cbxDelayJumpScene");
  lblJumpScreen = PageLabel(gbxCaption, "lblJumpScreen");
  cbxJumpSceneID = PageCombo(gbxCaption, "cbxJumpSceneID");
  lblOption = PageLabel(gbxCaption, "lblOption");
  cbxSceneOption = PageCombo(gbxCaption, "cbxSceneOption");
  actAddScene = PageAction(this, "actAddScene");
  actCopyScene = PageAction(this, "actCopyScene");
  actDeleteScene = PageAction(this, "actDeleteScene");
  btnAddScreen = ActionButton(gbxCaption, "btnAddScreen", actAddScene);
  btnCopy = ActionButton(gbxCaption, "btnCopy", actCopyScene);
  btnDelete = ActionButton(gbxCaption, "btnDelete", actDeleteScene);
  g->addWidget(lblID, 0, 0);
  g->addWidget(cbxID, 0, 1);
  g->addWidget(lblDescription, 0, 2);
  g->addWidget(edtDescription, 0, 3);
  g->addWidget(btnAddScreen, 0, 4);
  g->addWidget(lblDelayJump, 1, 0);
  g->addWidget(cbxDelayJumpScene, 1, 1);
  g->addWidget(lblJumpScreen, 1, 2);
  g->addWidget(cbxJumpSceneID, 1, 3);
  g->addWidget(btnCopy, 1, 4);
  g->addWidget(lblOption, 2, 0);
  g->addWidget(cbxSceneOption, 2, 1);
  g->addWidget(btnDelete, 2, 4);
  g->setColumnStretch(1, 1);
  // The description and jump target column gets twice the spare width that the ID column gets.
  g->setColumnStretch(3, 2);
  g->setRowStretch(3, 1);

  // ID changes go through CommitId, which validates, checks for a taken ID and renumbers.
  OnCommit(cbxID, [this](const QString& text) { CommitId(text); });
  connect(edtDescription, &QLineEdit::textChanged, this, [this](const QString& text) {
    // The description is rewritten on every text change, converted back to UTF-8, and Changed()
    // follows each write.
    EditScene(Scene(), "scene.description", [&] { Scene()->FDescription = text.toUtf8().toStdString(); });
    Changed();
  });
  connect(cbxDelayJumpScene, &QComboBox::currentIndexChanged, this, [this] {
    EditScene(Scene(), {}, [&] { Scene()->DelayJumpScene = static_cast<uint32_t>(ValueOf(cbxDelayJumpScene, Scene()->DelayJumpScene)); });
    // Runs after the write so the jump target row matches the delay entry just chosen.
    ShowJump();
  });
  connect(cbxJumpSceneID, &QComboBox::currentIndexChanged, this, [this] {
    EditScene(Scene(), {}, [&] { Scene()->JumpSceneID = static_cast<uint32_t>(ValueOf(cbxJumpSceneID, Scene()->JumpSceneID)); });
  });
  connect(cbxSceneOption, &QComboBox::currentIndexChanged, this, [this] {
    // Hidden for models without the option: nothing to write then.
    if (cbxSceneOption->isHidden()) return;
    EditScene(Scene(), {}, [&] { Scene()->Option = static_cast<uint16_t>(ValueOf(cbxSceneOption, Scene()->Option)); });
    // SceneChanged runs only after an option write, not for the other fields.
    SceneChanged(Scene());
  });
  connect(actAddScene, &QAction::triggered, this, &TFrameScene::AddScene);
  connect(actCopyScene, &QAction::triggered, this, &TFrameScene::CopyScene);
  connect(actDeleteScene, &QAction::triggered, this, &TFrameScene::DeleteScene);
}

TZmScene* TFrameScene::Scene() const
{
  // Yields null when the bound object is not a scene or the scene has no owning group.
  TZmScene* s = dynamic_cast<TZmScene*>(Bound);
  return s && s->Owner ? s : nullptr;
}

QString TFrameScene::GetCaption() { return Scene() ? Q(Scene()->GetDisplayName()) : QString(); }

QWidget* TFrameScene::NameField() { return edtDescription; }

bool TFrameScene::Bind()
{
  TZmScene* s = Scene();
  TZmHMI* project = s ? s->Project() : nullptr;
  // Without a scene and its project Bind returns false and leaves every control as it was.
  if (!s || !project) return false;
  cbxID->clear();
  // Cleared first so ID choices from a previously bound scene do not remain; each item carries its
  // ID as data.
  for (int32_t id : project->SceneGroups->IdChoices(s)) cbxID->addItem(QString::number(id), id);
  cbxID->setCurrentIndex(0);
  edtDescription->setText(Q(s->FDescription));
  FillValueBox(cbxDelayJumpScene, kDelayList, s->DelayJumpScene);
  FillSceneBox(cbxJumpSceneID, project, false, true, static_cast<int32_t>(s->JumpSceneID));
  const TZmModel* model = s->Model();
  // The option row is shown, and its box filled, only when the scene's model has SceneOption equal
  // to 1; while it is hidden the option handler skips its write.
  const bool option = model && model->SceneOption == 1;
  lblOption->setVisible(option);
  cbxSceneOption->setVisible(option);
  if (option) FillValueBox(cbxSceneOption, kOptionList, s->Option);
  // Called after the delay box is filled so the jump target row matches the loaded delay.
  ShowJump();
  return true;
}

void TFrameScene::ShowJump()
{
  // Only indexes above 0 show the target; index 0 and an empty box (-1) hide it.
  const bool shown = cbxDelayJumpScene->currentIndex() > 0;
  lblJumpScreen->setVisible(shown);
  cbxJumpSceneID->setVisible(shown);
}

void TFrameScene::UpdateActions()
{
  TZmScene* s = Scene();
  // Add and copy are both disabled once the owning group holds 256 scenes; delete needs only a
  // bound scene.
  const bool room = s && s->Owner->Count() < kMaxScenes;
  actAddScene->setEnabled(room);
  actCopyScene->setEnabled(room);
  actDeleteScene->setEnabled(s != nullptr);
}

QList<QAction*> TFrameScene::NodeActions() { return {actAddScene, actCopyScene, actDeleteScene}; }

void TFrameScene::CommitId(const QString& text)
{
  TZmScene* s = Scene();
  TZmHMI* project = s ? s->Project() : nullptr;
  // Commits arriving while Loading is set are ignored.
  if (!project || Loading) return;
  int64_t id = 0;
  // Puts the scene's current ID back into the edit text.
  auto restore = [&] {
    Load([&] { cbxID->setEditText(QString::number(s->ID)); });
  };
  // Input such as "0", "300" or "abc" fails the 1 to 255 range, so the old ID is restored and the
  // refusal message quotes that range.
  if (!ParseWhole(text, 1, 255, id)) {
    restore();
    RefuseNumber(text, 1, 255);
    return;
  }
  // Retyping the scene's own ID does nothing, so it is never refused as taken.
  if (id == s->ID) return;
  // The check goes through project->SceneGroups, so an ID used by a scene in any group counts as
  // taken.
  if (project->SceneGroups->IsSceneIDUsed(static_cast<int32_t>(id))) {
    restore();
    RefuseTaken(id);
    return;
  }
  // References to the scene follow it to its new number.
  Edit({}, [&] { RenumberScene(*project, s, static_cast<int32_t>(id)); });
  Changed();
}

void TFrameScene::AddScene()
{
  // The new scene goes into the bound scene's own group; CopyScene below duplicates the bound
  // scene into that same group.
  if (TZmScene* s = Scene()) AddSceneTo(this, s->Owner, nullptr);
}

void TFrameScene::CopyScene()
{
  if (TZmScene* s = Scene()) AddSceneTo(this, s->Owner, s);
}

void TFrameScene::DeleteScene()
{
  TZmScene* s = Scene();
  TZmHMI* project = s ? s->Project() : nullptr;
  if (!project) return;
  // Buttons, alarms, jumps and the sleep screen that named it point at no
  // scene now, so a later scene of the same number is never their target.
  Edit({}, [&] {
    // Site is told while s is still valid, before it is deleted; the :: on the next line reaches
    // the free DeleteScene rather than this member function.
    if (Site) Site->AboutToDestroy(s);
    ::DeleteScene(*project, s);
  });
}
