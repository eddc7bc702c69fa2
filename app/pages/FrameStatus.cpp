/*
 * Edits the state list of the bound object inside its page. The left side has a toolbar, the list
 * of states (condition and value in the first column, text in the second), a quick text field and
 * the condition fields. A side panel, closed at first, holds the selected state's picture and text
 * settings. Bind attaches a list and a mode, Fill rebuilds every row, and each selection change
 * runs ShowState and then UpdateActions. The Loading flag is raised while fields are filled from
 * the model, so their change signals write nothing. Every real edit goes through Write to the
 * owning page, and afterwards the touched row is refilled.
 */
#include "app/pages/FrameStatus.h"

#include <QCheckBox>
#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/pages/FramePicture.h"
#include "app/pages/ObjectPage.h"
#include "app/pages/PageSupport.h"
#include "app/pages/PictureChooser.h"
#include "app/pages/TextSettings.h"
#include "app/shell/DynamicPanel.h"
#include "app/shell/LanguageUi.h"
#include "app/shell/Prompts.h"
#include "devices/Bindings.h"
#include "devices/Model.h"
#include "graphics/Bitmap.h"
#include "graphics/PictureLibrary.h"
#include "graphics/Text.h"
#include "model/Component.h"
#include "model/Scenes.h"
#include "model/StatusInf.h"

namespace {
// Q passes the byte count explicitly, so the whole std::string is converted, not just the part
// before a zero byte.
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string Utf8(const QString& s) { return s.toUtf8().toStdString(); }

// Text ids for Text, FormatText and FillChoiceTexts; kConditionList heads the comparison list, and
// FillRow reads a comparison's name at kConditionList + 1 + its index.
enum : int {
  kConditionList = 2820,
  kRefusedAddress = 2074,
  kCaption = 1000,
  kPictureFailed = 2075,
  kPictureFilter = 2076,
};
// The margin around a state's text when the object grows to fit it.
constexpr int32_t kStateMargin = 2;

}  // namespace

