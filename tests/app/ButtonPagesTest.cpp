// The pages of buttons and of the panel keys' bindings: what each control
// writes, what shows for which action, and the host's height per action.
#include <QAction>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "ObjectPagesFixture.h"
#include "app/pages/FrameButton.h"
#include "app/pages/FrameFunButton.h"
#include "app/pages/FrameKeyButton.h"
#include "app/pages/FramePageButton.h"
#include "app/pages/FramePwdPageButton.h"
#include "app/pages/FrameSetButton.h"
#include "app/pages/FrameSafe.h"
#include "app/pages/FrameStatus.h"
#include "app/pages/FrameStatusSetButton.h"
#include "app/pages/FrameSystemButton.h"
#include "app/pages/NumberSettings.h"
#include "app/shell/DynamicPanel.h"
#include "devices/Bindings.h"
#include "model/Buttons.h"
#include "model/StatusInf.h"

// Each page is reached through Select, which returns null when the object does not open that page
// class, hence the ASSERT_NE after every Select. The objects are the demo project's buttons on
// scene 2, so the expected starting values below are those of the demo.
TEST_F(ObjectPages, ButtonPagesWriteActionsTargetsAndLooks)
{
  // A bit button: its action, and the write address follows the read one while they match.
  auto* bit = static_cast<TZmButton*>(Obj(2, 5));
  auto* page = Select<TFrameButton>(bit);
  ASSERT_NE(page, nullptr);
  TZmWriteValue& v = *bit->WriteValue;
  // RunTable runs its rows in order, each an action, a reading and the value the reading must
  // give; Is yields 1 on a match. Rows build on each other: once "no write" has emptied the write
  // address, typing the read address carries over to it, so the two expressions joined read "0:C2"
  // + "0:C2".
  RunTable({
      {"set", [&] { Choose(page->cbxAction, 0); }, [&] { return int64_t(bit->Type); }, 0},
      {"no write", [&] { Retype(page->edtWriteAddr->Edit, ""); }, [&] { return Is(v.WriteValue->Expression, ""); }, 1},
      {"both", [&] { Retype(page->edtReadAddr->Edit, "0:C2"); }, [&] { return Is(v.ReadValue->Expression + v.WriteValue->Expression, "0:C20:C2"); }, 1},
      {"toggle", [&] { Choose(page->cbxAction, 2); }, [&] { return int64_t(bit->Type); }, 2},
  });
  // The group box title follows the chosen action, here the toggle's.
  EXPECT_EQ(page->gbxCaption->title(), Text(7413)) << "the caption names the action";
  // Buttons have at most two looks and no conditions.
  TFrameStatus& s = *page->Status;
  ASSERT_EQ(bit->StatusInfs->Count(), 2u);  // the demo's: off, and filled while on
  // Deleting the second look behind the page's back leaves one. The page is then bound again so
  // that its list of looks matches the model.
  delete bit->StatusInfs->Item(1);
  page = Select<TFrameButton>(bit);
  // With a single look selected, the condition fields stay off because buttons take no conditions.
  // Delete stays off because the last look cannot go.
  s.Select(0);
  EXPECT_FALSE(s.cbxCondition->isEnabled());
  EXPECT_FALSE(s.edtConditionVar->isEnabled());
  EXPECT_FALSE(s.actDel->isEnabled());
  EXPECT_TRUE(s.actAdd->isEnabled());
  // One add brings the count back to two and turns Add off. The second trigger of the disabled
  // action then changes nothing.
  s.actAdd->trigger();
  EXPECT_EQ(bit->StatusInfs->Count(), 2u);
  EXPECT_FALSE(s.actAdd->isEnabled()) << "two looks at most";
  EXPECT_FALSE(s.actCopy->isEnabled());
  s.actAdd->trigger();
  EXPECT_EQ(bit->StatusInfs->Count(), 2u);

  // A value button: the constant or step only for Types 1 and 2, the keypad's display only for 0.
  auto* set = static_cast<TZmButtonSetValue*>(Obj(2, 6));
  auto* sp = Select<TFrameSetButton>(set);
  ASSERT_NE(sp, nullptr);
  TZmWriteValue& w = *set->WriteValue;
  // The button starts with the keypad action (Type 0): no rule to type, and the display format
  // shown.
  EXPECT_FALSE(sp->edtRule->Edit->isEnabled());
  EXPECT_FALSE(sp->Number->cbxDisplayFormat->isHidden());
  // "rule enabled" packs two conditions into one reading: it is 1 only when the rule field is on
  // and the display format is hidden.
  RunTable({
      {"step", [&] { Choose(sp->cbxAction, 2); }, [&] { return int64_t(set->Type); }, 2},
      {"rule enabled", [] {}, [&] { return int64_t(sp->edtRule->Edit->isEnabled() && sp->Number->cbxDisplayFormat->isHidden()); }, 1},
      {"minus one", [&] { Retype(sp->edtRule->Edit, "-1"); }, [&] { return Is(w.ReadValue->Expression, "-1"); }, 1},
      {"icon", [] {}, [&] { return int64_t(set->GetImageIndex()); }, 35},
      {"target", [&] { Retype(sp->edtAddress->Edit, "0:HR30"); }, [&] { return Is(w.WriteValue->Expression, "0:HR30"); }, 1},
      {"maximum", [&] { Retype(sp->edtMaxValue->Edit, "99"); }, [&] { return Is(w.MaxValue->Expression, "99"); }, 1},
      {"type", [&] { Choose(sp->Number->cbxFormat, 5); }, [&] { return int64_t(w.DataType); }, 5},
      {"entered", [&] { Choose(sp->cbxAction, 0); }, [&] { return int64_t(sp->Number->cbxDisplayFormat->isHidden()); }, 0},
      {"float display", [&] { Choose(sp->Number->cbxDisplayFormat, 2); }, [&] { return int64_t(w.DataType * 10 + set->DisplayNumInf->Option); }, 62},
      {"decimals", [&] { Type(sp->Number->cbxFloatWidth, "3"); }, [&] { return int64_t(set->DisplayNumInf->FloatWidth); }, 3},
  });

  // Jumps: every scene, headed by none; a password screen's password.
  auto* jump = static_cast<TZmButtonPage*>(Obj(2, 7));
  auto* jp = Select<TFramePageButton>(jump);
  ASSERT_NE(jp, nullptr);
  // Entry 0 of the scene list is the leading "none" entry, and the bound jump starts on the entry
  // whose data is 1.
  EXPECT_EQ(jp->cbxScene->itemText(0), Text(2030));
  EXPECT_EQ(jp->cbxScene->currentData().toInt(), 1);
  // Choosing the leading entry writes Page 0, the button's "no target" value.
  RunTable({
      {"scene", [&] { Choose(jp->cbxScene, 10); }, [&] { return int64_t(jump->Page); }, 10},
      {"none", [&] { Choose(jp->cbxScene, 0); }, [&] { return int64_t(jump->Page); }, 0},
  });
  auto* pwd = static_cast<TZmButtonPwdPage*>(Obj(2, 11));
  auto* pp = Select<TFramePwdPageButton>(pwd);
  ASSERT_NE(pp, nullptr);
  // The password format is fixed: shown disabled, with data 6.
  EXPECT_FALSE(pp->cbxPwdFormat->isEnabled());
  EXPECT_EQ(pp->cbxPwdFormat->currentData().toInt(), 6);
  RunTable({
      {"scene", [&] { Choose(pp->cbxScene, 4); }, [&] { return int64_t(pwd->Page); }, 4},
      {"password", [&] { Retype(pp->edtPwdRead->Edit, "4321"); }, [&] { return Is(pwd->Password->ReadValue->Expression, "4321"); }, 1},
  });

  // A function, a key code, and the press and release values.
  auto* fun = static_cast<TZmButtonFun*>(Obj(2, 8));
  auto* fp = Select<TFrameFunButton>(fun);
  ASSERT_NE(fp, nullptr);
  Choose(fp->cbxFun, 1);
  EXPECT_EQ(fun->Type, 1u);
  auto* key = static_cast<TZmButtonKey*>(Obj(2, 9));
  // The key code is set in the model before binding, so the page has to show a code that its list
  // of codes does not hold.
  key->Key->Normal = 200;
  auto* kp = Select<TFrameKeyButton>(key);
  ASSERT_NE(kp, nullptr);
  EXPECT_EQ(kp->cbxNormal->currentText(), "200") << "a code the list lacks shows as it is";
  Choose(kp->cbxNormal, 65);
  EXPECT_EQ(key->Key->Normal, 65u);
  auto* jog = static_cast<TZmBtnStatusSet*>(Obj(2, 10));
  auto* jg = Select<TFrameStatusSetButton>(jog);
  ASSERT_NE(jg, nullptr);
  // A status-set button has two write values. Each one keeps its value in ReadValue and its target
  // address in WriteValue, and the rows check all four fields separately.
  RunTable({
      {"press value", [&] { Retype(jg->edtPressWriteValue->Edit, "7"); }, [&] { return Is(jog->PressValue->ReadValue->Expression, "7"); }, 1},
      {"press target", [&] { Retype(jg->edtPressWriteAddr->Edit, "0:HR31"); }, [&] { return Is(jog->PressValue->WriteValue->Expression, "0:HR31"); }, 1},
      {"release target", [&] { Retype(jg->edtReleaseWriteAddr->Edit, "0:HR32"); }, [&] { return Is(jog->ReleaseValue->WriteValue->Expression, "0:HR32"); }, 1},
      {"release value", [&] { Retype(jg->edtReleaseWriteValue->Edit, "2"); }, [&] { return Is(jog->ReleaseValue->ReadValue->Expression, "2"); }, 1},
  });
}

