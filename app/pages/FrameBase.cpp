/*
 * Shared base of the property pages: it holds the bound object, its tree node, the hosting Site
 * and the Loading flag. Attach sets Bound and Node, runs the subclass's Bind under Load, and then
 * places, captions and shows the page. Edit and EditScene route control changes through the Site's
 * undo steps and refresh the command states afterwards.
 */
#include "app/pages/FrameBase.h"

#include <QGroupBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/shell/LanguageUi.h"
#include "app/shell/ProjectTree.h"

TFrameBase::TFrameBase(const char* name, int designHeight, QWidget* parent)
    : QWidget(parent), DesignHeight(designHeight)
{
  setObjectName(QLatin1String(name));
  MarkFormOwner(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  gbxCaption = new QGroupBox(this);
  gbxCaption->setObjectName(QStringLiteral("gbxCaption"));
  layout->addWidget(gbxCaption);
  // Pages stay hidden until Attach binds them.
  hide();
}

QString TFrameBase::GetCaption() { return Node ? Node->text(0) : QString(); }

void TFrameBase::Update()
{
  const QString caption = GetCaption();
  gbxCaption->setTitle(caption);
  if (!Node) return;
  Node->setText(0, caption);
  Node->setToolTip(0, caption);
  const int image = GetImageIndex();
  if (image != -1) Node->setIcon(0, ProjectImage(image));
}

bool TFrameBase::Attach(QWidget* host, TZmPersistent* object, QTreeWidgetItem* node)
{
  // Bound and Node are set before Bind runs, since Bind reads the object through Bound.
  Bound = object;
  Node = node;
  bool ok = false;
  // Load keeps the signals of controls being filled from writing; a null object is refused without
  // calling Bind.
  Load([&] { ok = object && Bind(); });
  if (!ok) {
    Bound = nullptr;
    Node = nullptr;
    hide();
    return false;
  }
  // The page moves into the host only when it is not there yet, and is added to the host's layout
  // when it has one.
  if (host && parentWidget() != host) {
    setParent(host);
    if (host->layout()) host->layout()->addWidget(this);
  }
  // Caption and command states follow the new object before the page shows.
  Update();
  UpdateActions();
  show();
  return true;
}

void TFrameBase::Detach()
{
  // Let go first: hiding takes the focus from a field, whose end of typing
  // must find no object (it may be gone already).
  Bound = nullptr;
  Node = nullptr;
  hide();
}

void TFrameBase::MarkModified(bool modified)
{
  // Edits record their own step, which marks the project; this mark is for
  // changes made outside them.
  if (Loading || !Site || !modified) return;
  Site->MarkModified();
}

void TFrameBase::SceneChanged(TZmScene* scene)
{
  if (Site && scene) Site->SceneChanged(scene);
}

void TFrameBase::Edit(const std::string& key, const std::function<void()>& change)
{
  if (Loading || !Bound) return;
  if (Site) Site->PageEdit(key, change);
  else change();
  // Commands follow the change; for example, an add that reaches a list's limit disables itself.
  UpdateActions();
}

void TFrameBase::EditScene(TZmScene* scene, const std::string& key, const std::function<void()>& change)
{
  if (Loading || !Bound || !scene) return;
  if (Site) Site->PageSceneEdit(scene, key, change);
  else change();
  UpdateActions();
}

TZmHMI* TFrameBase::Project() const { return Site ? Site->Project() : nullptr; }

// With a design height of 89 and controls that need 120 in a larger font, the host gives 120.
int TFrameBase::HostHeight() const { return std::max(DesignHeight, minimumSizeHint().height()); }
