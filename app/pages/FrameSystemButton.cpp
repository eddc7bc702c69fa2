/*
 * Builds the page of a system button whose type picks one of seven stacked tabs: bit target, value
 * write, screen jump, function, key, press and release, and password screen. Changing cbxType
 * writes the type and calls ShowForType, which switches the tab. ShowForType also shows the safe
 * row for any type but 0 and sets the page's height from HeightFor, with the tabs filling what the
 * first row leaves. BindObject fills every box from the bound button and ends with ShowForType.
 */
#include "app/pages/FrameSystemButton.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QToolButton>
#include <algorithm>

#include "app/pages/FrameButton.h"
#include "app/pages/FrameSafe.h"
#include "app/pages/FrameStatusSetButton.h"
#include "app/pages/NumberSettings.h"
#include "app/pages/PageSupport.h"
#include "app/shell/LanguageUi.h"
#include "devices/Model.h"
#include "devices/Bindings.h"
#include "model/Buttons.h"
#include "model/Scenes.h"
#include "model/StatusInf.h"

namespace {
// Text ids for the caption and the choice lists filled into the combo boxes.
enum : int { kKeyCaption = 1120, kTypeList = 2100, kWriteTypes = 4790, kReadTypes = 4780, kFunctionList = 2020, kKeyList = 6200 };
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// A tab's grid has no margins of its own, so tab contents line up with the first row.
QGridLayout* TabGrid(QWidget* tab)
{
  auto* g = new QGridLayout(tab);
  g->setContentsMargins(0, 0, 0, 0);
  g->setHorizontalSpacing(6);
  g->setVerticalSpacing(3);
  return g;
}
}  // namespace

int TFrameSystemButton::HeightFor(uint32_t type)
{
  // Type 0 shows only the first row; 1 to 4 and 8 to 10 get 86; 5 to 7 get the tallest, 198; 11
  // gets 170 and 13 gets 142. Others, 12 among them, get 98.
  if (type == 0) return 52;
  if (type <= 4 || (type >= 8 && type <= 10)) return 86;
  if (type <= 7) return 198;
  if (type == 11) return 170;
  if (type == 13) return 142;
  return 98;
}

int TFrameSystemButton::TabFor(uint32_t type)
{
  // Returns the stack index in the order the tabs are added: 1 to 4 give 0, 5 to 7 give 1, and 8
  // to 11 give 2 to 5, so 9 gives 3, the function tab. Type 0 and anything above 13 give -1, and
  // the current tab stays.
  if (type >= 1 && type <= 4) return 0;
  if (type >= 5 && type <= 7) return 1;
  if (type >= 8 && type <= 11) return static_cast<int>(type) - 6;
  // The previous or next screen of the group: its target is a jump's.
  if (type == 12) return 2;
  if (type == 13) return 6;
  return -1;
}

