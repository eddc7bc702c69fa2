/*
 * Shows a bound scene group's scenes as a read-only single-selection list, one row per scene in
 * the group's order. Bind rebuilds the rows, and a double click maps the clicked row index back to
 * g->Item(row) and asks Site to select that scene, so it relies on rows matching the group's
 * order.
 */
#include "app/pages/FrameSceneList.h"

#include <QGroupBox>
#include <QListWidget>
#include <QVBoxLayout>

#include "app/shell/ProjectTree.h"
#include "model/Scenes.h"

namespace {
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
}  // namespace

TFrameSceneList::TFrameSceneList(QWidget* parent) : TFrameBase("FrameSceneList", 162, parent)
{
  auto* column = new QVBoxLayout(gbxCaption);
  column->setContentsMargins(6, 2, 6, 6);
  lvScenes = new QListWidget(gbxCaption);
  lvScenes->setObjectName(QStringLiteral("lvScenes"));
  lvScenes->setFrameShape(QFrame::NoFrame);
  lvScenes->setSelectionMode(QAbstractItemView::SingleSelection);
  column->addWidget(lvScenes);
  connect(lvScenes, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    TZmSceneGroup* g = Group();
    const int row = lvScenes->row(item);
    // The row is checked against the group's current count, so a list that has fallen out of step
    // with the group cannot index past its end.
    if (g && Site && row >= 0 && static_cast<size_t>(row) < g->Count()) Site->SelectNode(g->Item(static_cast<size_t>(row)));
  });
}

TZmSceneGroup* TFrameSceneList::Group() const
{
  auto* g = dynamic_cast<TZmSceneGroup*>(Bound);
  return g && g->Owner ? g : nullptr;
}

QString TFrameSceneList::GetCaption() { return Group() ? Q(Group()->GetDisplayName()) : QString(); }

bool TFrameSceneList::Bind()
{
  TZmSceneGroup* g = Group();
  if (!g) return false;
  lvScenes->clear();
  for (TZmScene* s : g->Scenes) {
    auto* item = new QListWidgetItem(ProjectImage(5), Q(s->GetDisplayName()), lvScenes);
    // The tooltip repeats the name so one cut off by the list's width can still be read.
    item->setToolTip(item->text());
  }
  return true;
}
