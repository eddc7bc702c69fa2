/*
 * Builds the font and text controls that several pages share for one TZmMultiText entry, making
 * only the controls that the Parts flags ask for. The page supplies callbacks: Entry yields the
 * entry to edit, WriteEntry wraps each write, Fit is called for changes that affect fitting, and
 * AfterChange follows each write. Load fills every control from an entry while Loading is set.
 * Each control's handler goes through Change, which applies one edit inside WriteEntry.
 */
#include "app/pages/TextSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "app/pages/PageSupport.h"
#include "graphics/Text.h"

namespace {
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string Utf8(const QString& s) { return s.toUtf8().toStdString(); }

// List numbers passed to FillValueBox for the align, flash, script and speed boxes.
enum : int { kAlignList = 4660, kFlashList = 6960, kScriptList = 4640, kSpeedList = 4690 };

const std::vector<int64_t>& FontSizes()
{
  // Sizes offered in the editable size box; OnNumber still accepts any whole size from
  // kMinFontSize to kMaxFontSize typed by hand.
  static const std::vector<int64_t> sizes = {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 20, 22, 24, 26, 30, 32, 36, 48, 72};
  return sizes;
}

// Bits of a text entry's Option.
constexpr uint32_t kNoWrap = 0x1, kTrigger = 0x10, kInverse = 0x8000;

// Name of a property on the font box holding how many installed families it lists first; 0 means
// the box has not been filled yet.
const char* const kFamilies = "zmFamilies";
}  // namespace

void FillFontBox(QComboBox* box, const QString& name)
{
  const QSignalBlocker block(box);
  const int families = box->property(kFamilies).toInt();
  if (families == 0) {
    // The installed fonts, read once: the list is long and does not change while we run.
    box->clear();
    const QStringList all = QFontDatabase::families();
    for (const QString& f : all) {
      box->addItem(f, f);
      box->setItemData(box->count() - 1, QFont(f), Qt::FontRole);
    }
    box->setProperty(kFamilies, static_cast<int>(all.size()));
  }
  const int listed = box->property(kFamilies).toInt();
  while (box->count() > listed) box->removeItem(box->count() - 1);
  // Entries are found by their data, the family name. An empty name that is not found leaves no
  // selection (index -1).
  int at = box->findData(name);
  if (at < 0 && !name.isEmpty()) {
    // A face this machine lacks stays the text's face; it is shown as it is.
    box->addItem(name, name);
    at = box->count() - 1;
  }
  box->setCurrentIndex(at);
}