// A panel key binding's page: cbxType picks the action, and the action decides which tab shows and
// how tall the page is designed.
TEST_F(ObjectPages, APanelKeysPageShowsTheTabAndHeightOfItsAction)
{
  auto* f1 = static_cast<TZmBtnSystem*>(Scene(2)->ComponentGroupEx->Item(0));
  Editor(Scene(2));
  W->ShowObjectPage(f1);
  auto* page = dynamic_cast<TFrameSystemButton*>(W->BottomPage);
  ASSERT_NE(page, nullptr);
  // The demo's first binding sets a bit: it opens on the set-on tab at height 86, with the demo's
  // address.
  EXPECT_EQ(page->pcTabs->currentWidget(), page->tbsSetON);
  EXPECT_EQ(page->DesignHeight, 86);
  EXPECT_EQ(page->edtSetONAddress->Edit->text(), "0:C1");
  // One row per action: the type to choose, the tab that must be current (null for none), and the
  // page's design height. A height of 52 is the page without any tab.
  struct Case {
    uint32_t type;
    QWidget* tab;
    int height;
  } cases[] = {
      {11, page->tbsSetStatus, 170}, {5, page->tbsSetValue, 198}, {6, page->tbsSetValue, 198},
      {8, page->tbsJumpScreen, 86},  {9, page->tbsFun, 86},       {10, page->tbsKey, 86},
      {13, page->tbsPwdPage, 142},   {12, page->tbsJumpScreen, 98}, {0, nullptr, 52},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Choose(page->cbxType, c.type);
    EXPECT_EQ(f1->Type, c.type);
    EXPECT_EQ(page->DesignHeight, c.height);
    // The tabs are hidden exactly for the tab-less height of 52.
    EXPECT_EQ(page->pcTabs->isHidden(), c.height == 52);
    if (c.tab) {
      EXPECT_EQ(page->pcTabs->currentWidget(), c.tab);
    }
    // The page keeps the action's height (the first row alone may need more
    // in a larger font); the bottom host takes it and its border.
    if (c.height > 52) {
      // Above 52 the host height equals the design height exactly; at 52 it is only a lower bound,
      // since the first row alone may need more.
      EXPECT_EQ(page->HostHeight(), c.height);
    }
    EXPECT_GE(page->HostHeight(), c.height);
    // The bottom panel is the host height plus 8 for its border, for every action, including the
    // tab-less one.
    EXPECT_EQ(W->dplBottom->height(), page->HostHeight() + 8);
  }
  // Type 11: the host is 170 high and its border.
  Choose(page->cbxType, 11);
  // The loop ended on type 0. Choosing type 11 again must grow the panel back to 170 plus the 8 of
  // the border.
  EXPECT_EQ(W->dplBottom->height(), 170 + 8);

  // Each tab writes its own settings.
  Choose(page->cbxType, 5);
  // Entering a value (type 5) has no constant, so the rule field is off and empty and the display
  // format shows.
  EXPECT_FALSE(page->edtSetValueRule->Edit->isEnabled());
  EXPECT_TRUE(page->edtSetValueRule->Edit->text().isEmpty());
  EXPECT_FALSE(page->SetValue->cbxDisplayFormat->isHidden());
  // The constant typed under type 6 stays in ReadValue across switching back to type 5 and across
  // a change of format. Switching to 6 again shows it in the field once more.
  RunTable({
      {"target", [&] { Retype(page->edtSetValueAddress->Edit, "0:HR33"); }, [&] { return Is(f1->SetValueWriteValue->WriteValue->Expression, "0:HR33"); }, 1},
      {"type", [&] { Choose(page->SetValue->cbxFormat, 4); }, [&] { return int64_t(f1->SetValueWriteValue->DataType); }, 4},
      {"decimals", [&] { Type(page->SetValue->cbxFloatWidth, "2"); }, [&] { return int64_t(f1->SetValueDisplayNumInf->FloatWidth); }, 2},
      {"constant", [&] { Choose(page->cbxType, 6); Retype(page->edtSetValueRule->Edit, "12"); }, [&] { return Is(f1->SetValueWriteValue->ReadValue->Expression, "12"); }, 1},
      {"no display", [] {}, [&] { return int64_t(page->SetValue->cbxDisplayFormat->isHidden()); }, 1},
      {"entered again", [&] { Choose(page->cbxType, 5); }, [&] { return Is(f1->SetValueWriteValue->ReadValue->Expression, "12"); }, 1},
      {"another type", [&] { Choose(page->SetValue->cbxFormat, 3); }, [&] { return Is(f1->SetValueWriteValue->ReadValue->Expression, "12"); }, 1},
      {"constant shown", [&] { Choose(page->cbxType, 6); }, [&] { return int64_t(page->edtSetValueRule->Edit->text() == "12"); }, 1},
      {"screen", [&] { Choose(page->cbxType, 8); Choose(page->cbxJumpScene, 4); }, [&] { return int64_t(f1->JumpPage); }, 4},
      {"function", [&] { Choose(page->cbxType, 9); Choose(page->cbxFun, 2); }, [&] { return int64_t(f1->FunType); }, 2},
      {"key code", [&] { Choose(page->cbxType, 10); Choose(page->cbxKeyNormal, 48); }, [&] { return int64_t(f1->Key->Normal); }, 48},
      {"press", [&] { Choose(page->cbxType, 11); Retype(page->edtPressWriteAddr->Edit, "0:HR34"); }, [&] { return Is(f1->PressValue->WriteValue->Expression, "0:HR34"); }, 1},
      {"release value", [&] { Retype(page->edtReleaseWriteValue->Edit, "3"); }, [&] { return Is(f1->ReleaseValue->ReadValue->Expression, "3"); }, 1},
      {"password screen", [&] { Choose(page->cbxType, 13); Choose(page->cbxScene, 10); }, [&] { return int64_t(f1->Page); }, 10},
      {"password", [&] { Retype(page->edtPwdRead->Edit, "77"); }, [&] { return Is(f1->Password->ReadValue->Expression, "77"); }, 1},
  });
}

