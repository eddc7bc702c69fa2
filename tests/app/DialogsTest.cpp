// The dialogs the pages use: the address picker, the scaling calculator and
// the about box's link.
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTimer>
#include <QUrl>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include "PagesFixture.h"
#include "app/dialogs/About.h"
#include "app/dialogs/FormCalculate.h"
#include "model/Inputs.h"
#include "app/dialogs/FormVar.h"
#include "app/pages/FrameAlarm.h"
#include "app/pages/FrameButton.h"
#include "app/editor/SceneEditor.h"
#include "model/Buttons.h"
#include "model/Scenes.h"
#include "app/pages/PageSupport.h"
#include "devices/Bindings.h"
#include "devices/Protocols.h"

namespace {

// Receives the links the platform would open.
class LinkCatcher : public QObject {
  Q_OBJECT
public:
  // Every URL handed to Open, in arrival order; the about-box test expects exactly one after a
  // single click.
  QList<QUrl> Opened;
public slots:
  // QDesktopServices calls this slot by the name "Open", so the name and its const QUrl& parameter
  // must stay as they are for the handler to be reached.
  void Open(const QUrl& url) { Opened << url; }
};

// Each test gets a fresh controller with four address rules, a station with ID 2 that uses it, and
// the window's picker filled from the project's devices.
class Picker : public Pages {
protected:
  void SetUp() override
  {
    Pages::SetUp();
    // A controller of our own on a station with ID 2.
    bool created = false;
    // created must come back true, so kUid must not already be in the global controller list;
    // TearDown erases the entry so the next test can create it again.
    Controller = TZmControllerDB::Global().ControllerFor(kUid, created);
    ASSERT_TRUE(created);
    Controller->Name = "Test controller";
    // The tests select rules by child index, so this order matters: 0 is the four-digit decimal
    // rule, 1 the word-and-bit rule, 2 the fixed address, 3 the binary rule.
    for (const char* rule : {"4\"D\"d0000-9999", "0\"M\"e0-1599", "4\"SV\"", "0\"B\"b0-1111"}) TZmRegRule::Create(&Controller->RegRules, rule);
    // Only the first rule gets a description, which is why its row reads "Dnnnn : Data" while the
    // second shows the mask alone.
    Controller->RegRules.Item(0)->Description = "Data";
    TZmStation* s = TZmStation::Create(Port(0));
    ASSERT_NE(s, nullptr);
    // This ID is the "2:" in front of every address picked under this station, and the "2 : Test
    // controller" prefix that Root looks for.
    s->ID = 2;
    s->SetController(Controller);
    // FillTree runs after the station exists; filled before it, the tree would have no row for it.
    P = W->AddressPicker();
    P->FillTree(Root().Devices);
  }
  void TearDown() override
  {
    // The base teardown runs first; the controller is then found by pointer and erased, and the
    // loop stops at once because the iterator is invalid after erase.
    Pages::TearDown();
    auto& list = TZmControllerDB::Global().Controllers;
    for (auto it = list.begin(); it != list.end(); ++it)
      if (it->get() == Controller) {
        list.erase(it);
        break;
      }
  }
  // Prefix match on column 0, first hit wins; nullptr when no top-level row starts with text.
  QTreeWidgetItem* Root(const QString& text)
  {
    for (int i = 0; i < P->tvVar->topLevelItemCount(); ++i)
      if (P->tvVar->topLevelItem(i)->text(0).startsWith(text)) return P->tvVar->topLevelItem(i);
    return nullptr;
  }
  // The ASSERTs here leave only this helper, not the calling test, so a bad index makes the test
  // go on with the previous selection.
  void Select(QTreeWidgetItem* root, int rule)
  {
    ASSERT_NE(root, nullptr);
    ASSERT_LT(rule, root->childCount());
    P->tvVar->setCurrentItem(root->child(rule));
  }
  // '.' presses Keys[10]; any other character is read as one hex digit, so "12." clicks Keys[1],
  // Keys[2], Keys[10], 'A' also lands on Keys[10], and a non-hex character reads as 0 and presses
  // Keys[0].
  void Press(const QString& keys)
  {
    for (QChar k : keys) {
      QPushButton* b = k == '.' ? P->Keys[10] : P->Keys[static_cast<size_t>(QString(k).toInt(nullptr, 16))];
      b->click();
    }
  }
  // Declaring Root(const QString&) hides the base class's Root, so this overload brings the
  // project root back under the same name.
  TZmHMI& Root() { return Pages::Root(); }
  static constexpr uint32_t kUid = 777001;
  TZmController* Controller = nullptr;
  TFormVar* P = nullptr;
};

}  // namespace

