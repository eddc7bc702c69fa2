/*
 * A tool-window picker for a register address: a tree of stations and the panel's memory with
 * their register rules, beside a keypad that types the number part. Pick fills the tree,
 * preselects the rule and digits that best explain the edit's current text, fits the width, and on
 * OK writes Result() into the edit. Rule, Head, Tail and Digits hold the state. SelectionChanged
 * resets them from the current tree item, the key handlers change Digits, and UpdateResult
 * recomputes the keys, the display and OK after each change. Key presses on the tree or the dialog
 * pass through TypeKey, so a typed character presses the matching keypad key.
 */
#include "app/dialogs/FormVar.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/shell/LanguageUi.h"
#include "devices/Devices.h"
#include "devices/Protocols.h"
#include "devices/RegRule.h"
#include "devices/RuleText.h"
#include "devices/RegRule.h"
#include <algorithm>

namespace {
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Station items carry the station ID and rule items the rule's pointer; the panel's memory item
// carries neither.
constexpr int kStationRole = Qt::UserRole, kRuleRole = Qt::UserRole + 1;
// Digits typed at most (the keypad takes a key while 10 or fewer are there).
constexpr int kMaxDigits = 11;

// Pictures of the tree: 0 station, 1 the panel's memory, 4 bit, 5 word,
// 6 double word.
QIcon VarImage(int index)
{
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  const QColor ink(40, 60, 110);
  p.setPen(ink);
  switch (index) {
    case 0:  // a controller box
      p.setBrush(QColor(235, 235, 235));
      p.drawRect(2, 2, 11, 12);
      p.fillRect(4, 4, 3, 2, QColor(40, 140, 60));
      break;
    case 1:  // the panel
      p.setBrush(QColor(200, 220, 250));
      p.drawRect(1, 3, 13, 10);
      break;
    case 4:  // one bit
      p.setBrush(QColor(40, 140, 60));
      p.drawEllipse(4, 4, 7, 7);
      break;
    case 5:  // a word: two cells
    case 6:  // a double word: four cells
      p.setBrush(QColor(250, 220, 120));
      for (int i = 0; i < (index == 5 ? 2 : 4); ++i) {
        if (index == 5) p.drawRect(1 + i * 7, 5, 6, 6);
        else p.drawRect(1 + i * 4, 5, 3, 6);
      }
      break;
    // Any other index leaves the picture empty and transparent.
    default:
      break;
  }
  p.end();
  return QIcon(pm);
}

QPushButton* Button(QWidget* parent, const QString& name, const QString& caption = {})
{
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  // The keys take no focus, so focus stays on the tree, whose key presses reach TypeKey through
  // the event filter.
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}
}  // namespace