// The safe control row: each setting writes the model, and each edit is one undo step.
TEST_F(ObjectPages, TheSafeControlRowWritesEachSettingAsOneStep)
{
  // The row is on every page of an object that has a safe control; on a
  // key binding's page it shows only while the binding acts.
  auto* jump = static_cast<TZmButtonPage*>(Obj(2, 7));
  auto* page = Select<TFramePageButton>(jump);
  ASSERT_NE(page, nullptr);
  TFrameSafe& row = *page->SafeRow;
  EXPECT_FALSE(row.isHidden());
  TZmSafeControl& safe = *jump->SafeControl;
  EXPECT_EQ(row.cbxDialog->itemText(0), Text(2030));
  // Undo depth before the edits. The seven rows make six steps, because the refused "x" writes
  // nothing: the press time stays 15.
  const size_t steps = W->UndoStack.Index();
  RunTable({
      {"condition", [&] { Retype(row.edtCondition->Edit, "0:C5"); }, [&] { return Is(safe.Condition->ReadValue->Expression, "0:C5"); }, 1},
      {"read as a number", [&] { Choose(row.cbxConditionType, 3); }, [&] { return int64_t(safe.Condition->DataType); }, 3},
      {"compared", [&] { Retype(row.edtCondition->Edit, "0:HR5 > 3"); }, [&] { return Is(safe.Condition->ReadValue->Expression, "0:HR5 > 3"); }, 1},
      {"press time", [&] { Type(row.cbxPressTime, "15"); }, [&] { return int64_t(safe.PressTime); }, 15},
      {"a press time of no number", [&] { Type(row.cbxPressTime, "x"); }, [&] { return int64_t(safe.PressTime); }, 15},
      {"question", [&] { Choose(row.cbxDialog, 236); }, [&] { return int64_t(safe.DialogID); }, 236},
      {"power", [&] { Type(row.cbxPower, "3"); }, [&] { return int64_t(safe.Power); }, 3},
  });
  Messages();  // the refused press time
  EXPECT_EQ(W->UndoStack.Index(), steps + 6);  // a run of typing into one field is one step
  EXPECT_FALSE(row.lblPower->toolTip().isEmpty()) << "Power says it has no effect";
  EXPECT_TRUE(row.lblPower->toolTip().contains("no effect"));
  // The same object bound again shows what it holds.
  page = Select<TFramePageButton>(jump);
  EXPECT_EQ(page->SafeRow->edtCondition->Edit->text(), "0:HR5 > 3");
  EXPECT_EQ(page->SafeRow->cbxConditionType->currentData().toInt(), 3);
  EXPECT_EQ(page->SafeRow->cbxPressTime->currentText(), "15");
  EXPECT_EQ(page->SafeRow->cbxDialog->currentData().toInt(), 236);
  while (W->UndoStack.Index() > steps) W->Undo();
  // Undo reads the scene anew: the button is a new object.
  const TZmSafeControl& undone = *static_cast<TZmButtonPage*>(Obj(2, 7))->SafeControl;
  // Undoing to the saved depth rebuilds the scene. The new button's safe control has no dialog, no
  // press time and an empty condition, as in the demo.
  EXPECT_EQ(undone.DialogID, 0u);
  EXPECT_EQ(undone.PressTime, 0u);
  EXPECT_TRUE(undone.Condition->ReadValue->Expression.empty());

  // A key binding without a function has no safe control to set.
  TZmBtnSystem* key = nullptr;
  // Takes the binding of Type 2 among the scene's members; when more than one matches, the last
  // one found is kept.
  for (TZmComponent* c : Scene(2)->ComponentGroupEx->Members)
    if (auto* b = dynamic_cast<TZmBtnSystem*>(c); b && b->Type == 2) key = b;
  ASSERT_NE(key, nullptr);
  auto* kp = Select<TFrameSystemButton>(key);
  ASSERT_NE(kp, nullptr);
  // The row shows while the binding has an action, and Type 0 hides it.
  EXPECT_FALSE(kp->SafeRow->isHidden());
  Choose(kp->cbxType, 0);
  EXPECT_TRUE(kp->SafeRow->isHidden());
}