// Builds both halves, wires every action, field and picker to the selected state, and ends bound
// to no list, so the widget starts empty and disabled until the page calls Bind.
TFrameStatus::TFrameStatus(TFrameObject* owner, QWidget* parent) : QWidget(parent), OwnerPage(owner)
{
  setObjectName(QStringLiteral("FrameStatus"));
  // Translated by its own name wherever it is embedded.
  MarkFormOwner(this);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  auto* left = new QWidget(this);
  auto* g = new QGridLayout(left);
  g->setContentsMargins(0, 0, 0, 0);
  g->setHorizontalSpacing(6);
  g->setVerticalSpacing(3);
  tbStatus = new QToolBar(left);
  tbStatus->setObjectName(QStringLiteral("tbStatus"));
  tbStatus->setToolButtonStyle(Qt::ToolButtonTextOnly);
  tbStatus->setIconSize(QSize(16, 16));
  actAdd = PageAction(this, "actAdd");
  actDel = PageAction(this, "actDel");
  actImage = PageAction(this, "actImage");
  actText = PageAction(this, "actText");
  actCopy = PageAction(this, "actCopy");
  actMoveUp = PageAction(this, "actMoveUp");
  actMoveDown = PageAction(this, "actMoveDown");
  tbStatus->addActions({actAdd, actDel, actCopy, actMoveUp, actMoveDown});
  tbStatus->addSeparator();
  tbStatus->addActions({actImage, actText});
  lvStatus = new QTreeWidget(left);
  lvStatus->setObjectName(QStringLiteral("lvStatus"));
  lvStatus->setColumnCount(2);
  lvStatus->setHeaderLabels({QString(), QString()});
  lvStatus->setRootIsDecorated(false);
  lvStatus->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvStatus->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvStatus->header()->setStretchLastSection(true);
  lvStatus->setMinimumHeight(60);
  lblQuickText = PageLabel(left, "lblQuickText");
  edtQuickText = PageLine(left, "edtQuickText");
  lblCondition = PageLabel(left, "lblCondition");
  cbxCondition = PageCombo(left, "cbxCondition");
  cbxCondition->setMinimumContentsLength(3);
  edtConditionVar = PageLine(left, "edtConditionVar");
  g->addWidget(tbStatus, 0, 0, 1, 4);
  g->addWidget(lvStatus, 1, 0, 1, 4);
  g->addWidget(lblQuickText, 2, 0);
  g->addWidget(edtQuickText, 2, 1, 1, 3);
  g->addWidget(lblCondition, 3, 0);
  g->addWidget(cbxCondition, 3, 1);
  g->addWidget(edtConditionVar, 3, 2, 1, 2);
  g->setColumnStretch(2, 1);
  g->setRowStretch(1, 1);
  row->addWidget(left, 1);

  // The side panel with the picture and the text of the selected state.
  dplSide = new TZmDynamicPanel(this);
  dplSide->setObjectName(QStringLiteral("dplSide"));
  dplSide->Interval = 20;
  auto* side = new QVBoxLayout(dplSide);
  side->setContentsMargins(0, 0, 0, 0);
  pcSide = new QTabWidget(dplSide);
  pcSide->setObjectName(QStringLiteral("pcSide"));
  btnCloseSide = new QToolButton(pcSide);
  btnCloseSide->setObjectName(QStringLiteral("btnCloseSide"));
    btnCloseSide->setAutoRaise(true);
  pcSide->setCornerWidget(btnCloseSide);
  tbsImage = new QWidget;
  tbsImage->setObjectName(QStringLiteral("tbsImage"));
  tbsText = new QWidget;
  tbsText->setObjectName(QStringLiteral("tbsText"));
  pcSide->addTab(tbsImage, QString());
  pcSide->addTab(tbsText, QString());
  side->addWidget(pcSide);
  row->addWidget(dplSide);
  // Closed until ShowSide opens it on one of its two tabs.
  dplSide->hide();

  auto* ig = new QGridLayout(tbsImage);
  ig->setContentsMargins(4, 4, 4, 4);
  ig->setVerticalSpacing(3);
  btnLoad = new QPushButton(tbsImage);
  btnLoad->setObjectName(QStringLiteral("btnLoad"));
  btnClear = new QPushButton(tbsImage);
  btnClear->setObjectName(QStringLiteral("btnClear"));
  btnInverse = new QPushButton(tbsImage);
  btnInverse->setObjectName(QStringLiteral("btnInverse"));
  lblImageLeft = PageLabel(tbsImage, "lblImageLeft");
  speImageLeft = new QSpinBox(tbsImage);
  speImageLeft->setObjectName(QStringLiteral("speImageLeft"));
  lblImageTop = PageLabel(tbsImage, "lblImageTop");
  speImageTop = new QSpinBox(tbsImage);
  speImageTop->setObjectName(QStringLiteral("speImageTop"));
  Pictures = new TZmPictureChooser(tbsImage, "tsPictures", "dgPictures", 5);
  ig->addWidget(btnLoad, 0, 0, 1, 2);
  ig->addWidget(btnClear, 1, 0, 1, 2);
  ig->addWidget(btnInverse, 2, 0, 1, 2);
  ig->addWidget(lblImageLeft, 3, 0);
  ig->addWidget(speImageLeft, 3, 1);
  ig->addWidget(lblImageTop, 4, 0);
  ig->addWidget(speImageTop, 4, 1);
  ig->addWidget(Pictures, 0, 2, 6, 1);
  ig->setColumnStretch(2, 1);
  ig->setRowStretch(5, 1);

  auto* tg = new QGridLayout(tbsText);
  tg->setContentsMargins(4, 4, 4, 4);
  tg->setVerticalSpacing(3);
  TextTab = std::make_unique<TZmTextControls>(tbsText, TZmTextControls::Flash | TZmTextControls::Scrolling);
  TZmTextControls& t = *TextTab;
  btnCopyText = new QPushButton(tbsText);
  btnCopyText->setObjectName(QStringLiteral("btnCopyText"));
  tg->addWidget(t.lblFont, 0, 0);
  tg->addWidget(t.cbxFont, 0, 1, 1, 3);
  tg->addWidget(t.lblSize, 1, 0);
  tg->addWidget(t.cbxSize, 1, 1);
  tg->addWidget(t.lblAlign, 1, 2);
  tg->addWidget(t.cbxAlign, 1, 3);
  tg->addWidget(t.lblFlash, 2, 0);
  tg->addWidget(t.cbxFlash, 2, 1);
  tg->addWidget(t.ckbInverse, 2, 2);
  tg->addWidget(t.ckbWordWrap, 2, 3);
  tg->addWidget(t.lblTextScript, 3, 0);
  tg->addWidget(t.cbxTextScript, 3, 1);
  tg->addWidget(t.lblSpeed, 3, 2);
  tg->addWidget(t.cbxSpeed, 3, 3);
  tg->addWidget(btnCopyText, 4, 0, 1, 2);
  tg->setColumnStretch(3, 1);
  tg->setRowStretch(5, 1);
  // The text tab reads and writes the selected state's first text through these callbacks; with no
  // single state selected, Entry gives null.
  t.Entry = [this]() -> TZmMultiText* {
    TZmStatusInf* s = Selected();
    return s ? s->MultiTexts->First() : nullptr;
  };
  // Text settings get the same per-state keys as this widget's own fields.
  t.WriteEntry = [this](const std::string& key, const std::function<void()>& change) { Write(key, change); };
  // After a text change the object grows to fit the new text, with kStateMargin around it.
  t.Fit = [this](bool) {
    if (TZmStatusInf* s = Selected(); s && OwnerPage) OwnerPage->FitToText(s->MultiTexts->First(), kStateMargin);
  };
  t.AfterChange = [this] { FillRow(SelectedIndex()); };

  connect(actAdd, &QAction::triggered, this, &TFrameStatus::Add);
  connect(actDel, &QAction::triggered, this, &TFrameStatus::Delete);
  connect(actCopy, &QAction::triggered, this, &TFrameStatus::CopyState);
  connect(actMoveUp, &QAction::triggered, this, [this] { Move(-1); });
  connect(actMoveDown, &QAction::triggered, this, [this] { Move(1); });
  connect(actImage, &QAction::triggered, this, [this] { ShowSide(0); });
  connect(actText, &QAction::triggered, this, [this] { ShowSide(1); });
  connect(btnCloseSide, &QToolButton::clicked, this, [this] { ShowSide(-1); });
  connect(btnCopyText, &QPushButton::clicked, this, &TFrameStatus::CopyText);
  connect(lvStatus, &QTreeWidget::itemSelectionChanged, this, &TFrameStatus::SelectionClicked);
  // The text is set and the object fitted inside one write, so both belong to the same change;
  // Loading keeps ShowState's own setText from writing back.
  connect(edtQuickText, &QLineEdit::textChanged, this, [this](const QString& text) {
    TZmStatusInf* s = Selected();
    if (Loading || !s) return;
    const std::string t = Utf8(text);
    Write("state.text", [&] {
      s->MultiTexts->First()->SetText(t);
      if (OwnerPage) OwnerPage->FitToText(s->MultiTexts->First(), kStateMargin);
    });
    FillRow(SelectedIndex());
  });
  // Index -1 comes from ShowState clearing the box when there is no state and is ignored; any
  // other row index is stored directly as the comparison number.
  connect(cbxCondition, &QComboBox::currentIndexChanged, this, [this](int index) {
    TZmStatusInf* s = Selected();
    if (Loading || !s || index < 0) return;
    Write({}, [&] { s->NumberCmp = static_cast<uint32_t>(index); });
    FillRow(SelectedIndex());
  });
  connect(edtConditionVar, &QLineEdit::textChanged, this, &TFrameStatus::ConditionValueEdited);
  // When typing ends, the value now stored becomes the one that a later uncompilable entry falls
  // back to.
  connect(edtConditionVar, &QLineEdit::editingFinished, this, [this] {
    if (TZmStatusInf* s = Selected()) ValueKept = s->CmpValue->ReadValue->Expression;
  });
  // The prompt scope is held only while the file dialog is open; the chosen files, possibly none,
  // are then imported into the selected state's picture.
  connect(btnLoad, &QPushButton::clicked, this, [this] {
    if (!Selected()) return;
    QStringList files;
    {
      TZmPromptScope busy(Prompts());
      files = Prompts().OpenFileNames(this, QString(), Text(kPictureFilter));
    }
    LoadImages(files);
  });
  connect(btnClear, &QPushButton::clicked, this, &TFrameStatus::ClearImage);
  connect(btnInverse, &QPushButton::clicked, this, &TFrameStatus::InvertImage);
  // One handler per spin box; comparing the box pointer picks both the key and the field, left or
  // top.
  for (QSpinBox* box : {speImageLeft, speImageTop})
    connect(box, &QSpinBox::valueChanged, this, [this, box](int v) {
      TZmStatusInf* s = Selected();
      if (Loading || !s) return;
      Write(box == speImageLeft ? "state.left" : "state.top", [&] { (box == speImageLeft ? s->ImageLeft : s->ImageTop) = v; });
    });
  // A library picture is converted for the model's colour format and the scene's size inside one
  // write; on failure a warning names the picture's full path and the error. Without a state, a
  // scene or a model nothing happens.
  Pictures->OnPick = [this](const TZmPictureItem& item) {
    TZmStatusInf* s = Selected();
    TZmScene* scene = OwnerPage ? OwnerPage->ObjectScene() : nullptr;
    const TZmModel* model = OwnerPage ? OwnerPage->Model() : nullptr;
    if (Loading || !s || !scene || !model) return;
    std::string error;
    bool ok = true;
    Write({}, [&] { ok = TZmPictureLibrary::Global().Pick(item, *s->Image, model->ColorFormat, scene->Width(), scene->Height(), error); });
    if (!ok)
      MessageBoxText(FormatText(kPictureFailed, {TZmPictureLibrary::Global().FullPath(item), error}), kCaption,
                     ZmMb::Ok | ZmMb::IconWarning);
  };
  Bind(nullptr, Buttons);
}