// Controls for parts not asked for are not made, and the handlers below connect only the ones that
// exist. FontOnly drops the alignment, inverse and wrap controls.
TZmTextControls::TZmTextControls(QWidget* parent, unsigned parts) : Parts(parts)
{
  lblFont = PageLabel(parent, "lblFont");
  cbxFont = PageCombo(parent, "cbxFont");
  cbxFont->setMinimumContentsLength(12);
  lblSize = PageLabel(parent, "lblSize");
  cbxSize = PageCombo(parent, "cbxSize", true);
  cbxSize->setMinimumContentsLength(3);
  if (parts & MultiLine) {
    lblText = PageLabel(parent, "lblText");
    moText = new QPlainTextEdit(parent);
    moText->setObjectName(QStringLiteral("moText"));
    moText->setTabChangesFocus(true);
    moText->setMaximumHeight(48);
  }
  if (parts & QuickText) {
    lblText = PageLabel(parent, "lblText");
    edtQuickText = PageLine(parent, "edtQuickText");
  }
  const bool layout = !(parts & FontOnly);
  if (layout) {
    lblAlign = PageLabel(parent, "lblAlign");
    cbxAlign = PageCombo(parent, "cbxAlign");
    cbxAlign->setMinimumContentsLength(12);
  }
  if (parts & Flash) {
    lblFlash = PageLabel(parent, "lblFlash");
    cbxFlash = PageCombo(parent, "cbxFlash");
  }
  if (layout) {
    ckbInverse = new QCheckBox(parent);
    ckbInverse->setObjectName(QStringLiteral("ckbInverse"));
    ckbWordWrap = new QCheckBox(parent);
    ckbWordWrap->setObjectName(QStringLiteral("ckbWordWrap"));
  }
  if (parts & Scrolling) {
    lblTextScript = PageLabel(parent, "lblTextScript");
    cbxTextScript = PageCombo(parent, "cbxTextScript");
    lblSpeed = PageLabel(parent, "lblSpeed");
    cbxSpeed = PageCombo(parent, "cbxSpeed");
  }
  if (parts & Trigger) {
    ckbTriggerScreen = new QCheckBox(parent);
    ckbTriggerScreen->setObjectName(QStringLiteral("ckbTriggerScreen"));
  }

  // FillFontBox blocks signals and Change returns while Loading, so only a user's pick writes. An
  // empty face, as with no selection, writes nothing.
  QObject::connect(cbxFont, &QComboBox::currentIndexChanged, cbxFont, [this] {
    const std::string face = Utf8(cbxFont->currentData().toString());
    if (!face.empty()) Change("", true, [&](TZmMultiText& e) { e.Font().Name = face; });
  });
  OnNumber(
      cbxSize, kMinFontSize, kMaxFontSize,
      [this]() -> int64_t {
        const TZmMultiText* e = Entry ? Entry() : nullptr;
        return e ? const_cast<TZmMultiText*>(e)->Font().Size : 8;
      },
      [this](int64_t size) { Change("", true, [&](TZmMultiText& e) { e.Font().Size = static_cast<int32_t>(size); }); });
  if (moText)
    QObject::connect(moText, &QPlainTextEdit::textChanged, moText, [this] {
      const std::string text = Utf8(moText->toPlainText());
      // Every keystroke writes under the key "text.text", which Change turns into Fit(true).
      Change("text.text", true, [&](TZmMultiText& e) { e.SetText(text); });
    });
  if (edtQuickText)
    QObject::connect(edtQuickText, &QLineEdit::textChanged, edtQuickText, [this](const QString& t) {
      const std::string text = Utf8(t);
      Change("text.text", true, [&](TZmMultiText& e) { e.SetText(text); });
    });
  if (cbxAlign)
    QObject::connect(cbxAlign, &QComboBox::currentIndexChanged, cbxAlign, [this] {
      // ValueOf falls back to the stored value, so a box with no selection leaves Align as it was.
      Change("", false, [&](TZmMultiText& e) { e.Align = static_cast<uint32_t>(ValueOf(cbxAlign, e.Align)); });
    });
  if (cbxFlash)
    QObject::connect(cbxFlash, &QComboBox::currentIndexChanged, cbxFlash, [this] {
      Change("", false, [&](TZmMultiText& e) { e.Flash = static_cast<uint32_t>(ValueOf(cbxFlash, e.Flash)); });
    });
  if (ckbInverse)
    QObject::connect(ckbInverse, &QCheckBox::toggled, ckbInverse, [this](bool on) {
      Change("", false, [&](TZmMultiText& e) { e.Option = on ? e.Option | kInverse : e.Option & ~kInverse; });
    });
  // A ticked box means the text wraps: the stored bit says it does not.
  if (ckbWordWrap)
    QObject::connect(ckbWordWrap, &QCheckBox::toggled, ckbWordWrap, [this](bool on) {
      Change("", false, [&](TZmMultiText& e) { e.Option = on ? e.Option & ~kNoWrap : e.Option | kNoWrap; });
    });
  if (cbxTextScript)
    QObject::connect(cbxTextScript, &QComboBox::currentIndexChanged, cbxTextScript, [this] {
      Change("", false, [&](TZmMultiText& e) {
        e.TextScriptAction = static_cast<uint8_t>(ValueOf(cbxTextScript, e.TextScriptAction));
      });
      // Speed and trigger are shown only while the chosen script value is not 0.
      ShowScrolling(ValueOf(cbxTextScript, 0) != 0);
    });
  if (cbxSpeed)
    QObject::connect(cbxSpeed, &QComboBox::currentIndexChanged, cbxSpeed, [this] {
      Change("", false, [&](TZmMultiText& e) {
        e.TextScriptSpeed = static_cast<int8_t>(ValueOf(cbxSpeed, e.TextScriptSpeed));
      });
    });
  if (ckbTriggerScreen)
    QObject::connect(ckbTriggerScreen, &QCheckBox::toggled, ckbTriggerScreen, [this](bool on) {
      Change("", false, [&](TZmMultiText& e) { e.Option = on ? e.Option | kTrigger : e.Option & ~kTrigger; });
    });
}

