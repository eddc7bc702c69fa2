/*
 * The compile page: binding compiles the bound compiler manager and lists the outcome in a list
 * widget drawn by a custom delegate. FillRows copies the manager's messages into Rows and tags
 * each list item with its message's index plus one (0 for summary rows) and an icon index.
 * RowMessage maps a row back through SummaryRows. On a double click, GoToSource uses it to hand
 * the message to OnGoTo or, for alarm messages, to the Site's node selection.
 */
#include "app/pages/FrameCompiler.h"

#include <QApplication>
#include <QGroupBox>
#include <QListWidget>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "app/shell/LanguageUi.h"
#include "compiler/CompilerMan.h"

namespace {

// Text ids for FormatText: the counts line and the memory-usage line.
enum : int { kSummaryText = 2625, kUsageText = 2626 };
constexpr int kRowHeight = 18;
constexpr int kMessageRole = Qt::UserRole;  // index into the page's rows + 1; 0 for summary rows

// Rows drawn by the page: the icon of the message's kind at the row's
// corner, the text 20 pixels right of it and 2 below.
class TZmMessageRows : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Paints the whole row itself: the highlight or base background, then the icon stored in the
  // role after kMessageRole (none for -1), then the text in the matching pen.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    const QRect r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;
    p->fillRect(r, selected ? pal.highlight() : pal.base());
    const int image = index.data(Qt::UserRole + 1).toInt();
    if (image >= 0) Icon(image).paint(p, QRect(r.topLeft(), QSize(16, 16)));
    p->setPen(selected ? pal.highlightedText().color() : pal.text().color());
    const QRect text = r.adjusted(20, 2, 0, 0);
    p->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, index.data(Qt::DisplayRole).toString());
  }
  // The width is the 20-pixel indent, the text and 4 pixels of slack. The height is fixed, which
  // matches setUniformItemSizes.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    const int width = 20 + option.fontMetrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 4;
    return {width, kRowHeight};
  }
  static QIcon Icon(int image)
  {
    static const QStyle::StandardPixmap kinds[] = {QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxWarning,
                                                   QStyle::SP_MessageBoxInformation};
    // Clamped, so any index above 2 draws as information; paint never passes a negative index.
    return QApplication::style()->standardIcon(kinds[std::clamp(image, 0, 2)]);
  }
};

}  // namespace

// Plain messages and object errors share the error icon; unknown kinds get -1, so their rows draw
// no icon.
int MessageImageIndex(int32_t kind)
{
  switch (kind) {
    case TZmMessage::Plain:
    case TZmMessage::ObjectError: return 0;
    case TZmMessage::Warning: return 1;
    case TZmMessage::Information: return 2;
    default: return -1;
  }
}

TFrameCompiler::TFrameCompiler(QWidget* parent) : TFrameBase("FrameCompiler", 167, parent)
{
  auto* layout = new QVBoxLayout(gbxCaption);
  layout->setContentsMargins(4, 4, 4, 4);
  lbxCompiler = new QListWidget(gbxCaption);
  lbxCompiler->setObjectName(QStringLiteral("lbxCompiler"));
  lbxCompiler->setItemDelegate(new TZmMessageRows(lbxCompiler));
  // Every row has the delegate's fixed height, so uniform sizes let the view skip measuring each
  // row.
  lbxCompiler->setUniformItemSizes(true);
  lbxCompiler->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(lbxCompiler);
  // Passes the clicked item's row counting the summary rows; RowMessage takes that offset off.
  connect(lbxCompiler, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { GoToSource(lbxCompiler->row(item)); });
}

TZmCompilerMan* TFrameCompiler::Manager() const { return dynamic_cast<TZmCompilerMan*>(Bound); }

bool TFrameCompiler::Bind()
{
  // Every attach of the page recompiles.
  if (!Manager()) return false;
  CompileAndList();
  return true;
}

void TFrameCompiler::CompileAndList()
{
  TZmCompilerMan* m = Manager();
  if (!m) return;
  // What was run before no longer counts: its entries go until this
  // compile proves the project clean again.
  m->SetDirty(true);
  // The override cursor is restored only after FillRows, so it covers both compiling and listing.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  m->Compile();
  FillRows();
  QApplication::restoreOverrideCursor();
}

void TFrameCompiler::FillRows()
{
  TZmCompilerMan* m = Manager();
  Rows.clear();
  lbxCompiler->clear();
  if (!m) return;
  int32_t errors = 0, warnings = 0, notes = 0;
  m->Count(errors, warnings, notes);
  // There is always one summary row, and a second with the usage figures only when there are no
  // errors.
  QStringList texts{FormatText(kSummaryText, {errors, warnings, notes})};
  if (errors == 0) {
    const TZmCompileFigures& f = m->Figures;
    texts << FormatText(kUsageText, {f.ImageSize, f.RomUsage, f.RegisterBytes, f.RegisterUsage});
  }
  SummaryRows = static_cast<int>(texts.size());
  Rows.assign(m->Messages().List.begin(), m->Messages().List.end());
  for (const TZmMessage& msg : Rows) texts << QString::fromStdString(msg.Text);
  // A large project's list appears at once, not row by row.
  lbxCompiler->setUpdatesEnabled(false);
  lbxCompiler->addItems(texts);
  // With no errors, SummaryRows is 2: row 2 holds message 0 and carries 1, while rows 0 and 1
  // carry 0 and no icon.
  for (int i = 0; i < lbxCompiler->count(); ++i) {
    QListWidgetItem* item = lbxCompiler->item(i);
    const int message = i - SummaryRows;
    item->setData(kMessageRole, message >= 0 ? message + 1 : 0);
    item->setData(kMessageRole + 1, message >= 0 ? MessageImageIndex(Rows[static_cast<size_t>(message)].Kind) : -1);
  }
  lbxCompiler->setUpdatesEnabled(true);
}

const TZmMessage* TFrameCompiler::RowMessage(int row) const
{
  const int message = row - SummaryRows;
  // Row 1 with two summary rows gives -1 and so no message; rows past the last message give none
  // either.
  if (row < 0 || message < 0 || static_cast<size_t>(message) >= Rows.size()) return nullptr;
  return &Rows[static_cast<size_t>(message)];
}

void TFrameCompiler::GoToSource(int row)
{
  const TZmMessage* msg = RowMessage(row);
  TZmCompilerMan* m = Manager();
  // Plain messages lead nowhere; neither does an object that is gone since
  // the compile.
  if (!msg || !msg->Object || !m || !m->Leads(*msg)) return;
  // OnGoTo, when set, handles every message that leads somewhere; without it, only alarm messages
  // go anywhere, by selecting their node.
  if (OnGoTo) OnGoTo(*msg);
  else if (msg->Subject == TZmMessage::Alarm && Site) Site->SelectNode(msg->Object);
}