TFrameStatus::~TFrameStatus() = default;

// The key carries the selected row, e.g. "state.text" on the third row becomes "state.text#2"; an
// empty key stays empty. Writes while loading or without an owner page are dropped.
void TFrameStatus::Write(const std::string& key, const std::function<void()>& change)
{
  if (Loading || !OwnerPage) return;
  // Typing into one state's field is one step; another state's is another.
  OwnerPage->Write(key.empty() ? key : key + '#' + std::to_string(SelectedIndex()), change);
}

// The picture chooser is refilled only when its group count differs from the library's; then the
// rows are rebuilt and the list's current state is selected.
void TFrameStatus::Bind(TZmStatusInfs* list, Mode mode)
{
  List = list;
  ListMode = mode;
  // The pictures of the library as they are now (the data folder may have been read anew).
  if (Pictures->tsGroups->count() != static_cast<int>(TZmPictureLibrary::Global().GroupCount())) Pictures->Fill();
  Fill();
  // The stored current index is clamped into the list: 5 with three states gives 2. An empty list
  // gives 0, which has no row, so nothing is selected; no list gives -1.
  Select(List ? std::clamp<int>(List->CurrentIndex, 0, std::max<int>(0, int(List->Count()) - 1)) : -1);
  setEnabled(List != nullptr);
}