void TZmTextControls::Change(const char* key, bool fits, const std::function<void(TZmMultiText&)>& change)
{
  // Nothing is written while Load sets the controls, when the page has not supplied Entry and
  // WriteEntry, or when there is no entry.
  if (Loading || !Entry || !WriteEntry) return;
  TZmMultiText* e = Entry();
  if (!e) return;
  const bool textChange = std::string_view(key) == "text.text";
  // The edit and the refit run inside WriteEntry's callback, so both belong to one write under
  // `key`. AfterChange runs only after that write returns.
  WriteEntry(key, [&] {
    change(*e);
    if (fits && Fit) Fit(textChange);
  });
  if (AfterChange) AfterChange();
}

void TZmTextControls::Load(const TZmMultiText* entry)
{
  // Loading is set for the whole refill on top of the signal blockers, so any signal that still
  // fires reaches Change and returns.
  Loading = true;
  auto* e = const_cast<TZmMultiText*>(entry);
  const QString face = e ? Q(e->Font().Name) : QString();
  FillFontBox(cbxFont, face);
  // Defaults without an entry: size 8, align 4, flash 0, script 0 and speed 5, with every control
  // disabled further down.
  FillNumberBox(cbxSize, FontSizes(), e ? e->Font().Size : 8);
  if (moText) {
    const QSignalBlocker block(moText);
    moText->setPlainText(e ? Q(e->Text()) : QString());
  }
  if (edtQuickText) {
    const QSignalBlocker block(edtQuickText);
    edtQuickText->setText(e ? Q(e->Text()) : QString());
  }
  if (cbxAlign) FillValueBox(cbxAlign, kAlignList, e ? e->Align : 4);
  if (cbxFlash) FillValueBox(cbxFlash, kFlashList, e ? e->Flash : 0);
  const uint32_t option = e ? e->Option : 0;
  for (QCheckBox* box : {ckbInverse, ckbWordWrap, ckbTriggerScreen}) {
    if (!box) continue;
    const QSignalBlocker block(box);
    // Wrap shows ticked when the no-wrap bit is clear, while inverse and trigger follow their own
    // bits. For example, Option 0x8001 (kInverse | kNoWrap) ticks inverse and unticks wrap.
    const bool on = box == ckbInverse ? (option & kInverse) != 0 : box == ckbWordWrap ? (option & kNoWrap) == 0 : (option & kTrigger) != 0;
    box->setChecked(on);
  }
  if (cbxTextScript) FillValueBox(cbxTextScript, kScriptList, e ? e->TextScriptAction : 0);
  if (cbxSpeed) FillValueBox(cbxSpeed, kSpeedList, e ? e->TextScriptSpeed : 5);
  // With no entry, speed and trigger are hidden as well.
  ShowScrolling(e && e->TextScriptAction != 0);
  SetEnabled(e != nullptr);
  Loading = false;
}

void TZmTextControls::ShowScrolling(bool scrolls)
{
  // The script box and its label stay visible; only the speed controls and the trigger box follow
  // the choice.
  for (QWidget* w : {static_cast<QWidget*>(lblSpeed), static_cast<QWidget*>(cbxSpeed), static_cast<QWidget*>(ckbTriggerScreen)})
    if (w) w->setVisible(scrolls);
}

void TZmTextControls::SetEnabled(bool enabled)
{
  // Labels stay enabled, and controls that were not made are skipped.
  for (QWidget* w : {static_cast<QWidget*>(cbxFont), static_cast<QWidget*>(cbxSize), static_cast<QWidget*>(moText),
                     static_cast<QWidget*>(edtQuickText), static_cast<QWidget*>(cbxAlign), static_cast<QWidget*>(cbxFlash),
                     static_cast<QWidget*>(ckbInverse), static_cast<QWidget*>(ckbWordWrap),
                     static_cast<QWidget*>(cbxTextScript), static_cast<QWidget*>(cbxSpeed),
                     static_cast<QWidget*>(ckbTriggerScreen)})
    if (w) w->setEnabled(enabled);
}
