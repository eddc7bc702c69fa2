/*
 * Shows every valid model of TZmModels::Global() as an icon and lets one be chosen. FillModels
 * adds an item per model and stores the model's pointer in it. Each selection change runs
 * ChooseSelected, which reads that pointer back, shows the description lines in the sliding panel
 * and enables OK. Reset clears the choice and collapses the panel; it runs after construction,
 * after each fill and at each show, so no opening starts with an old choice. A double-click
 * accepts only when a model is chosen.
 */
#include "app/dialogs/FormModel.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/shell/DynamicPanel.h"
#include "app/shell/LanguageUi.h"
#include "devices/Model.h"

namespace {
enum : int { kModelsGroup = 1101 };
constexpr int kIconSide = 64;
// Converts by the string's size rather than up to a null character.
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The model's picture as its icon, when it is an icon-sized picture (with
// its own transparency).
QIcon ModelIcon(const TZmModel& m)
{
  const TZmPictureData& p = m.Panel;
  // Only a picture of exactly 64 by 64 with a matching pixel count becomes an icon; any other
  // gives an empty icon.
  if (p.Width != kIconSide || p.Height != kIconSide || p.Pixels.size() != size_t(kIconSide) * kIconSide) return {};
  QImage image(reinterpret_cast<const uchar*>(p.Pixels.data()), kIconSide, kIconSide, kIconSide * 4, QImage::Format_ARGB32);
  // The image only wraps the model's pixels; copying it first makes the icon own its own data.
  return QIcon(QPixmap::fromImage(image.copy()));
}
}  // namespace

TFormModel::TFormModel(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FormModel"));
  MarkFormOwner(this);
  setMinimumSize(600, 480);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  lblModels = new QLabel(this);
  lblModels->setObjectName(QStringLiteral("lblModels"));
  QFont bold = lblModels->font();
  bold.setBold(true);
  lblModels->setFont(bold);
  column->addWidget(lblModels);
  lvModel = new QListWidget(this);
  lvModel->setObjectName(QStringLiteral("lvModel"));
  lvModel->setViewMode(QListView::IconMode);
  lvModel->setIconSize(QSize(kIconSide, kIconSide));
  lvModel->setGridSize(QSize(kIconSide + 56, kIconSide + 36));
  lvModel->setResizeMode(QListView::Adjust);
  lvModel->setMovement(QListView::Static);
  lvModel->setWordWrap(true);
  lvModel->setSelectionMode(QAbstractItemView::SingleSelection);
  column->addWidget(lvModel, 1);
  dplDescription = new TZmDynamicPanel(this);
  dplDescription->setObjectName(QStringLiteral("dplDescription"));
  dplDescription->Interval = 10;
  dplDescription->Offset = 8;
  auto* inner = new QVBoxLayout(dplDescription);
  inner->setContentsMargins(8, 8, 8, 8);
  moDescription = new QPlainTextEdit(dplDescription);
  moDescription->setObjectName(QStringLiteral("moDescription"));
  moDescription->setReadOnly(true);
  moDescription->setFrameShape(QFrame::NoFrame);
  inner->addWidget(moDescription);
  column->addWidget(dplDescription);
  pnlBtn = new QWidget(this);
  pnlBtn->setObjectName(QStringLiteral("pnlBtn"));
  auto* buttons = new QHBoxLayout(pnlBtn);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->addStretch(1);
  btnOK = new QPushButton(pnlBtn);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(pnlBtn);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  column->addWidget(pnlBtn);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(lvModel, &QListWidget::itemSelectionChanged, this, &TFormModel::ChooseSelected);
  connect(lvModel, &QListWidget::itemDoubleClicked, this, [this] {
    if (ChosenModel) accept();
  });
  TranslateComponent(this);
  // Reset touches btnOK and the description widgets, so it comes after they are built.
  Reset();
}

void TFormModel::FillModels()
{
  lblModels->setText(Text(kModelsGroup));
  // Without the blocker, clearing and refilling the list would run ChooseSelected on each
  // selection change in the middle of the rebuild.
  const QSignalBlocker block(lvModel);
  lvModel->clear();
  for (size_t i = 0; i < TZmModels::Global().Count(); ++i) {
    const TZmModel* m = TZmModels::Global().Item(i);
    // Null and invalid models are skipped, so list rows need not line up with database indexes.
    if (!m || !m->Valid) continue;
    auto* item = new QListWidgetItem(ModelIcon(*m), Q(m->Name), lvModel);
    // The pointer kept as an integer in UserRole is what ChooseSelected casts back.
    item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(m)));
    // The description's items one to a line, as the panel below shows them.
    QStringList lines;
    for (const std::string& line : DescriptionLines(m->Description)) lines << Q(line);
    item->setToolTip(lines.join('\n'));
  }
  lvModel->clearSelection();
  lvModel->setCurrentItem(nullptr);
  Reset();
}

void TFormModel::Reset()
{
  ChosenModel = nullptr;
  btnOK->setEnabled(false);
  moDescription->clear();
  dplDescription->hide();
  dplDescription->setFixedHeight(0);
}

void TFormModel::showEvent(QShowEvent* e)
{
  // Every opening starts without a choice.
  {
    // Blocked so that clearing the selection does not run ChooseSelected and its Dynamic call;
    // Reset sets the state directly instead.
    const QSignalBlocker block(lvModel);
    lvModel->clearSelection();
    lvModel->setCurrentItem(nullptr);
  }
  Reset();
  QDialog::showEvent(e);
}

int TFormModel::DescriptionHeight(int lines) const
{
  const int h = std::abs(QFontMetrics(moDescription->font()).height());
  // Each line takes the font height plus 2, then 26 more, capped at 200: at a height of 16, 5
  // lines give 18 * 5 + 26 = 116, and 10 lines would give 206, so 200.
  return std::min((h + 2) * lines + 26, 200);
}

void TFormModel::ChooseSelected()
{
  // Cleared first, so an empty selection leaves no choice.
  ChosenModel = nullptr;
  const QList<QListWidgetItem*> selected = lvModel->selectedItems();
  const auto* m = selected.isEmpty() ? nullptr
                                     : reinterpret_cast<const TZmModel*>(selected.front()->data(Qt::UserRole).value<quintptr>());
  if (m) {
    QStringList lines;
    for (const std::string& line : DescriptionLines(m->Description)) lines << Q(line);
    moDescription->setPlainText(lines.join('\n'));
    // The panel gets the height from DescriptionHeight here, and 0 below when nothing is selected.
    dplDescription->Dynamic(1, DescriptionHeight(static_cast<int>(lines.size())));
    ChosenModel = m;
  } else {
    dplDescription->Dynamic(1, 0);
  }
  btnOK->setEnabled(ChosenModel != nullptr);
}