TFormVar::TFormVar(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FormVar"));
  MarkFormOwner(this);
  setWindowFlag(Qt::Tool, true);
  resize(494, 261);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(6, 6, 6, 6);
  gbxVar = new QGroupBox(this);
  gbxVar->setObjectName(QStringLiteral("gbxVar"));
  auto* left = new QVBoxLayout(gbxVar);
  left->setContentsMargins(4, 4, 4, 4);
  tvVar = new QTreeWidget(gbxVar);
  tvVar->setObjectName(QStringLiteral("tvVar"));
  tvVar->setHeaderHidden(true);
  tvVar->setEditTriggers(QAbstractItemView::NoEditTriggers);
  left->addWidget(tvVar);
  row->addWidget(gbxVar, 1);
  // The filter sees the tree's key presses before the tree does, so typed digits press keypad keys
  // instead of searching the tree.
  tvVar->installEventFilter(this);

  gbxInput = new QGroupBox(this);
  gbxInput->setObjectName(QStringLiteral("gbxInput"));
  auto* right = new QVBoxLayout(gbxInput);
  right->setContentsMargins(4, 4, 4, 4);
  plVar = new QLabel(gbxInput);
  plVar->setObjectName(QStringLiteral("plVar"));
  plVar->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  plVar->setMinimumHeight(30);
  plVar->setStyleSheet(QStringLiteral("QLabel { background: #dff5d8; color: #0a7a1e; border: 1px solid #9cc79a; "
                                      "font-size: 16pt; font-weight: bold; padding: 0 4px; }"));
  right->addWidget(plVar);
  plMaxMin = new QWidget(gbxInput);
  plMaxMin->setObjectName(QStringLiteral("plMaxMin"));
  auto* limits = new QHBoxLayout(plMaxMin);
  limits->setContentsMargins(0, 0, 0, 0);
  lblMax = new QLabel(plMaxMin);
  lblMax->setObjectName(QStringLiteral("lblMax"));
  lblMaxValue = new QLabel(plMaxMin);
  lblMaxValue->setObjectName(QStringLiteral("lblMaxValue"));
  lblMin = new QLabel(plMaxMin);
  lblMin->setObjectName(QStringLiteral("lblMin"));
  lblMinValue = new QLabel(plMaxMin);
  lblMinValue->setObjectName(QStringLiteral("lblMinValue"));
  for (QLabel* l : {lblMax, lblMaxValue, lblMin, lblMinValue}) limits->addWidget(l);
  limits->addStretch(1);
  right->addWidget(plMaxMin);
  auto* pad = new QGridLayout;
  pad->setSpacing(3);
  // The keys type their own characters; the letter key A types "." for the
  // word-and-bit rules.
  const QString chars = QStringLiteral("0123456789ABCDEF");
  for (int i = 0; i < chars.size(); ++i) {
    QPushButton* key = Button(gbxInput, QStringLiteral("btn") + chars[i], QString(chars[i]));
    // One character each: the keypad stays narrow and the tree gets the width.
    key->setFixedWidth(std::max(32, key->fontMetrics().horizontalAdvance(QStringLiteral("W")) + 18));
    // The key is captured so PressKey types its text at the time of the click, which for the A key
    // may be ".".
    connect(key, &QPushButton::clicked, this, [this, key] { PressKey(key); });
    // Keys keeps the order of chars: 0 to 9 are the digits and 10 to 15 the letters A to F;
    // UpdateKeys relies on these indexes.
    Keys.push_back(key);
  }
  // Keypad rows: 7 8 9 A / 4 5 6 B / 1 2 3 C / 0 D E F
  const int layout[4][4] = {{7, 8, 9, 10}, {4, 5, 6, 11}, {1, 2, 3, 12}, {0, 13, 14, 15}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) pad->addWidget(Keys[static_cast<size_t>(layout[r][c])], r, c);
  btnClear = Button(gbxInput, QStringLiteral("btnClear"));
  btnBack = Button(gbxInput, QStringLiteral("btnBack"));
  btnCancel = Button(gbxInput, QStringLiteral("btnCancel"));
  btnOk = Button(gbxInput, QStringLiteral("btnOk"));
  pad->addWidget(btnClear, 0, 4);
  pad->addWidget(btnBack, 1, 4);
  pad->addWidget(btnCancel, 2, 4);
  pad->addWidget(btnOk, 3, 4);
  right->addLayout(pad);
  right->addStretch(1);
  // The keypad keeps its size; the tree takes the rest of the width.
  row->addWidget(gbxInput, 0);

  connect(tvVar, &QTreeWidget::itemSelectionChanged, this, &TFormVar::SelectionChanged);
  // Both signals are handled because SelectionChanged reads the current item, which can change
  // without the selection changing.
  connect(tvVar, &QTreeWidget::currentItemChanged, this, &TFormVar::SelectionChanged);
  connect(btnClear, &QPushButton::clicked, this, &TFormVar::Clear);
  connect(btnBack, &QPushButton::clicked, this, &TFormVar::Back);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  TranslateComponent(this);
  UpdateResult();
}

bool TFormVar::Pick(QLineEdit* edit, const TZmDevices* devices)
{
  // Without an edit, nothing opens.
  if (!edit) return false;
  FillTree(devices);
  SelectAddress(edit->text().trimmed());
  FitWidth();
  if (parentWidget()) move(parentWidget()->window()->geometry().center() - rect().center());
  // Cancel, or digits that break the rule, return false and leave the edit unchanged.
  if (exec() != QDialog::Accepted || !ResultValid()) return false;
  edit->setText(Result());
  return true;
}

