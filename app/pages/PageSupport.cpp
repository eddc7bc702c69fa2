/*
 * Builds the named controls the property pages lay out, and fills choice, scene and number boxes
 * with their signals blocked. It also turns a user's commit in a box or edit into one call of a
 * page's handler. Number commits go through ParseWhole and CommitNumber: the text is checked
 * against a range, the control is set back to the stored or normalized value, and the writer runs
 * only for a changed value. The commit handlers share a busy property on each control, so a
 * message raised during a commit cannot start a second one. Address fields are checked against the
 * project's devices and marked with a tint, a tooltip and a property that AddressFieldMarked
 * reads.
 */
#include "app/pages/PageSupport.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>

#include "app/shell/LanguageUi.h"
#include "app/shell/Prompts.h"
#include "compiler/CheckText.h"
#include "devices/Devices.h"
#include "devices/Model.h"
#include "model/Project.h"
#include "model/Scenes.h"

namespace {
// Conversions between the model's UTF-8 std::string texts and QString, used for scene names and
// message arguments.
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string Utf8(const QString& s) { return s.toUtf8().toStdString(); }

// Numbers of the texts handed to FormatText, and the caption number handed to MessageBoxText.
enum : int { kCaption = 1000, kNotANumber = 2070, kTaken = 2071, kBadAddress = 2072 };

// Names of dynamic properties set on controls: kBusy is true while a commit handler runs, and
// kMarked is true while an address field carries a refusal mark.
const char* const kBusy = "zmCommitBusy";
const char* const kMarked = "zmAddressMarked";
}  // namespace

QLabel* PageLabel(QWidget* parent, const char* name)
{
  auto* l = new QLabel(parent);
  l->setObjectName(QLatin1String(name));
  return l;
}

QComboBox* PageCombo(QWidget* parent, const char* name, bool editable)
{
  auto* c = new QComboBox(parent);
  c->setObjectName(QLatin1String(name));
  c->setEditable(editable);
  // NoInsert keeps a typed text out of the list, so Return commits it without adding an entry.
  if (editable) c->setInsertPolicy(QComboBox::NoInsert);
  // The box sizes itself to six characters plus icon rather than to its longest entry, so long
  // list texts do not widen the page grid.
  c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  c->setMinimumContentsLength(6);
  return c;
}

QLineEdit* PageLine(QWidget* parent, const char* name)
{
  auto* e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(name));
  return e;
}

QAction* PageAction(QObject* page, const char* name)
{
  auto* a = new QAction(QLatin1String(name), page);
  a->setObjectName(QLatin1String(name));
  return a;
}

QToolButton* ActionButton(QWidget* parent, const char* name, QAction* action)
{
  auto* b = new QToolButton(parent);
  b->setObjectName(QLatin1String(name));
  // The button takes its text, enabled state and triggering from the action, and the Fixed
  // vertical policy keeps it at its natural height.
  b->setDefaultAction(action);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  return b;
}

QGridLayout* PageGrid(QWidget* box)
{
  auto* g = new QGridLayout(box);
  g->setContentsMargins(6, 2, 6, 4);
  g->setHorizontalSpacing(6);
  g->setVerticalSpacing(3);
  return g;
}

void FillValueBox(QComboBox* box, int list, int64_t value)
{
  // Signals stay blocked for the whole refill, so clearing and selecting reach no page handler and
  // write nothing back.
  const QSignalBlocker block(box);
  box->clear();
  FillChoiceBox(box, list, static_cast<int>(value));
  // If FillChoiceBox selected an entry carrying exactly `value`, nothing is added. Otherwise, e.g.
  // a list of 0, 1, 2 with value 7, an entry "7" with data 7 is appended and selected.
  if (box->currentIndex() >= 0 && box->currentData().toLongLong() == value) return;
  box->addItem(QString::number(value), QVariant::fromValue<qlonglong>(value));
  box->setCurrentIndex(box->count() - 1);
}

int64_t ValueOf(const QComboBox* box, int64_t fallback)
{
  // A null box or no selection (index -1) gives the fallback, and so does entry data that is not a
  // number.
  if (!box || box->currentIndex() < 0) return fallback;
  bool ok = false;
  const qlonglong v = box->currentData().toLongLong(&ok);
  return ok ? v : fallback;
}

void FillSceneBox(QComboBox* box, TZmHMI* project, bool shortList, bool withNone, int32_t id)
{
  const QSignalBlocker block(box);
  box->clear();
  // Without a project or its scene groups, the box stays empty with no selection.
  if (!project || !project->SceneGroups) return;
  TZmSceneChoiceList list = project->SceneGroups->SceneChoices(shortList, withNone, id);
  // Each entry's data is its scene's ID, or 0 for an entry without a scene; list.Selected indexes
  // into these same entries.
  for (const TZmSceneChoice& e : list.Entries) box->addItem(Q(e.Text), e.Scene ? e.Scene->ID : 0);
  box->setCurrentIndex(list.Selected);
}

bool ParseWhole(const QString& text, int64_t lo, int64_t hi, int64_t& value)
{
  // The pattern is compiled once. It accepts an optional minus and 1 to 18 digits with spaces
  // around them; 18 digits always fit in int64, and "+5", "1e3", "1,000" and "" are refused.
  static const QRegularExpression digits(QStringLiteral("^\\s*(-?\\d{1,18})\\s*$"));
  const auto m = digits.match(text);
  if (!m.hasMatch()) return false;
  bool ok = false;
  const qlonglong v = m.captured(1).toLongLong(&ok);
  // The range is inclusive: with lo 0 and hi 100, " 42 " gives 42, while "101" and "-1" return
  // false and leave `value` untouched.
  if (!ok || v < lo || v > hi) return false;
  value = v;
  return true;
}