// Rebuilds the condition choices and one row per state under Loading, so clearing the tree and
// refilling the combo box write nothing.
void TFrameStatus::Fill()
{
  Loading = true;
  FillChoiceTexts(cbxCondition, kConditionList);
  lvStatus->clear();
  if (List)
    for (size_t i = 0; i < List->Count(); ++i) {
      new QTreeWidgetItem(lvStatus);
      FillRow(static_cast<int>(i));
    }
  lvStatus->resizeColumnToContents(0);
  Loading = false;
}

void TFrameStatus::FillRow(int index)
{
  QTreeWidgetItem* item = lvStatus->topLevelItem(index);
  // The index is raised to 0 before the cast, so a negative index never becomes a huge size_t; the
  // return below then drops it. A comparison number is capped at 99 for the lookup, so comparison
  // 3 reads the text at kConditionList + 4.
  TZmStatusInf* s = List ? List->Item(static_cast<size_t>(std::max(0, index))) : nullptr;
  if (!item || !s || index < 0) return;
  // The comparison's name, a space and its value; then the state's text.
  item->setText(0, Text(kConditionList + 1 + static_cast<int>(std::min<uint32_t>(s->NumberCmp, 99))) + ' ' +
                       Q(s->CmpValue->ReadValue->Expression));
  // A state without a first text shows an empty second column.
  item->setText(1, Q(s->MultiTexts->First() ? s->MultiTexts->First()->Text() : std::string()));
}