void TFormVar::FillTree(const TZmDevices* devices)
{
  tvVar->clearSelection();
  tvVar->clear();
  auto addRules = [](QTreeWidgetItem* parent, const TZmController& c) {
    for (TZmRegRule* r : c.RegRules.Items) {
      if (!r) continue;
      const QString text = Q(r->Mask) + (r->Description.empty() ? QString() : QStringLiteral(" : ") + Q(r->Description));
      auto* item = new QTreeWidgetItem(parent, {text});
      item->setData(0, kRuleRole, QVariant::fromValue(reinterpret_cast<quintptr>(r)));
      // Bit rules get picture 4, both word kinds 5 and double words 6; any other kind gets no
      // picture.
      const int image = r->Kind == kindBit ? 4 : r->Kind == kindWord || r->Kind == kindWord2 ? 5 : r->Kind == kindDWord ? 6 : -1;
      if (image >= 0) item->setIcon(0, VarImage(image));
    }
  };
  // Without devices, only the panel's memory is listed, if the database has it.
  if (devices)
    for (TZmDevice* d : devices->Devices)
      for (TZmStation* s : d->Stations) {
        TZmController* c = s->Controller();
        // A station without a controller has no rules and gets no item.
        if (!c) continue;
        auto* root = new QTreeWidgetItem(tvVar, {Q(s->DisplayText())});
        root->setIcon(0, VarImage(0));
        root->setData(0, kStationRole, s->ID);
        addRules(root, *c);
      }
  // The panel's memory root has no station role; SelectAddress finds it as station 255.
  if (TZmController* internal = TZmControllerDB::Global().InternalController()) {
    auto* root = new QTreeWidgetItem(tvVar, {Q(internal->Description)});
    root->setIcon(0, VarImage(1));
    addRules(root, *internal);
  }
  if (QTreeWidgetItem* first = tvVar->topLevelItem(0)) {
    first->setExpanded(true);
    // With nothing selected, the first root becomes current; a root has no rule, so Rule stays
    // null until a rule is picked.
    if (tvVar->selectedItems().isEmpty()) tvVar->setCurrentItem(first);
  }
  // Called directly because the signals need not fire, for instance when the tree stays empty.
  SelectionChanged();
}

void TFormVar::SelectionChanged()
{
  Rule = nullptr;
  QTreeWidgetItem* item = tvVar->currentItem();
  if (item) {
    gbxInput->setTitle(QString());
    plMaxMin->hide();
    // A new current item drops what was typed for the previous one.
    Head.clear();
    Tail.clear();
    Digits.clear();
    // A station or panel root carries no rule role, so Rule comes out null.
    Rule = reinterpret_cast<TZmRegRule*>(item->data(0, kRuleRole).value<quintptr>());
  }
  if (Rule) {
    gbxInput->setTitle(item->text(0));
    Head = Q(Rule->Prefix);
    Tail = Q(Rule->Suffix);
    QTreeWidgetItem* parent = item->parent();
    // Only rules under a station root get the "ID:" prefix; the panel's memory rules do not.
    if (parent && parent->data(0, kStationRole).isValid()) {
      // Always with the station: an address without one means station 0
      // only while station 0 exists, and would not follow a new ID.
      const int id = parent->data(0, kStationRole).toInt();
      Head = QString::number(id) + ':' + Head;
    }
    // A fixed address (radixNone) has no number, so the row of limits stays hidden.
    if (Rule->Radix != radixNone) {
      lblMaxValue->setText(Q(RuleBoundText(*Rule, Rule->Max)));
      lblMinValue->setText(Q(RuleBoundText(*Rule, Rule->Min)));
      plMaxMin->show();
    }
  }
  UpdateResult();
}

