/*
 * Builds the page for one bound scene group: a name field and three actions, each also shown as a
 * button, to add a scene to this group, add a sibling group, or delete this group. Group() yields
 * the bound object only when it is a scene group with an owner, and every handler returns early
 * when it is null. UpdateActions enables each action under the same conditions its handler checks.
 * Adding a scene goes through AddSceneTo, so the scene limit and the warning match the scene page.
 */
#include "app/pages/FrameSceneGroup.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "app/pages/FrameScene.h"
#include "app/pages/PageSupport.h"
#include "model/Project.h"
#include "model/Scenes.h"

namespace {
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
}  // namespace

TFrameSceneGroup::TFrameSceneGroup(QWidget* parent) : TFrameBase("FrameSceneGroup", 118, parent)
{
  QGridLayout* g = PageGrid(gbxCaption);
  lblName = PageLabel(gbxCaption, "lblName");
  edtName = PageLine(gbxCaption, "edtName");
  actAddScreen = PageAction(this, "actAddScreen");
  actAddSceneGroup = PageAction(this, "actAddSceneGroup");
  actDeleteSceneGroup = PageAction(this, "actDeleteSceneGroup");
  btnAddScreen = ActionButton(gbxCaption, "btnAddScreen", actAddScreen);
  btnAddSceneGroup = ActionButton(gbxCaption, "btnAddSceneGroup", actAddSceneGroup);
  btnDeleteSceneGroup = ActionButton(gbxCaption, "btnDeleteSceneGroup", actDeleteSceneGroup);
  g->addWidget(lblName, 0, 0);
  g->addWidget(edtName, 0, 1);
  g->addWidget(btnAddScreen, 0, 2);
  g->addWidget(btnAddSceneGroup, 1, 2);
  g->addWidget(btnDeleteSceneGroup, 2, 2);
  g->setColumnStretch(1, 1);
  g->setRowStretch(3, 1);

  connect(edtName, &QLineEdit::textChanged, this, [this](const QString& text) {
    // The name is rewritten on every text change, converted back to UTF-8, and Changed() follows
    // each write.
    Edit("group.name", [&] { Group()->Name = text.toUtf8().toStdString(); });
    Changed();
  });
  connect(actAddScreen, &QAction::triggered, this, &TFrameSceneGroup::AddScreen);
  connect(actAddSceneGroup, &QAction::triggered, this, &TFrameSceneGroup::AddSceneGroup);
  connect(actDeleteSceneGroup, &QAction::triggered, this, &TFrameSceneGroup::DeleteSceneGroup);
}

TZmSceneGroup* TFrameSceneGroup::Group() const
{
  auto* g = dynamic_cast<TZmSceneGroup*>(Bound);
  // Yields null when the bound object is not a scene group or the group has no owner.
  return g && g->Owner ? g : nullptr;
}

QString TFrameSceneGroup::GetCaption() { return Group() ? Q(Group()->GetDisplayName()) : QString(); }

QWidget* TFrameSceneGroup::NameField() { return edtName; }

bool TFrameSceneGroup::Bind()
{
  TZmSceneGroup* g = Group();
  if (!g) return false;
  edtName->setText(Q(g->Name));
  return true;
}

void TFrameSceneGroup::UpdateActions()
{
  TZmSceneGroup* g = Group();
  // Adding a scene stops at TFrameScene::kMaxScenes (256); deleting needs the owner to hold more
  // than one group, so the last group always stays.
  actAddScreen->setEnabled(g && g->Count() < TFrameScene::kMaxScenes);
  actAddSceneGroup->setEnabled(g != nullptr);
  actDeleteSceneGroup->setEnabled(g && g->Owner->Count() > 1);
}

QList<QAction*> TFrameSceneGroup::NodeActions() { return {actAddScreen, actAddSceneGroup, actDeleteSceneGroup}; }

void TFrameSceneGroup::AddScreen()
{
  // The group's node opens to show the new scene.
  if (TZmSceneGroup* g = Group()) AddSceneTo(this, g, nullptr);
}

void TFrameSceneGroup::AddSceneGroup()
{
  TZmSceneGroup* g = Group();
  if (!g) return;
  TZmSceneGroup* added = nullptr;
  // Create receives the bound group's owner, so the new group is a sibling of this one; Site hears
  // of it only when Create returned a group.
  Edit({}, [&] { added = TZmSceneGroup::Create(g->Owner); });
  if (added && Site) Site->ObjectCreated(added);
}

void TFrameSceneGroup::DeleteSceneGroup()
{
  TZmSceneGroup* g = Group();
  // The project is the owner's owner; g->Owner is read only when g is non-null.
  TZmHMI* project = g ? g->Owner->Owner : nullptr;
  // Repeats the UpdateActions condition, so triggering the action directly still cannot delete the
  // last group.
  if (!project || g->Owner->Count() <= 1) return;
  // Its scenes go with it; whatever pointed at them points at no scene now.
  Edit({}, [&] {
    // Site is told while g is still valid; the :: on the next line reaches the free
    // DeleteSceneGroup rather than this member function.
    if (Site) Site->AboutToDestroy(g);
    ::DeleteSceneGroup(*project, g);
  });
}