TEST_F(Picker, BuildsAnAddressFromTheTreeAndTheKeypad)
{
  // Stations with a controller, then the panel's own memory.
  ASSERT_EQ(P->tvVar->topLevelItemCount(), 3);
  // After filling, the first station of port 0 is expanded and current, and a station row is no
  // address, so OK and the keys start disabled.
  EXPECT_EQ(P->tvVar->topLevelItem(0)->text(0), QString::fromStdString(Port(0)->Station(0)->DisplayText()));
  EXPECT_TRUE(P->tvVar->topLevelItem(0)->isExpanded());
  EXPECT_EQ(P->tvVar->currentItem(), P->tvVar->topLevelItem(0));
  EXPECT_FALSE(P->btnOk->isEnabled()) << "a station is no address";
  EXPECT_FALSE(P->Keys[0]->isEnabled());
  // Three top-level rows: port 0's station first, this station, and the panel's own memory at
  // index 2.
  QTreeWidgetItem* mine = Root("2 : Test controller");
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->child(0)->text(0), "Dnnnn : Data");
  EXPECT_EQ(mine->child(1)->text(0), "Mnn.nn") << "no description: the mask alone";

  // A decimal rule of four digits on station 2.
  Select(mine, 0);
  EXPECT_EQ(P->gbxInput->title(), "Dnnnn : Data");
  // The limits come from the rule's 0000-9999 range and keep its leading zeros.
  EXPECT_EQ(P->lblMaxValue->text(), "9999");
  EXPECT_EQ(P->lblMinValue->text(), "0000");
  EXPECT_FALSE(P->plMaxMin->isHidden());
  Press("010");
  EXPECT_EQ(P->Result(), "2:D010");
  EXPECT_FALSE(P->btnOk->isEnabled()) << "four digits, not three";
  Press("0");
  EXPECT_EQ(P->Result(), "2:D0100");
  EXPECT_EQ(P->plVar->text(), "2:D0100");
  EXPECT_TRUE(P->btnOk->isEnabled());
  P->show();
  QApplication::processEvents();
  EXPECT_TRUE(P->grab().save(QStringLiteral(KESTRAVA_BUILD_DIR "/pages/FormVar.png")));
  P->hide();
  // With all four digits typed, no key can add one more.
  for (size_t k = 0; k < P->Keys.size(); ++k) EXPECT_FALSE(P->Keys[k]->isEnabled()) << "all four typed: key " << k;
  P->btnBack->click();
  EXPECT_EQ(P->Result(), "2:D010");
  P->btnClear->click();
  EXPECT_EQ(P->Result(), "2:D");
  EXPECT_TRUE(P->Keys[9]->isEnabled());
  EXPECT_FALSE(P->Keys[10]->isEnabled()) << "no letters for a decimal rule";

  // Word and bit: the letter key types the point.
  Select(mine, 1);
  // For the word-and-bit rule key 10 shows the point, and the maximum is shown as word and bit.
  EXPECT_EQ(P->Keys[10]->text(), ".");
  EXPECT_TRUE(P->Keys[10]->isEnabled());
  EXPECT_FALSE(P->Keys[11]->isEnabled());
  EXPECT_EQ(P->lblMaxValue->text(), "99.15");
  Press("12.");
  EXPECT_FALSE(P->btnOk->isEnabled());
  Press("5");
  EXPECT_EQ(P->Result(), "2:M12.5");
  EXPECT_TRUE(P->btnOk->isEnabled());
  // Typing goes on past a valid address; the second point only makes it invalid again.
  Press(".1");
  EXPECT_FALSE(P->btnOk->isEnabled()) << "12.5.1";

  // A fixed address needs no number and shows no limits.
  Select(mine, 2);
  EXPECT_TRUE(P->plMaxMin->isHidden());
  EXPECT_TRUE(P->btnOk->isEnabled());
  EXPECT_FALSE(P->Keys[0]->isEnabled());
  EXPECT_FALSE(P->btnClear->isEnabled());
  EXPECT_EQ(P->Result(), "2:SV");
  // Binary: only the two digits it has.
  Select(mine, 3);
  EXPECT_TRUE(P->Keys[1]->isEnabled());
  EXPECT_FALSE(P->Keys[2]->isEnabled());

  // The panel's memory has no station in front; beyond its limit is refused.
  QTreeWidgetItem* panel = P->tvVar->topLevelItem(2);
  Select(panel, 0);
  Press("256");
  EXPECT_EQ(P->Result(), "LW256");
  EXPECT_FALSE(P->btnOk->isEnabled()) << "out of range";
  P->btnBack->click();
  Press("5");
  EXPECT_EQ(P->Result(), "LW255");
  EXPECT_TRUE(P->btnOk->isEnabled());
  // At most eleven digits are typed.
  P->btnClear->click();
  // Fifteen nines are pressed and only eleven are kept.
  Press("999999999999999");
  EXPECT_EQ(P->Digits.size(), 11);
  EXPECT_FALSE(P->btnOk->isEnabled());
}