void RefuseNumber(const QString& text, int64_t lo, int64_t hi)
{
  // Warns with the refused text and the allowed range, with only an OK button.
  MessageBoxText(FormatText(kNotANumber, {Utf8(text), lo, hi}), kCaption, ZmMb::Ok | ZmMb::IconWarning);
}

void RefuseTaken(int64_t value)
{
  MessageBoxText(FormatText(kTaken, {value}), kCaption, ZmMb::Ok | ZmMb::IconWarning);
}

void OnCommit(QComboBox* box, const std::function<void(const QString&)>& commit)
{
  auto run = [box, commit] {
    // A message about this commit takes the focus and would end the typing
    // a second time; one answer is enough. A box that is being hidden (its
    // page lets go of its object) commits nothing.
    if (box->property(kBusy).toBool() || !box->isVisible()) return;
    box->setProperty(kBusy, true);
    commit(box->currentText());
    box->setProperty(kBusy, false);
  };
  // activated covers a pick from the list, and editingFinished covers Return or focus leaving the
  // edit. With the box as context, both connections go when the box is destroyed.
  QObject::connect(box, &QComboBox::activated, box, run);
  if (box->lineEdit()) QObject::connect(box->lineEdit(), &QLineEdit::editingFinished, box, run);
}

void OnCommit(QLineEdit* edit, const std::function<void(const QString&)>& commit)
{
  // Same guard as the combo box version: a busy or hidden edit ignores the signal, and the flag is
  // cleared once commit returns.
  QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit, commit] {
    if (edit->property(kBusy).toBool() || !edit->isVisible()) return;
    edit->setProperty(kBusy, true);
    commit(edit->text());
    edit->setProperty(kBusy, false);
  });
}

namespace {
// The number check the boxes and edit boxes share; `show` puts a text back.
void CommitNumber(const QString& text, int64_t lo, int64_t hi, const std::function<int64_t()>& stored,
                  const std::function<void(int64_t)>& write, const std::function<void(const QString&)>& show)
{
  int64_t v = 0;
  // The stored value is read before parsing, so a refused text can be replaced by it.
  const int64_t before = stored();
  if (!ParseWhole(text, lo, hi, v)) {
    // The control is reset before the message opens. For example, with stored 10 and typed "abc",
    // the control shows "10" again, then the warning appears, and write is never called.
    show(QString::number(before));
    RefuseNumber(text, lo, hi);
    return;
  }
  // A valid text is shown normalized (" 007 " becomes "7"). write runs only when the value differs
  // from the stored one, so typing 10 over a stored 10 writes nothing.
  show(QString::number(v));
  if (v != before) write(v);
}
}  // namespace

void OnNumber(QComboBox* box, int64_t lo, int64_t hi, const std::function<int64_t()>& stored,
              const std::function<void(int64_t)>& write)
{
  // Range, stored and write are captured by value into the connection. The text is put back with
  // signals blocked, so it starts no further handler.
  OnCommit(box, [=](const QString& text) {
    CommitNumber(text, lo, hi, stored, write, [box](const QString& shown) {
      const QSignalBlocker block(box);
      box->setEditText(shown);
    });
  });
}

void OnNumber(QLineEdit* edit, int64_t lo, int64_t hi, const std::function<int64_t()>& stored,
              const std::function<void(int64_t)>& write)
{
  OnCommit(edit, [=](const QString& text) {
    CommitNumber(text, lo, hi, stored, write, [edit](const QString& shown) {
      const QSignalBlocker block(edit);
      edit->setText(shown);
    });
  });
}

void FillNumberBox(QComboBox* box, const std::vector<int64_t>& numbers, int64_t value)
{
  const QSignalBlocker block(box);
  // Entries are rebuilt only when their count differs from numbers.size(). The edit text is set in
  // every case, so a value outside the list (e.g. 17 among the font sizes) still shows, with no
  // entry selected.
  if (box->count() != static_cast<int>(numbers.size())) {
    box->clear();
    for (int64_t n : numbers) box->addItem(QString::number(n), QVariant::fromValue<qlonglong>(n));
  }
  box->setCurrentIndex(box->findData(QVariant::fromValue<qlonglong>(value)));
  box->setEditText(QString::number(value));
}

void FillNumberBox(QComboBox* box, int list, int64_t value)
{
  const QSignalBlocker block(box);
  box->clear();
  FillChoiceTexts(box, list);
  // Selects the entry whose text equals the number's decimal text, else none; the edit text shows
  // the value either way.
  box->setCurrentIndex(box->findText(QString::number(value)));
  box->setEditText(QString::number(value));
}

void MarkField(QLineEdit* edit, bool refused, const QString& why)
{
  // AddressFieldMarked reads this property. The style sheet is replaced whole, so clearing the
  // mark also removes any other style set on the edit.
  edit->setProperty(kMarked, refused);
  edit->setToolTip(refused ? why : QString());
  edit->setStyleSheet(refused ? QStringLiteral("QLineEdit { background: #fbe3e0; }") : QString());
}

void CheckAddressField(QLineEdit* edit, TZmHMI* project, int32_t dataType)
{
  std::string bad;
  const TZmModel* model = project ? project->Model() : nullptr;
  // Without a project or its devices, nothing is checked and any mark is cleared. Without a model,
  // a register count of 256 is passed, and `bad` receives the text that the refusal message names.
  const bool ok = !project || !project->Devices ||
                  CheckBindingText(*project->Devices, Utf8(edit->text()), dataType, model ? model->REGCnt : 256, &bad);
  MarkField(edit, !ok, ok ? QString() : FormatText(kBadAddress, {bad}));
}

// A null edit counts as unmarked.
bool AddressFieldMarked(const QLineEdit* edit) { return edit && edit->property(kMarked).toBool(); }
