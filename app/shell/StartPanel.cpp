/*
 * Builds the start panel: a fixed-width column centred in the panel, holding a title, a hint,
 * three large command buttons and a numbered list of recent projects. SetCommands binds the
 * buttons to the main window's actions, and SetRecent fills the list. A click on a list entry, or
 * Enter, calls OnOpenRecent with that entry's full path once the click has been handled.
 */
#include "app/shell/StartPanel.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Edge length in pixels of each big button's icon.
constexpr int kButtonIcon = 32;

// Enter works a focused entry as Space does: the panel is the first thing a
// keyboard user meets.
class TZmBigButton : public QToolButton {
public:
  using QToolButton::QToolButton;

protected:
  // Only a plain Return or Enter clicks; with a modifier held, the key goes to the base class.
  // animateClick shows the button pressed for a moment, then triggers it.
  void keyPressEvent(QKeyEvent* e) override
  {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
      animateClick();
      return;
    }
    QToolButton::keyPressEvent(e);
  }
};

QToolButton* BigButton(QWidget* parent, const char* name)
{
  auto* b = new TZmBigButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  b->setIconSize(QSize(kButtonIcon, kButtonIcon));
  b->setAutoRaise(false);
  b->setMinimumWidth(140);
  // StrongFocus lets both Tab and a mouse click give the button focus, so the Enter handling above
  // can be reached.
  b->setFocusPolicy(Qt::StrongFocus);
  return b;
}
}  // namespace

TZmStartPanel::TZmStartPanel(QWidget* parent) : QWidget(parent)
{
  setObjectName(QStringLiteral("pnlStart"));
  auto* outer = new QVBoxLayout(this);
  // Stretch 1 above and 2 below put the column a third of the way down the spare height: with 300
  // px spare, 100 go above and 200 below.
  outer->addStretch(1);
  auto* centre = new QHBoxLayout;
  outer->addLayout(centre);
  outer->addStretch(2);
  // A column of its own width, in the middle of whatever room there is.
  auto* box = new QWidget(this);
  box->setObjectName(QStringLiteral("pnlStartBox"));
  box->setFixedWidth(560);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  // Equal stretches on both sides centre the 560 px box horizontally.
  centre->addStretch(1);
  centre->addWidget(box);
  centre->addStretch(1);

  lblStart = new QLabel(box);
  lblStart->setObjectName(QStringLiteral("lblStart"));
  QFont title = lblStart->font();
  title.setBold(true);
  // A 9 pt font becomes 14.4 pt.
  title.setPointSizeF(title.pointSizeF() * 1.6);
  lblStart->setFont(title);
  lblStartHint = new QLabel(box);
  lblStartHint->setObjectName(QStringLiteral("lblStartHint"));
  lblStartHint->setWordWrap(true);
  column->addWidget(lblStart);
  column->addWidget(lblStartHint);
  column->addSpacing(12);

  auto* buttons = new QHBoxLayout;
  btnStartNew = BigButton(box, "btnStartNew");
  btnStartOpen = BigButton(box, "btnStartOpen");
  btnStartDemo = BigButton(box, "btnStartDemo");
  buttons->addWidget(btnStartNew);
  buttons->addWidget(btnStartOpen);
  buttons->addWidget(btnStartDemo);
  buttons->addStretch(1);
  column->addLayout(buttons);
  column->addSpacing(16);

  lblRecent = new QLabel(box);
  lblRecent->setObjectName(QStringLiteral("lblRecent"));
  QFont bold = lblRecent->font();
  bold.setBold(true);
  lblRecent->setFont(bold);
  lvRecent = new QListWidget(box);
  lvRecent->setObjectName(QStringLiteral("lvRecent"));
  lvRecent->setSelectionMode(QAbstractItemView::SingleSelection);
  column->addWidget(lblRecent);
  column->addWidget(lvRecent);
  // A click opens, as a link on a start page does; Enter on the keyboard too.
  connect(lvRecent, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { OpenEntry(lvRecent->row(item)); });
  connect(lvRecent, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { OpenEntry(lvRecent->row(item)); });
  // Starting with an empty list hides the heading and the list until SetRecent is given files.
  SetRecent({});
}

void TZmStartPanel::SetCommands(QAction* newFile, QAction* openFile, QAction* openDemo)
{
  // Each button takes its action's text, icon and enabled state, and clicking the button triggers
  // the action.
  btnStartNew->setDefaultAction(newFile);
  btnStartOpen->setDefaultAction(openFile);
  btnStartDemo->setDefaultAction(openDemo);
}

void TZmStartPanel::SetRecent(const QStringList& files)
{
  lvRecent->clear();
  int shown = 0;
  for (const QString& file : files) {
    ++shown;
    const QFileInfo info(file);
    // For "C:/p/a.ksv" as the first file, the entry reads "1   a.ksv   C:\p" on Windows; the full
    // path is kept in UserRole for OpenEntry and shown in the tooltip.
    auto* item = new QListWidgetItem(QStringLiteral("%1   %2   %3").arg(shown).arg(info.fileName(),
                                                                                 QDir::toNativeSeparators(info.absolutePath())),
                                     lvRecent);
    item->setData(Qt::UserRole, file);
    item->setToolTip(QDir::toNativeSeparators(file));
  }
  lblRecent->setVisible(shown > 0);
  lvRecent->setVisible(shown > 0);
  // As many rows as there are, without a scroll bar for ten.
  const int row = lvRecent->sizeHintForRow(0) > 0 ? lvRecent->sizeHintForRow(0) : fontMetrics().height() + 4;
  // Example: rows of 20 px, three files and a 1 px frame give 20*3 + 2 + 4 = 66 px; with no files,
  // one row's room is kept even though the list is hidden.
  lvRecent->setFixedHeight(row * std::max(1, shown) + 2 * lvRecent->frameWidth() + 4);
}

QStringList TZmStartPanel::RecentEntries() const
{
  QStringList out;
  // Returns the text as shown, not the stored paths.
  for (int i = 0; i < lvRecent->count(); ++i) out << lvRecent->item(i)->text();
  return out;
}

void TZmStartPanel::OpenEntry(int row)
{
  // A click may bring two signals: one opening. It runs after the click is
  // handled, as opening rebuilds (or hides) the list the click is in.
  if (Pending || !isVisible() || row < 0 || row >= lvRecent->count() || !OnOpenRecent) return;
  // Pending ignores the second signal of the same click until the deferred call has run.
  Pending = true;
  // The path is read now, while the row still refers to this entry.
  const QString path = lvRecent->item(row)->data(Qt::UserRole).toString();
  QTimer::singleShot(0, this, [this, path] {
    Pending = false;
    // Checked again, because the callback may have been cleared before the deferred call runs.
    if (OnOpenRecent) OnOpenRecent(path);
  });
}