TFrameSystemButton::TFrameSystemButton(QWidget* parent) : TFrameObject("FrameSystemButton", kBaseHeight, parent)
{
  QGridLayout* g = PageGrid(gbxCaption);
  cbxType = PageCombo(gbxCaption, "cbxType");
  cbxType->setMinimumContentsLength(26);
  pcTabs = new QStackedWidget(gbxCaption);
  pcTabs->setObjectName(QStringLiteral("pcTabs"));
  g->addWidget(PageLabel(gbxCaption, "lblType"), 0, 0);
  g->addWidget(cbxType, 0, 1);
  g->addWidget(pcTabs, 1, 0, 1, 3);
  // The safe control beside the function: a binding that acts has one.
  SafeRow = new TFrameSafe(
      this, [this]() -> TZmSafeControl* { return Button() ? Button()->SafeControl : nullptr; }, gbxCaption);
  g->addWidget(SafeRow, 0, 2);
  g->setColumnStretch(2, 1);
  // Tabs are stacked in the order they are created, which is the order of indices that TabFor
  // returns.
  auto tab = [this](const char* name) {
    auto* w = new QWidget;
    w->setObjectName(QLatin1String(name));
    pcTabs->addWidget(w);
    return w;
  };
  tbsSetON = tab("tbsSetON");
  tbsSetValue = tab("tbsSetValue");
  tbsJumpScreen = tab("tbsJumpScreen");
  tbsFun = tab("tbsFun");
  tbsKey = tab("tbsKey");
  tbsSetStatus = tab("tbsSetStatus");
  tbsPwdPage = tab("tbsPwdPage");

  // Bit actions.
  {
    QGridLayout* t = TabGrid(tbsSetON);
    auto value = [this]() -> TZmWriteValue* { return Button() ? Button()->ONWriteValue : nullptr; };
    edtSetONAddress = AddressRow(t, 0, 0, "edtSetONAddress", TZmAddressKind::Target,
                                 [value]() -> std::string* { return value() ? &value()->WriteValue->Expression : nullptr; },
                                 [value] { return value() ? static_cast<int32_t>(value()->DataType) : 0; });
    t->setColumnStretch(1, 1);
    t->setRowStretch(1, 1);
  }
  // Value writes.
  {
    QGridLayout* t = TabGrid(tbsSetValue);
    TZmNumberControls::Names names;
    names.Format = "cbxSetValueFormat";
    names.DisplayFormat = "cbxSetValueDispalyFormat";
    names.IntWidth = nullptr;
    names.FloatWidth = "cbxSetValueFloatWidth";
    names.FillZero = nullptr;
    // The number controls are parented to the group box and their widgets are placed into this
    // tab; IntWidth and FillZero get no widgets.
    SetValue = std::make_unique<TZmNumberControls>(gbxCaption, kWriteTypes, names);
    TZmNumberControls& n = *SetValue;
    auto value = [this]() -> TZmWriteValue* { return Button() ? Button()->SetValueWriteValue : nullptr; };
    auto type = [value] { return value() ? static_cast<int32_t>(value()->DataType) : 0; };
    t->addWidget(n.lblFormat, 0, 0);
    t->addWidget(n.cbxFormat, 0, 1, 1, 2);
    edtSetValueAddress = AddressRow(t, 1, 0, "edtSetValueAddress", TZmAddressKind::Target,
                                    [value]() -> std::string* { return value() ? &value()->WriteValue->Expression : nullptr; }, type);
    edtSetValueRule = AddressRow(t, 1, 3, "edtSetValueRule", TZmAddressKind::Value,
                                 [value]() -> std::string* { return value() ? &value()->ReadValue->Expression : nullptr; }, type);
    edtSetValueMaxValue = AddressRow(t, 2, 0, "edtSetValueMaxValue", TZmAddressKind::Value,
                                     [value]() -> std::string* { return value() ? &value()->MaxValue->Expression : nullptr; }, type);
    edtSetValueMinValue = AddressRow(t, 2, 3, "edtSetValueMinValue", TZmAddressKind::Value,
                                     [value]() -> std::string* { return value() ? &value()->MinValue->Expression : nullptr; }, type);
    t->addWidget(n.lblDisplayFormat, 3, 0);
    t->addWidget(n.cbxDisplayFormat, 3, 1);
    t->addWidget(n.lblFloatWidth, 3, 3);
    t->addWidget(n.cbxFloatWidth, 3, 4, Qt::AlignLeft);
    t->setColumnStretch(1, 1);
    t->setColumnStretch(4, 1);
    t->setRowStretch(4, 1);
    // The data type and display format are read from the bound button on each use. After a change
    // the address fields are rechecked, since they are checked against that data type.
    n.DataType = [value]() -> uint32_t* { return value() ? &value()->DataType : nullptr; };
    n.Format = [this]() -> TZmDisplayNumInf* { return Button() ? Button()->SetValueDisplayNumInf : nullptr; };
    n.WriteNumber = [this](const std::string& key, const std::function<void()>& change) { Write(key, change); };
    n.AfterChange = [this] { RecheckAddresses(); };
  }
  // A screen, a function, a key code.
  auto choice = [this](QWidget* tabPage, const char* name, const char* label) {
    QGridLayout* t = TabGrid(tabPage);
    QComboBox* box = PageCombo(tabPage, name);
    box->setMinimumContentsLength(16);
    t->addWidget(PageLabel(tabPage, label), 0, 0);
    t->addWidget(box, 0, 1);
    t->setColumnStretch(2, 1);
    t->setRowStretch(1, 1);
    return box;
  };
  cbxJumpScene = choice(tbsJumpScreen, "cbxJumpScene", "lblJumpScene");
  cbxFun = choice(tbsFun, "cbxFun", "lblFun");
  cbxKeyNormal = choice(tbsKey, "cbxKeyNormal", "lblKeyNormal");
  // Press and release values.
  {
    QGridLayout* t = TabGrid(tbsSetStatus);
    const char* names[4] = {"edtPressWriteAddr", "edtPressWriteValue", "edtReleaseWriteAddr", "edtReleaseWriteValue"};
    TZmAddressField* fields[4];
    PressReleaseRows(
        this, t, 0, names, [this]() -> TZmWriteValue* { return Button() ? Button()->PressValue : nullptr; },
        [this]() -> TZmWriteValue* { return Button() ? Button()->ReleaseValue : nullptr; }, fields);
    edtPressWriteAddr = fields[0];
    edtPressWriteValue = fields[1];
    edtReleaseWriteAddr = fields[2];
    edtReleaseWriteValue = fields[3];
    t->setColumnStretch(1, 1);
    t->setColumnStretch(4, 1);
    t->setRowStretch(2, 1);
  }
  // The password screen.
  {
    QGridLayout* t = TabGrid(tbsPwdPage);
    cbxScene = PageCombo(tbsPwdPage, "cbxScene");
    cbxScene->setMinimumContentsLength(16);
    cbxPwdFormat = TypeBox("cbxPwdFormat", kReadTypes, [this]() -> uint32_t* { return Button() ? &Button()->Password->DataType : nullptr; });
    // The password's data type is shown but cannot be changed on this page.
    cbxPwdFormat->setEnabled(false);
    t->addWidget(PageLabel(tbsPwdPage, "lblScene"), 0, 0);
    t->addWidget(cbxScene, 0, 1, 1, 2);
    t->addWidget(PageLabel(tbsPwdPage, "lblPwdFormat"), 1, 0);
    t->addWidget(cbxPwdFormat, 1, 1, 1, 2);
    edtPwdRead = AddressRow(t, 2, 0, "edtPwdRead", TZmAddressKind::Value,
                            [this]() -> std::string* { return Button() ? &Button()->Password->ReadValue->Expression : nullptr; },
                            [this] { return Button() ? static_cast<int32_t>(Button()->Password->DataType) : 0; });
    t->setColumnStretch(1, 1);
    t->setRowStretch(3, 1);
  }

  connect(cbxType, &QComboBox::currentIndexChanged, this, [this] {
    TZmBtnSystem* b = Button();
    if (Loading || !b) return;
    // The type is written first, then ShowForType switches the tab and height for it; while
    // loading nothing is written or reshaped.
    Write({}, [&] { b->Type = static_cast<uint32_t>(ValueOf(cbxType, b->Type)); });
    ShowForType();
  });
  connect(cbxJumpScene, &QComboBox::currentIndexChanged, this, [this] {
    // Each of these boxes writes its chosen value into the matching field of the bound button
    // through Write.
    if (TZmBtnSystem* b = Button()) Write({}, [&] { b->JumpPage = static_cast<uint32_t>(ValueOf(cbxJumpScene, b->JumpPage)); });
  });
  connect(cbxFun, &QComboBox::currentIndexChanged, this, [this] {
    if (TZmBtnSystem* b = Button()) Write({}, [&] { b->FunType = static_cast<uint32_t>(ValueOf(cbxFun, b->FunType)); });
  });
  connect(cbxKeyNormal, &QComboBox::currentIndexChanged, this, [this] {
    if (TZmBtnSystem* b = Button()) Write({}, [&] { b->Key->Normal = static_cast<uint32_t>(ValueOf(cbxKeyNormal, b->Key->Normal)); });
  });
  connect(cbxScene, &QComboBox::currentIndexChanged, this, [this] {
    if (TZmBtnSystem* b = Button()) Write({}, [&] { b->Page = static_cast<uint32_t>(ValueOf(cbxScene, b->Page)); });
  });
}