TEST_F(Picker, OpensOnTheAddressItIsGivenAndTakesTheKeyboard)
{
  // Station, rule and number of an address; without a station the station
  // 0 and then the panel's memory, as addresses are resolved.
  struct Case {
    const char* address;
    const char* root;  // nullptr: not found, the tree stays as filled
    const char* rule;
    const char* digits;
  } cases[] = {
      {"2:D0100", "2 : Test controller", "Dnnnn : Data", "0100"},
      {"2:M12.5", "2 : Test controller", "Mnn.nn", "12.5"},
      {"2:SV", "2 : Test controller", "SV", ""},
      {"2:D12345", "2 : Test controller", "Dnnnn : Data", "12345"},  // shown as written, OK off
      {"HR12", "0 : Pump controller", "HRnnnnn : Holding register", "12"},
      {"0:C5", "0 : Pump controller", "Cnnnnn : Coil", "5"},
      {"LW7", "The panel", "LWnnn", "7"},
      {"9:D1", nullptr, nullptr, ""},
      {"2:Q5", nullptr, nullptr, ""},
      {"", nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    // Each case starts from a freshly filled tree, so a failed lookup can be checked against the
    // row the fill selects.
    P->FillTree(Root().Devices);
    EXPECT_EQ(P->SelectAddress(c.address), c.root != nullptr);
    QTreeWidgetItem* item = P->tvVar->currentItem();
    ASSERT_NE(item, nullptr);
    // A failed SelectAddress returns false and leaves the first top-level row current.
    if (!c.root) {
      EXPECT_EQ(item, P->tvVar->topLevelItem(0));
      continue;
    }
    ASSERT_NE(item->parent(), nullptr);
    EXPECT_TRUE(item->parent()->text(0).startsWith(c.root)) << item->parent()->text(0).toStdString();
    EXPECT_TRUE(item->text(0).startsWith(c.rule)) << item->text(0).toStdString();
    EXPECT_TRUE(item->parent()->isExpanded());
    EXPECT_EQ(P->Digits, c.digits);
  }
  // Typed: digits and the point go to the keypad, Backspace takes one back,
  // Delete clears; a digit the rule has no key for does nothing.
  P->FillTree(Root().Devices);
  ASSERT_TRUE(P->SelectAddress("2:D01"));
  // FitWidth sets the minimum width that the loop at the end checks.
  P->FitWidth();
  P->show();
  QApplication::processEvents();
  // Keys typed into the tree go to the keypad, so "00" after "01" makes four digits.
  QTest::keyClicks(P->tvVar, "00");
  EXPECT_EQ(P->Result(), "2:D0100");
  QTest::keyClick(P->tvVar, Qt::Key_Backspace);
  EXPECT_EQ(P->Result(), "2:D010");
  QTest::keyClick(P->tvVar, Qt::Key_Return);
  EXPECT_TRUE(P->isVisible()) << "Enter takes only a valid address";
  QTest::keyClick(P->tvVar, Qt::Key_Delete);
  EXPECT_EQ(P->Digits, "");
  ASSERT_TRUE(P->SelectAddress("2:B1"));
  QTest::keyClicks(P->tvVar, "20");
  // '2' has no key for a binary rule and is dropped, while '0' is taken.
  EXPECT_EQ(P->Result(), "2:B10") << "no key 2 for a binary rule";
  QTest::keyClick(P->tvVar, Qt::Key_Return);
  EXPECT_FALSE(P->isVisible());
  EXPECT_EQ(P->result(), QDialog::Accepted);
  P->show();
  QTest::keyClick(P->tvVar, Qt::Key_Escape);
  EXPECT_FALSE(P->isVisible());
  EXPECT_EQ(P->result(), QDialog::Rejected);
  // Wide enough for every row whole.
  const QFontMetrics fm(P->tvVar->font());
  // A top-level row takes one indentation and a child two, plus 22 pixels and its text's advance;
  // every row must fit within minimumWidth.
  for (QTreeWidgetItemIterator it(P->tvVar); *it; ++it)
    EXPECT_LE(((*it)->parent() ? 2 : 1) * P->tvVar->indentation() + 22 + fm.horizontalAdvance((*it)->text(0)),
              P->tvVar->minimumWidth())
        << (*it)->text(0).toStdString();
}

TEST_F(Picker, TheAlarmPagesPickerWritesTheConditionAsOneStep)
{
  auto* page = Show<TFrameAlarm>(Alarm(0));
  ASSERT_NE(page, nullptr);
  // Undo index before the two picker runs; only the accepted one may add a step.
  const size_t steps = W->UndoStack.Index();
  // The answer is queued on P before the button is clicked, so it runs from the event loop while
  // the click waits on the picker; with P as context the timer is dropped if P goes away.
  auto answer = [this](bool ok) {
    QTimer::singleShot(0, this->P, [this, ok] {
      ASSERT_TRUE(P->isVisible());
      QTreeWidgetItem* mine = Root("2 : Test controller");
      ASSERT_NE(mine, nullptr);
      Select(mine, 0);
      Press("0042");
      (ok ? P->btnOk : P->btnCancel)->click();
    });
  };
  answer(false);
  page->btnConditionVar->click();
  // Cancelling leaves the alarm's condition at its earlier "0:C100".
  EXPECT_EQ(Alarm(0)->Condition->ReadValue->Expression, "0:C100") << "cancelled: nothing written";
  answer(true);
  page->btnConditionVar->click();
  EXPECT_EQ(page->edtCondition->text(), "2:D0042");
  EXPECT_EQ(Alarm(0)->Condition->ReadValue->Expression, "2:D0042");
  EXPECT_EQ(NodeOf(Alarm(0))->text(0), "2:D0042");
  EXPECT_FALSE(AddressFieldMarked(page->edtCondition));
  EXPECT_EQ(W->UndoStack.Index(), steps + 1);
  // Every page uses the same picker instance, the one the fixture filled.
  EXPECT_EQ(W->AddressPicker(), P) << "one picker for every page";
}

TEST_F(Picker, AnObjectsAddressFieldTakesThePickedAddressAsOneStep)
{
  // The start button of the pumps: its write address follows the read address.
  TZmScene* pumps = Root().SceneGroups->FindScene(2);
  Show(pumps);
  auto* button = static_cast<TZmButton*>(pumps->ComponentGroup->Item(5));
  // The read address is set before the object is selected, so the page shows it; after the pick
  // the write address is expected to equal the read address.
  button->WriteValue->ReadValue->Expression = "0:C1";
  W->ClientPage->SelectObject(button);
  auto* page = dynamic_cast<TFrameButton*>(W->BottomPage);
  ASSERT_NE(page, nullptr);
  const size_t steps = W->UndoStack.Index();
  // Queued before the field's button is clicked, for the same reason as in the alarm test.
  QTimer::singleShot(0, P, [this] {
    Select(Root("2 : Test controller"), 1);
    Press("12.5");
    P->btnOk->click();
  });
  page->edtReadAddr->Button->click();
  EXPECT_EQ(button->WriteValue->ReadValue->Expression, "2:M12.5");
  EXPECT_EQ(button->WriteValue->WriteValue->Expression, "2:M12.5");
  EXPECT_EQ(page->edtWriteAddr->Edit->text(), "2:M12.5");
  EXPECT_FALSE(AddressFieldMarked(page->edtReadAddr->Edit));
  EXPECT_EQ(W->UndoStack.Index(), steps + 1);
}

TEST_F(Pages, TheCalculatorGivesOffsetAndScaleFromTwoRanges)
{
  TFormCalculate c(W.get());
  c.show();
  QApplication::processEvents();
  // The raw range boxes hold defaults as soon as the dialog shows.
  EXPECT_EQ(c.edtOrgMax->text(), "65535") << "an empty box takes its default";
  EXPECT_EQ(c.edtOrgMin->text(), "0");
  struct Case {
    int32_t dataType;
    const char *orgMax, *orgMin, *tranMax, *tranMin;
    const char *offset, *scale;
  } cases[] = {
      // The scale as the digits of its single-precision value that matter.
      {4, "4095", "0", "100", "0", "0", "40.95"},
      {3, "27648", "0", "100", "0", "0", "276.48"},
      {4, "1000", "200", "50", "10", "0", "20"},
      {4, "5", "5", "100", "0", "", ""},  // no width: nothing
      {4, "100", "0", "7", "7", "", ""},
      {4, "3", "0", "1000", "0", "0", "0.003"},
      {5, "2147483647", "-2147483648", "1", "0", "-2147483647", "4294967296"},  // no overflow
      // A raw value beyond the entry's type is taken at the type's limit.
      {3, "65535", "-70000", "1", "0", "-32767", "65535"},
      {2, "300", "-1", "255", "0", "0", "1"},
  };
  for (const Case& k : cases) {
    c.SetDataType(k.dataType);
    c.edtOrgMax->setText(k.orgMax);
    c.edtOrgMin->setText(k.orgMin);
    c.edtTranMax->setText(k.tranMax);
    c.edtTranMin->setText(k.tranMin);
    // The results are read straight after setText with no event processing, so the calculation
    // runs on each change of a box.
    EXPECT_EQ(c.edtOffset->text(), k.offset) << k.orgMax << " " << k.orgMin;
    EXPECT_EQ(c.edtScale->text(), k.scale) << k.orgMax << " " << k.orgMin;
  }
  EXPECT_FALSE(c.edtOffset->isEnabled());
  // The proposed raw range follows the entry's type when the type changes.
  struct Limits {
    int32_t dataType;
    const char *max, *min;
  } limits[] = {{3, "32767", "-32768"}, {4, "65535", "0"}, {1, "127", "-128"}, {6, "4294967295", "0"}};
  for (const Limits& l : limits) {
    c.SetDataType(l.dataType);
    EXPECT_EQ(c.edtOrgMax->text(), l.max) << l.dataType;
    EXPECT_EQ(c.edtOrgMin->text(), l.min) << l.dataType;
  }
  c.SetDataType(4);
  c.edtOrgMax->setText("4095");
  c.edtOrgMin->setText("0");
  c.edtTranMax->setText("100");
  c.edtTranMin->setText("0");
  QDir().mkpath(QStringLiteral(KESTRAVA_BUILD_DIR "/pages"));
  EXPECT_TRUE(c.grab().save(QStringLiteral(KESTRAVA_BUILD_DIR "/pages/FormCalculate.png")));
  // A text that is no whole number becomes the default at once.
  c.edtOrgMax->clear();
  EXPECT_EQ(c.edtOrgMax->text(), "65535");
  c.edtTranMin->setText("abc");
  EXPECT_EQ(c.edtTranMin->text(), "0");
  c.edtOrgMax->setText("99999999999");
  EXPECT_EQ(c.edtOrgMax->text(), "65535");

  // Run for an entry of the same type keeps what was typed last.
  QString offset, scale;
  c.edtOrgMax->setText("4095");
  c.edtOrgMin->setText("0");
  c.edtTranMax->setText("100");
  c.edtTranMin->setText("0");
  // The click is queued before Run so it fires while Run waits on the dialog; accepted, Run
  // returns true and fills offset and scale.
  QTimer::singleShot(0, &c, [&] { c.btnOK->click(); });
  EXPECT_TRUE(c.Run(offset, scale, 4));
  EXPECT_EQ(offset, "0");
  EXPECT_EQ(scale, "40.95");
  // Reading the scale text back gives the same single-precision 40.95.
  EXPECT_EQ(ParseValueScale(scale.toStdString()), 40.95f) << "the panel reads the same number";
  // Equal raw maximum and minimum give no width: Run returns false and leaves both strings as they
  // were.
  c.edtOrgMin->setText("4095");
  QTimer::singleShot(0, &c, [&] { c.btnOK->click(); });
  offset = scale = "kept";
  EXPECT_FALSE(c.Run(offset, scale, 4));
  EXPECT_EQ(offset, "kept");
}

TEST_F(Pages, TheAboutBoxOpensItsLinkWithThePlatformsHandler)
{
  LinkCatcher catcher;
  // The catcher takes over https links, so the click reaches Open instead of the system's browser.
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
  W->ShowAbout();
  TFormAbout* about = W->FormAbout;
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->lblLink->text(), Text(1107));
  EXPECT_TRUE(about->lblLink->font().underline());
  EXPECT_EQ(about->lblLink->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseClick(about->lblLink, Qt::LeftButton);
  // The handler is removed before any ASSERT, so a failing assertion cannot leave the catcher
  // registered after it is destroyed.
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  ASSERT_EQ(catcher.Opened.size(), 1);
  // The URL opened is the link's own text, Text(1107).
  EXPECT_EQ(catcher.Opened[0], QUrl(Text(1107)));
  EXPECT_TRUE(about->grab().save(QStringLiteral(KESTRAVA_BUILD_DIR "/pages/FormAbout.png")));
  about->close();
}

#include "DialogsTest.moc"