TZmStatusInf* TFrameStatus::Selected() const
{
  // A page that let go of its object has no states either.
  if (!List || !OwnerPage || !OwnerPage->Component()) return nullptr;
  // Both Selected and SelectedIndex give nothing when several rows are selected, so an extended
  // selection turns per-state editing off.
  const int i = SelectedIndex();
  return i >= 0 ? List->Item(static_cast<size_t>(i)) : nullptr;
}

int TFrameStatus::SelectedIndex() const
{
  const QList<QTreeWidgetItem*> items = lvStatus->selectedItems();
  // -1 for no selected row and for two or more.
  if (items.size() != 1) return -1;
  return lvStatus->indexOfTopLevelItem(items.front());
}

void TFrameStatus::Select(int index)
{
  {
    // Signals are blocked so that clearing and setting the selection do not each call
    // SelectionClicked; it runs once below instead, which also empties the fields when index is -1
    // or past the last row.
    const QSignalBlocker block(lvStatus);
    lvStatus->clearSelection();
    // The row alone, whatever modifier keys are held (a Ctrl+Z that shows
    // this page again must not toggle the row off).
    if (QTreeWidgetItem* item = index >= 0 ? lvStatus->topLevelItem(index) : nullptr)
      lvStatus->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  SelectionClicked();
}

void TFrameStatus::SelectionClicked()
{
  // The chosen state is the one the editor draws (not stored).
  const int i = SelectedIndex();
  // CurrentIndex changes only when a single selected row differs from it, and then the scene is
  // redrawn; an empty selection leaves it as it was.
  if (List && i >= 0 && List->CurrentIndex != i) {
    List->CurrentIndex = i;
    if (OwnerPage) OwnerPage->SceneChanged(OwnerPage->ObjectScene());
  }
  ShowState();
  UpdateActions();
}

void TFrameStatus::ShowState()
{
  // Every field is set under Loading, so their textChanged, currentIndexChanged and valueChanged
  // handlers return without writing.
  Loading = true;
  TZmStatusInf* s = Selected();
  edtQuickText->setText(s && s->MultiTexts->First() ? Q(s->MultiTexts->First()->Text()) : QString());
  cbxCondition->setCurrentIndex(s ? static_cast<int>(s->NumberCmp) : -1);
  edtConditionVar->setText(s ? Q(s->CmpValue->ReadValue->Expression) : QString());
  ValueKept = s ? s->CmpValue->ReadValue->Expression : std::string();
  MarkField(edtConditionVar, false, QString());
  const int w = OwnerPage && OwnerPage->ObjectScene() ? OwnerPage->ObjectScene()->Width() : 0;
  const int h = OwnerPage && OwnerPage->ObjectScene() ? OwnerPage->ObjectScene()->Height() : 0;
  // Ranges are set before values because setValue clamps to the current range: a left of 150 in a
  // 320-wide scene needs the range -320..320 first. Without a scene both ranges are 0..0 and both
  // boxes show 0.
  speImageLeft->setRange(-w, w);
  speImageTop->setRange(-h, h);
  speImageLeft->setValue(s ? s->ImageLeft : 0);
  speImageTop->setValue(s ? s->ImageTop : 0);
  TextTab->Load(s ? s->MultiTexts->First() : nullptr);
  // These widgets follow whether one state is selected; the two condition fields are enabled by
  // UpdateActions instead.
  for (QWidget* wdg : {static_cast<QWidget*>(edtQuickText), static_cast<QWidget*>(btnLoad), static_cast<QWidget*>(btnClear),
                       static_cast<QWidget*>(btnInverse), static_cast<QWidget*>(speImageLeft),
                       static_cast<QWidget*>(speImageTop), static_cast<QWidget*>(Pictures), static_cast<QWidget*>(btnCopyText)})
    wdg->setEnabled(s != nullptr);
  Loading = false;
}

void TFrameStatus::UpdateActions()
{
  const size_t n = List ? List->Count() : 0;
  const int i = SelectedIndex();
  // In Buttons mode a list holds at most two states: adding and copying are offered only below
  // two, and deleting never. In the other modes deleting needs more than two states, so three can
  // go down to two but not further.
  actAdd->setEnabled(List && (ListMode != Buttons || n < 2));
  actDel->setEnabled(List && ListMode != Buttons && i >= 0 && n > 2);
  actCopy->setEnabled(List && i >= 0 && (ListMode != Buttons || n < 2));
  actMoveUp->setEnabled(List && i > 0);
  actMoveDown->setEnabled(List && i >= 0 && static_cast<size_t>(i) + 1 < n);
  actImage->setEnabled(List != nullptr);
  actText->setEnabled(List != nullptr);
  // Buttons show their states without conditions; multi-state inputs compare only the value.
  cbxCondition->setEnabled(ListMode == Lamps && i >= 0);
  edtConditionVar->setEnabled(ListMode != Buttons && i >= 0);
}

void TFrameStatus::Add()
{
  // The enabled state of the action repeats UpdateActions' limits for callers that do not go
  // through the toolbar.
  if (!List || !actAdd->isEnabled()) return;
  const size_t before = List->Count();
  const TZmModel* model = OwnerPage ? OwnerPage->Model() : nullptr;
  Write({}, [&] {
    TZmStatusInf* s = List->Add();
    // The new state's value is the old count: with three states the new fourth state gets "3". It
    // is selected as the last row and the quick text field takes focus.
    s->CmpValue->ReadValue->Expression = std::to_string(before);
    // Its text in the panel's foreground colour, as the tools make them: a
    // text in the background colour would not show.
    if (model) s->MultiTexts->First()->Color = static_cast<uint32_t>(model->FGColorIndex);
  });
  Fill();
  Select(static_cast<int>(before));
  edtQuickText->setFocus();
}

void TFrameStatus::Delete()
{
  const int i = SelectedIndex();
  TZmStatusInf* s = Selected();
  if (!s || !actDel->isEnabled()) return;
  Write({}, [&] { delete s; });
  Fill();
  // The same position is selected again, or the last row when the deleted state was the last one.
  Select(std::min(i, static_cast<int>(List->Count()) - 1));
}

void TFrameStatus::CopyState()
{
  TZmStatusInf* s = Selected();
  if (!s || !actCopy->isEnabled()) return;
  Write({}, [&] {
    // The copy is appended, takes the selected state's settings through Assign, and is then
    // selected as the last row.
    TZmStatusInf* copy = List->Add();
    copy->Assign(s);
  });
  Fill();
  Select(static_cast<int>(List->Count()) - 1);
}

void TFrameStatus::Move(int by)
{
  const int i = SelectedIndex();
  const int to = i + by;
  // by is -1 for up and 1 for down; a move past either end does nothing, and the state stays
  // selected at its new place.
  if (!List || i < 0 || to < 0 || static_cast<size_t>(to) >= List->Count()) return;
  Write({}, [&] { std::swap(List->Items[static_cast<size_t>(i)], List->Items[static_cast<size_t>(to)]); });
  Fill();
  Select(to);
}

void TFrameStatus::CopyText()
{
  TZmStatusInf* s = Selected();
  if (!s || !List) return;
  Write({}, [&] {
    // Each other state's first text takes the selected state's. After the rebuild, the selected
    // state is found again by pointer, because Fill leaves the selection to Select.
    for (TZmStatusInf* other : List->Items)
      if (other != s) other->MultiTexts->First()->Assign(s->MultiTexts->First());
  });
  Fill();
  Select(static_cast<int>(std::find(List->Items.begin(), List->Items.end(), s) - List->Items.begin()));
}

void TFrameStatus::ConditionValueEdited(const QString& text)
{
  TZmStatusInf* s = Selected();
  if (Loading || !s || !OwnerPage) return;
  // The typed text is checked as a value of the state's own data type.
  TZmAddressField check;
  check.Kind = TZmAddressKind::Value;
  const auto type = static_cast<int32_t>(s->CmpValue->DataType);
  check.DataType = [type] { return type; };
  const std::string t = Utf8(text);
  std::string bad;
  // A value that will not compile is not stored: the state keeps what it
  // had before this run of typing.
  const bool ok = OwnerPage->Compiles(check, t, &bad);
  // Example: the stored value is "5" and the typed "5x" does not compile, so "5" stays stored. The
  // field is marked with a message built from the compiler's reason and the kept value. A write
  // happens only when the stored text would change.
  const std::string& wanted = ok ? t : ValueKept;
  if (s->CmpValue->ReadValue->Expression != wanted) Write("state.value", [&] { s->CmpValue->ReadValue->Expression = wanted; });
  FillRow(SelectedIndex());
  MarkField(edtConditionVar, !ok, ok ? QString() : FormatText(kRefusedAddress, {bad, wanted}));
}

void TFrameStatus::ShowSide(int tab)
{
  // The panel animates only with more than two hardware threads; otherwise it is shown at
  // kSideWidth or hidden at once. A tab of -1 keeps the current tab and aims at width 0.
  const bool animate = QThread::idealThreadCount() > 2;
  if (tab >= 0) pcSide->setCurrentIndex(tab);
  const int target = tab >= 0 ? kSideWidth : 0;
  if (animate) {
    dplSide->Dynamic(0, target);
    return;
  }
  if (target == 0) {
    dplSide->hide();
    return;
  }
  dplSide->setFixedWidth(target);
  dplSide->show();
}

void TFrameStatus::LoadImages(const QStringList& files)
{
  // The files are imported into the selected state's picture through the owner page; with no
  // single state selected nothing happens.
  if (TZmStatusInf* s = Selected()) ImportPictureFiles(OwnerPage, s->Image, files);
}

void TFrameStatus::ClearImage()
{
  // Clearing and inverting each go through one write, like any other field.
  if (TZmStatusInf* s = Selected()) Write({}, [&] { s->Image->ClearImage(); });
}

void TFrameStatus::InvertImage()
{
  if (TZmStatusInf* s = Selected()) Write({}, [&] { s->Image->InvertImage(); });
}