void TFormVar::UpdateKeys()
{
  // The A key's text is restored first, since a previous word-and-bit rule may have made it ".".
  Keys[10]->setText(QStringLiteral("A"));
  int enabledDigits = 0;  // how many of 0..9 and A..F are enabled
  bool letters = false, dot = false, edits = true;
  // No rule counts as -1 and lands in the default, which disables every key.
  switch (Rule ? Rule->Radix : -1) {
    case radixBinary: enabledDigits = 2; break;  // what a binary number can hold
    case radixOctal: enabledDigits = 8; break;
    case radixDecimal: enabledDigits = 10; break;
    case radixHex:
    case radixDecHexBit: enabledDigits = 10, letters = true; break;
    case radixWordDotBit:
    case radixWordDotOctalBit: enabledDigits = 10, dot = true; break;
    default: edits = false; break;  // no rule, or a fixed address
  }
  if (dot) Keys[10]->setText(QStringLiteral("."));
  // With a Width above 0, reaching that many digits disables every key until Back or Clear; for
  // example, Width 4 with "1234" typed. A Width of 0 leaves only the kMaxDigits cap in PressKey.
  const bool full = Rule && Rule->Width > 0 && Digits.size() >= Rule->Width;
  for (size_t i = 0; i < Keys.size(); ++i) {
    // Keys 0 to 9 follow the digit count, so binary's 2 enables only 0 and 1; keys 10 to 15 need
    // letters, except key 10 alone for the dot.
    bool on = i < 10 ? static_cast<int>(i) < enabledDigits : (letters || (dot && i == 10));
    Keys[i]->setEnabled(on && !full);
  }
  btnClear->setEnabled(edits);
  btnBack->setEnabled(edits);
}

bool TFormVar::ResultValid() const { return Rule && RegisterDigitsValid(*Rule, Digits.toStdString()); }

void TFormVar::UpdateResult()
{
  UpdateKeys();
  plVar->setText(Result());
  btnOk->setEnabled(ResultValid());
}

void TFormVar::PressKey(QPushButton* key)
{
  // A disabled key types nothing, and Digits takes no more once it holds kMaxDigits characters.
  if (!key || !key->isEnabled() || Digits.size() >= kMaxDigits) return;
  Digits += key->text();
  UpdateResult();
}

void TFormVar::Clear()
{
  Digits.clear();
  UpdateResult();
}

void TFormVar::Back()
{
  // Chopping an empty string leaves it empty.
  Digits.chop(1);
  UpdateResult();
}

bool TFormVar::SelectAddress(const QString& address)
{
  const TZmStationSplit split = SplitStation(address.toStdString());
  // An empty Rest selects nothing.
  if (split.Rest.empty()) return false;
  // Where the address may live: its station, or without one the station 0
  // and then the panel's memory (as addresses are resolved).
  std::vector<QTreeWidgetItem*> roots;
  auto station = [&](int id) {
    for (int i = 0; i < tvVar->topLevelItemCount(); ++i) {
      QTreeWidgetItem* r = tvVar->topLevelItem(i);
      const QVariant v = r->data(0, kStationRole);
      // Station 255 stands for the roots without a station role, that is, the panel's memory.
      if (id == 255 ? !v.isValid() : (v.isValid() && v.toInt() == id)) roots.push_back(r);
    }
  };
  if (split.Station == 256) {
    station(0);
    station(255);
  } else {
    station(split.Station);
  }
  const std::string rest = split.Rest;
  // The first root, in the order gathered, that has any matching rule wins; later roots are not
  // searched.
  for (QTreeWidgetItem* root : roots) {
    QTreeWidgetItem* best = nullptr;
    std::string bestDigits;
    size_t bestFix = 0;
    bool bestValid = false;
    for (int i = 0; i < root->childCount(); ++i) {
      QTreeWidgetItem* item = root->child(i);
      auto* rule = reinterpret_cast<TZmRegRule*>(item->data(0, kRuleRole).value<quintptr>());
      if (!rule) continue;
      const std::string& pre = rule->Prefix;
      const std::string& post = rule->Suffix;
      // The text must be long enough to hold prefix and suffix without overlap, and must start and
      // end with them; for prefix "D" and no suffix, "D100" leaves the digits "100".
      if (rest.size() < pre.size() + post.size() || rest.compare(0, pre.size(), pre) != 0 ||
          rest.compare(rest.size() - post.size(), post.size(), post) != 0)
        continue;
      const std::string digits = rest.substr(pre.size(), rest.size() - pre.size() - post.size());
      int32_t word = 0, bit = 0;
      // A fixed address matches only when nothing lies between prefix and suffix.
      const bool fits = rule->Radix == radixNone ? digits.empty() : ParseRegisterNumber(digits, rule->Radix, word, bit);
      if (!fits) continue;
      // The rule that explains most of the text, one whose limits hold first.
      const bool valid = RegisterDigitsValid(*rule, digits);
      const size_t fix = pre.size() + post.size();
      // A valid rule beats an invalid one; among equals, the longer fixed text wins, and on a tie
      // the earlier child stays.
      if (!best || (valid && !bestValid) || (valid == bestValid && fix > bestFix)) {
        best = item;
        bestDigits = digits;
        bestFix = fix;
        bestValid = valid;
      }
    }
    if (!best) continue;
    root->setExpanded(true);
    // setCurrentItem runs SelectionChanged, which clears Digits, so the digits are set after it.
    tvVar->setCurrentItem(best);
    tvVar->scrollToItem(best);
    // Cut to kMaxDigits characters, the most PressKey would allow.
    Digits = Q(bestDigits).left(kMaxDigits);
    UpdateResult();
    return true;
  }
  return false;
}