TFrameSystemButton::~TFrameSystemButton() = default;

TZmBtnSystem* TFrameSystemButton::Button() const { return dynamic_cast<TZmBtnSystem*>(Bound); }

QString TFrameSystemButton::GetCaption()
{
  TZmBtnSystem* b = Button();
  const TZmModel* model = Model();
  if (!b) return {};
  // The key is shown by its number unless the model has a key with that code; then its caption, or
  // its name when the caption is empty, is used, and the last match wins.
  QString key = QString::number(b->KeyValue);
  if (model)
    for (const auto& [name, k] : model->Keys)
      if (static_cast<uint32_t>(k.Code) == b->KeyValue) key = Q(k.Caption.empty() ? name : k.Caption);
  return FormatText(kKeyCaption, {key.toUtf8().toStdString()}) + QStringLiteral(" : ") + ChoiceText(kTypeList, static_cast<int>(b->Type));
}

void TFrameSystemButton::ShowForType()
{
  TZmBtnSystem* b = Button();
  if (!b) return;
  const int tab = TabFor(b->Type);
  if (tab >= 0) pcTabs->setCurrentIndex(tab);
  // The safe row hides only for type 0; the tab stays unchanged when TabFor gives -1.
  SafeRow->setVisible(b->Type != 0);
  DesignHeight = HeightFor(b->Type);
  // The tabs show whenever the page is higher than its first row, and take
  // the rest of its height: what the first row needs in the language's
  // font is measured, so the page keeps its height whatever the font.
  pcTabs->setVisible(false);
  Relayout();
  // The first row is measured with the tabs hidden and is never taken as smaller than kBaseHeight.
  const int first = std::max(kBaseHeight, minimumSizeHint().height());
  if (DesignHeight > kBaseHeight) {
    QWidget* shown = pcTabs->currentWidget();
    const auto* grid = static_cast<QGridLayout*>(gbxCaption->layout());
    // Example: type 6 wants 198, so with a first row of 40 and a spacing of 3 the tabs get 198 -
    // 40 - 3 = 155. They never get less than the shown tab's minimum, so a large font can make the
    // page taller than its design height.
    pcTabs->setFixedHeight(std::max(DesignHeight - first - grid->verticalSpacing(), shown ? shown->minimumSizeHint().height() : 0));
    pcTabs->setVisible(true);
    Relayout();
  }
  // An entered value has no constant or step, and its keypad a display format.
  const bool entered = b->Type == 5;
  // For type 5 the constant field is shown empty and disabled while its stored expression stays;
  // the display format and float width show only for that type.
  TZmAddressField& rule = *edtSetValueRule;
  const QString shown = entered ? QString() : Q(b->SetValueWriteValue->ReadValue->Expression);
  // The text is set through Load so that its change signal writes nothing back.
  Load([&] { rule.Edit->setText(shown); });
  rule.Shown = shown;
  ShowAddress(rule, shown);
  rule.Edit->setEnabled(!entered);
  rule.Button->setEnabled(!entered);
  for (QWidget* w : {static_cast<QWidget*>(SetValue->lblDisplayFormat), static_cast<QWidget*>(SetValue->cbxDisplayFormat),
                     static_cast<QWidget*>(SetValue->lblFloatWidth), static_cast<QWidget*>(SetValue->cbxFloatWidth)})
    w->setVisible(entered);
  // The host is told of the new height only outside loading.
  if (Site && !Loading) Site->PageResized(this);
}

void TFrameSystemButton::Relayout()
{
  // Sizes are asked for at once, before the layouts would catch up by themselves.
  for (QLayout* l : {gbxCaption->layout(), layout()}) {
    l->invalidate();
    l->activate();
  }
  gbxCaption->updateGeometry();
  layout()->invalidate();
}

void TFrameSystemButton::BindObject()
{
  // Fills every box with the bound button's values, with the two screen boxes taken from the
  // scene's project. ShowForType runs last, after every box is filled; a bound button and scene
  // are expected, since neither is checked.
  TZmBtnSystem* b = Button();
  FillValueBox(cbxType, kTypeList, b->Type);
  SetValue->Load();
  FillJumpBox(cbxJumpScene, Scene->Project(), b->JumpPage);
  FillValueBox(cbxFun, kFunctionList, b->FunType);
  FillValueBox(cbxKeyNormal, kKeyList, b->Key->Normal);
  FillJumpBox(cbxScene, Scene->Project(), b->Page);
  SafeRow->Bind();
  ShowForType();
}