void TFormVar::FitWidth()
{
  // The widest row with its indentation and picture, the tree's frame and
  // a scroll bar.
  const QFontMetrics fm(tvVar->font());
  int widest = 0;
  for (int i = 0; i < tvVar->topLevelItemCount(); ++i) {
    QTreeWidgetItem* root = tvVar->topLevelItem(i);
    // Each row adds 24 to its text width, and child rows add one indentation more.
    widest = std::max(widest, fm.horizontalAdvance(root->text(0)) + 24);
    for (int j = 0; j < root->childCount(); ++j)
      widest = std::max(widest, tvVar->indentation() + fm.horizontalAdvance(root->child(j)->text(0)) + 24);
  }
  const int tree = widest + tvVar->indentation() + 2 * tvVar->frameWidth() + tvVar->verticalScrollBar()->sizeHint().width() + 8;
  tvVar->setMinimumWidth(tree);
  // 90 percent of the screen's available width, or 1600 when the dialog has no screen.
  const int room = screen() ? screen()->availableGeometry().width() * 9 / 10 : 1600;
  // The tree's minimum is capped so the keypad and 40 pixels still fit in that room, but it never
  // goes below 200.
  tvVar->setMinimumWidth(std::min(tree, std::max(200, room - gbxInput->sizeHint().width() - 40)));
  // The width grows to the size hint but not past the room (at least 494); the height is kept.
  resize(std::min(std::max(width(), sizeHint().width()), std::max(room, 494)), height());
}

bool TFormVar::TypeKey(QKeyEvent* e)
{
  switch (e->key()) {
    case Qt::Key_Backspace:
      if (btnBack->isEnabled()) Back();
      // These keys are consumed even when their button is disabled, so they do nothing else.
      return true;
    case Qt::Key_Delete:
      if (btnClear->isEnabled()) Clear();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter accepts only when OK is enabled, and is consumed either way, so it never reaches the
      // tree or the dialog's own handling.
      if (btnOk->isEnabled()) accept();
      return true;
    default:
      break;
  }
  // Keys held with Ctrl or Alt are passed on unhandled.
  if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  // Upper-cased, so "a" presses the A key.
  const QString typed = e->text().toUpper();
  // Keys with no single character, such as arrows, pass on to the tree's own navigation.
  if (typed.size() != 1) return false;
  for (QPushButton* key : Keys)
    if (key->text() == typed && key->isEnabled()) {
      PressKey(key);
      return true;
    }
  // A digit or letter this rule has no key for is swallowed, not searched for in the tree.
  return typed[0].isDigit() || typed == QLatin1String(".");
}

bool TFormVar::eventFilter(QObject* watched, QEvent* e)
{
  // Key presses on the tree that TypeKey handles stop here.
  if (watched == tvVar && e->type() == QEvent::KeyPress && TypeKey(static_cast<QKeyEvent*>(e))) return true;
  return QDialog::eventFilter(watched, e);
}

void TFormVar::keyPressEvent(QKeyEvent* e)
{
  // Key presses on the dialog itself take the same path; unhandled ones reach QDialog.
  if (!TypeKey(e)) QDialog::keyPressEvent(e);
}
