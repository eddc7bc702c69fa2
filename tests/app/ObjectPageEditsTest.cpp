// What the object pages refuse and how their edits are kept: undo and redo
// of page edits, address texts that will not compile, numbers out of range,
// the compiled records the edits change, and a picture of every page.
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "ObjectPagesFixture.h"
#include "app/pages/FrameButton.h"
#include "app/pages/FrameEditNum.h"
#include "app/pages/FrameLabel.h"
#include "app/pages/FrameLamp.h"
#include "app/pages/FrameNum.h"
#include "app/pages/FrameScale.h"
#include "app/pages/FrameSetButton.h"
#include "app/pages/FrameStatus.h"
#include "app/pages/FrameSystemButton.h"
#include "app/pages/FrameTable.h"
#include "app/pages/FrameText.h"
#include "app/pages/NumberSettings.h"
#include "app/pages/TextSettings.h"
#include "devices/Bindings.h"
#include "devices/Model.h"
#include "graphics/Text.h"
#include "model/Buttons.h"
#include "model/Controls.h"
#include "model/Displays.h"
#include "model/Inputs.h"
#include "model/StatusInf.h"

// Each edit on a lamp's page must add exactly one undo step. Undo and redo re-read the scene, yet
// the same object stays selected and the same page stays bound to it.
TEST_F(ObjectPages, EveryPageEditIsOneUndoStepAndTheSelectionStays)
{
  // The whole project is snapshotted first, so undoing every step can be compared with it at the
  // end.
  const TZmSnapshot start = W->ProjectSnapshot();
  auto* page = Select<TFrameLamp>(Obj(2, 0));
  ASSERT_NE(page, nullptr);
  // Steps are counted from the current undo index, so anything from the fixture's setup is left
  // out.
  const size_t steps = W->UndoStack.Index();
  Choose(page->cbxFormat, 4);
  EXPECT_EQ(W->UndoStack.Index(), steps + 1);
  // Typing an address key by key is one step.
  Retype(page->edtRead->Edit, "0:HR123");
  EXPECT_EQ(W->UndoStack.Index(), steps + 2);
  // Adding a state is the third step. The lamp held two states before it, as the check after the
  // undo shows.
  page->Status->actAdd->trigger();
  EXPECT_EQ(W->UndoStack.Index(), steps + 3);
  EXPECT_TRUE(W->Modified);

  // Undo reads the scene anew: the same lamp is selected and its page shows it.
  W->Undo();
  // The object comes from the page and must be the same as Obj(2, 0) after the re-read, and it
  // must be the only item selected.
  auto* lamp = dynamic_cast<TZmLamp*>(PageComponent());
  ASSERT_NE(lamp, nullptr);
  EXPECT_EQ(lamp, Obj(2, 0));
  EXPECT_EQ(W->ClientPage->Selection.Items, std::vector<TZmComponent*>({lamp}));
  EXPECT_EQ(lamp->StatusInfs->Count(), 2u);
  page = dynamic_cast<TFrameLamp*>(W->BottomPage);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Bound, lamp);
  EXPECT_EQ(page->Status->lvStatus->topLevelItemCount(), 2);
  // The second undo takes back the retyped address. The lamp is fetched again after each undo or
  // redo, and the same page must still be bound to it.
  W->Undo();
  lamp = static_cast<TZmLamp*>(Obj(2, 0));
  EXPECT_EQ(lamp->ReadValue->ReadValue->Expression, "0:HR10");
  EXPECT_EQ(page->edtRead->Edit->text(), "0:HR10");
  EXPECT_EQ(page->Bound, lamp);
  // Redo brings back the stored expression and the field's text together.
  W->Redo();
  lamp = static_cast<TZmLamp*>(Obj(2, 0));
  EXPECT_EQ(lamp->ReadValue->ReadValue->Expression, "0:HR123");
  EXPECT_EQ(page->edtRead->Edit->text(), "0:HR123");
  while (W->UndoStack.CanUndo()) W->Undo();
  EXPECT_EQ(W->ProjectSnapshot(), start);
  EXPECT_FALSE(W->Modified);

  // A key binding's page comes back for the key read anew.
  auto* f1 = static_cast<TZmBtnSystem*>(Scene(2)->ComponentGroupEx->Item(0));
  const TZmModelKey* key = nullptr;
  for (const auto& [name, k] : Scene(2)->Model()->Keys)
    if (static_cast<uint32_t>(k.Code) == f1->KeyValue) key = &k;
  ASSERT_NE(key, nullptr);
  Editor(Scene(2))->KeyClicked(*key);
  auto* keys = dynamic_cast<TFrameSystemButton*>(W->BottomPage);
  ASSERT_NE(keys, nullptr);
  // Type 9 is chosen and then undone. Afterwards the same page object is bound to the re-read
  // member and shows type 2 again.
  Choose(keys->cbxType, 9);
  W->Undo();
  EXPECT_EQ(W->BottomPage, keys);
  EXPECT_EQ(keys->Bound, Scene(2)->ComponentGroupEx->Item(0));
  EXPECT_EQ(keys->cbxType->currentData().toInt(), 2);
  // Typing left unfinished in a field when undo reads the scene anew: the
  // field loses its focus as the page lets go, and nothing is written.
  auto* entry = Select<TFrameEditNum>(Obj(4, 6));
  ASSERT_NE(entry, nullptr);
  // Setting the max value to 77 is one step, and it is the step the undo below takes back.
  Retype(entry->edtMaxValue->Edit, "77");
  // The window is made active and the offset field gets focus, so the field really has focus when
  // the undo lets go of the page.
  QApplication::setActiveWindow(W.get());
  entry->edtValueOffset->setFocus();
  QApplication::processEvents();
  entry->edtValueOffset->selectAll();
  // "x12" is typed, but editingFinished is never sent for it.
  QTest::keyClicks(entry->edtValueOffset, "x12");
  // Messages() is called first to empty the shown messages, so only what comes from the undo is
  // checked.
  Messages();
  W->Undo();
  QApplication::processEvents();
  EXPECT_TRUE(Messages().isEmpty()) << "no commit of the typing";
  auto* input = static_cast<TZmEditNum*>(Obj(4, 6));
  // The offset keeps 0 and the max value is back at 1000, while the same page stays bound to the
  // re-read object.
  EXPECT_EQ(input->ValueOffset, 0);
  EXPECT_EQ(input->WriteValue->MaxValue->Expression, "1000");
  EXPECT_EQ(W->BottomPage, entry);
  EXPECT_EQ(entry->Bound, input);
  EXPECT_EQ(entry->edtValueOffset->text(), "0");
  // An undo that removes objects leaves no selection behind.
  TFrameEditScene* e = Editor(Scene(2));
  // Tool 9 and a single click place a new object on scene 2, and it becomes the only selection.
  e->SetTool(9);
  e->MouseDown({180, 100}, Qt::LeftButton, Qt::NoModifier);
  e->MouseUp({180, 100}, Qt::LeftButton, Qt::NoModifier);
  ASSERT_EQ(e->Selection.Count(), 1u);
  W->Undo();
  EXPECT_EQ(e->Selection.Count(), 0u);
  // With the placement undone, the bottom page falls back to the scene's own page.
  EXPECT_EQ(W->BottomPage->objectName(), "FrameScene");
}

// Each case sets an address text in one go, then checks whether the field is marked and whether
// the stored expression, the project and the undo index stay as they were.
TEST_F(ObjectPages, AddressTextsThatWillNotCompileAreRefusedAndTheBindingStays)
{
  auto* lamp = static_cast<TZmLamp*>(Obj(2, 0));
  auto* button = static_cast<TZmButton*>(Obj(2, 5));
  auto* text = static_cast<TZmText*>(Obj(2, 2));
  // A case gives a name for the trace, a way to get the field from a freshly selected page, a
  // reader for the stored text, the text to set and whether it must be refused.
  struct Case {
    const char* field;
    std::function<QLineEdit*()> edit;
    std::function<std::string()> stored;
    const char* typed;
    bool refused;
  } cases[] = {
      {"value", [&] { return Select<TFrameLamp>(lamp)->edtRead->Edit; }, [&] { return lamp->ReadValue->ReadValue->Expression; }, "0:HR5 +", true},
      {"value", [&] { return Select<TFrameLamp>(lamp)->edtRead->Edit; }, [&] { return lamp->ReadValue->ReadValue->Expression; }, "9:HR5", true},
      {"value", [&] { return Select<TFrameLamp>(lamp)->edtRead->Edit; }, [&] { return lamp->ReadValue->ReadValue->Expression; }, "0:XX5", true},
      {"value", [&] { return Select<TFrameLamp>(lamp)->edtRead->Edit; }, [&] { return lamp->ReadValue->ReadValue->Expression; }, "LW3 + 0:HR5 * 2", false},
      {"value", [&] { return Select<TFrameLamp>(lamp)->edtRead->Edit; }, [&] { return lamp->ReadValue->ReadValue->Expression; }, "12", false},
      {"target", [&] { return Select<TFrameButton>(button)->edtWriteAddr->Edit; }, [&] { return button->WriteValue->WriteValue->Expression; }, "1", true},
      {"target", [&] { return Select<TFrameButton>(button)->edtWriteAddr->Edit; }, [&] { return button->WriteValue->WriteValue->Expression; }, "0:C5 + 1", true},
      {"target", [&] { return Select<TFrameButton>(button)->edtWriteAddr->Edit; }, [&] { return button->WriteValue->WriteValue->Expression; }, "0:C7", false},
      {"text", [&] { return Select<TFrameText>(text)->edtRead->Edit; }, [&] { return text->ReadText->ReadAddr; }, "0:C5", true},
      {"text", [&] { return Select<TFrameText>(text)->edtRead->Edit; }, [&] { return text->ReadText->ReadAddr; }, "0:HR7", false},
  };
  // Cases run in order, and every accepted text stays stored. So the lamp's value ends as "12",
  // which the key-by-key block below expects.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.typed);
    QLineEdit* edit = c.edit();
    ASSERT_NE(edit, nullptr);
    const std::string before = c.stored();
    const TZmSnapshot project = W->ProjectSnapshot();
    const size_t steps = W->UndoStack.Index();
    // Typed at once (pasted): a text between good ones is not stored either.
    edit->setText(QString::fromUtf8(c.typed));
    EXPECT_EQ(edit->text(), c.typed) << "the field keeps what was typed";
    // AddressFieldMarked tells whether the field shows the text as refused, and it must agree with
    // the case.
    EXPECT_EQ(AddressFieldMarked(edit), c.refused);
    if (c.refused) {
      EXPECT_EQ(c.stored(), before) << "the binding stays";
      EXPECT_EQ(W->ProjectSnapshot(), project);
      EXPECT_EQ(W->UndoStack.Index(), steps);
      // A refused field's tooltip quotes the stored text in double quotes, for example "0:HR10"
      // while the lamp still holds its first value.
      EXPECT_TRUE(edit->toolTip().contains(QString::fromStdString("\"" + before + "\""))) << edit->toolTip().toStdString();
    } else {
      // An accepted text is stored as typed and the tooltip is emptied.
      EXPECT_EQ(c.stored(), c.typed);
      EXPECT_TRUE(edit->toolTip().isEmpty());
    }
  }
  // Typed key by key, a text that ends refused leaves what the object held
  // before the typing, not a part of the text on the way (0:HR1 compiles).
  {
    QLineEdit* edit = Select<TFrameLamp>(lamp)->edtRead->Edit;
    const size_t steps = W->UndoStack.Index();
    // Retype sends one key at a time, so each prefix is tried on the way. Only the final "+" is
    // refused.
    Retype(edit, "0:HR14+");
    EXPECT_TRUE(AddressFieldMarked(edit));
    EXPECT_EQ(lamp->ReadValue->ReadValue->Expression, "12");
    EXPECT_EQ(W->UndoStack.Index(), steps) << "no step at all";
    QTest::keyClick(edit, Qt::Key_Backspace);
    // Backspace removes the "+", and 0:HR14 compiles, so it is stored.
    EXPECT_EQ(lamp->ReadValue->ReadValue->Expression, "0:HR14");
    // Once the field is left, that is what a refused text falls back to.
    emit edit->editingFinished();
    Retype(edit, "0:HR9 +");
    EXPECT_EQ(lamp->ReadValue->ReadValue->Expression, "0:HR14");
    // The field is set back to 12 and finished, so the lamp holds 12 for the checks that follow.
    Retype(edit, "12");
    emit edit->editingFinished();
  }
  // Shown again, the field shows what the object holds.
  auto* page = Select<TFrameLamp>(lamp);
  // A refused text is left in the field. Selecting another object and coming back fills the field
  // from the object, so it shows 12, unmarked.
  page->edtRead->Edit->setText("0:HR5 +");
  Select(Obj(2, 1));
  page = Select<TFrameLamp>(lamp);
  EXPECT_EQ(page->edtRead->Edit->text(), "12");
  EXPECT_FALSE(AddressFieldMarked(page->edtRead->Edit));
  // A state's value takes the same check.
  page->Status->Select(0);
  // The state's compare value stays 1 and the condition field is marked.
  page->Status->edtConditionVar->setText("0:HR5 +");
  EXPECT_EQ(lamp->StatusInfs->Item(0)->CmpValue->ReadValue->Expression, "1");
  EXPECT_TRUE(AddressFieldMarked(page->Status->edtConditionVar));
}

// Values outside a field's range, texts that are not numbers and values too wide for the field
// must each give one message and leave the stored value as it was.
TEST_F(ObjectPages, NumbersOutOfTheirRangesAreRefusedNotWrapped)
{
  auto* label = static_cast<TZmLabel*>(Obj(4, 0));
  auto* num = static_cast<TZmNum*>(Obj(2, 1));
  auto* scale = static_cast<TZmScale*>(Obj(4, 1));
  auto* table = static_cast<TZmTable*>(Obj(4, 3));
  auto* entry = static_cast<TZmEditNum*>(Obj(4, 6));
  auto labelSize = [&] { return Select<TFrameLabel>(label)->Texts->cbxSize; };
  auto whole = [&] { return Select<TFrameNum>(num)->Number->cbxIntWidth; };
  auto majors = [&] { return Select<TFrameScale>(scale)->cbxMasterCnt; };
  auto rows = [&] { return Select<TFrameTable>(table)->cbxRowCnt; };
  // Some texts would land inside the range if they wrapped. 65545 is 65536 + 9, so a 16-bit wrap
  // gives 9, inside 1 to 128. 4294967298 is 2^32 + 2, so a 32-bit wrap gives 2, the lowest major
  // count. 2147483648 is one past the int32 maximum.
  struct Case {
    std::function<QComboBox*()> box;
    std::function<QLineEdit*()> edit;
    QString text;
    const char* message;
    std::function<int64_t()> stored;
  } cases[] = {
      {labelSize, nullptr, "0", "\"0\" is not a whole number from 1 to 128. The value was not changed.", [&] { return int64_t(label->MultiTexts->First()->Font().Size); }},
      {labelSize, nullptr, "129", "\"129\" is not a whole number from 1 to 128. The value was not changed.", [&] { return int64_t(label->MultiTexts->First()->Font().Size); }},
      {labelSize, nullptr, "big", "\"big\" is not a whole number from 1 to 128. The value was not changed.", [&] { return int64_t(label->MultiTexts->First()->Font().Size); }},
      {labelSize, nullptr, "65545", "\"65545\" is not a whole number from 1 to 128. The value was not changed.", [&] { return int64_t(label->MultiTexts->First()->Font().Size); }},
      {whole, nullptr, "11", "\"11\" is not a whole number from 0 to 10. The value was not changed.", [&] { return int64_t(num->DisplayNumInf->IntWidth); }},
      {whole, nullptr, "-1", "\"-1\" is not a whole number from 0 to 10. The value was not changed.", [&] { return int64_t(num->DisplayNumInf->IntWidth); }},
      {majors, nullptr, "1", "\"1\" is not a whole number from 2 to 101. The value was not changed.", [&] { return int64_t(scale->ScaleInf->MasterCount); }},
      {majors, nullptr, "4294967298", "\"4294967298\" is not a whole number from 2 to 101. The value was not changed.", [&] { return int64_t(scale->ScaleInf->MasterCount); }},
      {rows, nullptr, "0", "\"0\" is not a whole number from 1 to 1024. The value was not changed.", [&] { return int64_t(table->YCount); }},
      {rows, nullptr, "1025", "\"1025\" is not a whole number from 1 to 1024. The value was not changed.", [&] { return int64_t(table->YCount); }},
      {nullptr, [&] { return Select<TFrameScale>(scale)->edtMaxValue; }, "2147483648",
       "\"2147483648\" is not a whole number from -2147483648 to 2147483647. The value was not changed.", [&] { return int64_t(scale->ScaleInf->Max); }},
      {nullptr, [&] { return Select<TFrameEditNum>(entry)->edtValueOffset; }, "1.5",
       "\"1.5\" is not a whole number from -2147483648 to 2147483647. The value was not changed.", [&] { return int64_t(entry->ValueOffset); }},
  };
  // Pending messages are cleared so each case sees only its own.
  Messages();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    const int64_t before = c.stored();
    const TZmSnapshot project = W->ProjectSnapshot();
    if (c.box) {
      QComboBox* box = c.box();
      Type(box, c.text);
      // After a refusal the box shows the stored value again. For example, typing 129 leaves the
      // font size shown as it was.
      EXPECT_EQ(box->currentText(), QString::number(before)) << "the box shows the stored value again";
    } else {
      QLineEdit* edit = c.edit();
      // Line edits are committed through Commit, and afterwards they must show the stored number
      // again.
      Commit(edit, c.text);
      EXPECT_EQ(edit->text(), QString::number(before));
    }
    const QStringList shown = Messages();
    ASSERT_EQ(shown.size(), 1);
    // The one message is two parts joined by "|": Text(1000) and the case's sentence.
    EXPECT_EQ(shown[0], Text(1000) + "|" + c.message);
    EXPECT_EQ(c.stored(), before);
    EXPECT_EQ(W->ProjectSnapshot(), project);
  }
}

// The project is compiled before and after page edits, and words are read at fixed byte offsets
// from each object's record in the image.
TEST_F(ObjectPages, TheCompiledRecordsFollowTheirPages)
{
  auto* lamp = static_cast<TZmLamp*>(Obj(2, 0));
  auto* bit = static_cast<TZmButton*>(Obj(2, 5));
  auto* set = static_cast<TZmButtonSetValue*>(Obj(2, 6));
  // The word at byte 32 of an object's record is the offset of its read value.
  auto readValue = [](const Compiled& img, TZmComponent* c) { return img.U32(RecordOf(img, c) + 32); };
  // The program of a read value's expression, and a write value's target reference.
  auto program = [&](const Compiled& img, uint32_t value) {
    // The word at value + 4 is the expression's offset. It holds a word count followed by the
    // words, which are read at most 64 at a time. A count of 3 reads expr + 4, + 8 and + 12.
    const uint32_t expr = img.U32(value + 4);
    std::vector<uint32_t> words;
    for (uint32_t i = 0, n = img.U32(expr); i < n && i < 64; ++i) words.push_back(img.U32(expr + 4 + 4 * i));
    return words;
  };
  // The word at value + 16 is followed, and the word 12 bytes into what it points to is the
  // target. 0xFFFFFFFF there counts as unresolved.
  auto target = [&](const Compiled& img, uint32_t value) { return img.U32(img.U32(value + 16) + 12); };

  const Compiled before = Compile();
  ASSERT_EQ(before.Errors, 0);
  ASSERT_NE(RecordOf(before, lamp), 0u);
  // The lamp's record begins with 0x10000. Its read value's first word is 3 here and is 4 after
  // format 4 is chosen.
  EXPECT_EQ(before.U32(RecordOf(before, lamp)), 0x10000u) << "the lamp's record";
  EXPECT_EQ(before.U32(readValue(before, lamp)), 3u);
  EXPECT_EQ(before.U32(RecordOf(before, bit) + 4), 3u) << "momentary";

  // The target of a value button: another register of the same layout.
  auto* sp = Select<TFrameSetButton>(set);
  Retype(sp->edtAddress->Edit, "0:HR13");
  auto* bp = Select<TFrameButton>(bit);
  // Action 2 changes the word at byte 4 of the bit button's record from 3 to 2.
  Choose(bp->cbxAction, 2);
  const Compiled mid = Compile();
  ASSERT_EQ(mid.Errors, 0);
  EXPECT_EQ(mid.U32(RecordOf(mid, bit) + 4), 2u) << "toggle";
  // Each target is read in its own image from the value at byte 48 of the value button's record,
  // since offsets differ between compiles.
  const uint32_t t0 = target(before, before.U32(RecordOf(before, set) + 48)), t1 = target(mid, mid.U32(RecordOf(mid, set) + 48));
  EXPECT_NE(t0, 0xFFFFFFFFu);
  EXPECT_NE(t1, 0xFFFFFFFFu) << "the new target resolves";
  EXPECT_NE(t1, t0) << "another register";
  // The format and the address of the lamp's value.
  auto* lp = Select<TFrameLamp>(lamp);
  Choose(lp->cbxFormat, 4);
  Retype(lp->edtRead->Edit, "0:HR16");
  // The field is finished so HR16 becomes the text that a later refused text falls back to.
  emit lp->edtRead->Edit->editingFinished();
  const Compiled after = Compile();
  ASSERT_EQ(after.Errors, 0);
  EXPECT_EQ(after.U32(readValue(after, lamp)), 4u);
  // The programs must differ, since the read address changed to HR16.
  const std::vector<uint32_t> was = program(before, readValue(before, lamp)), now = program(after, readValue(after, lamp));
  ASSERT_FALSE(now.empty()) << "the address compiles";
  EXPECT_NE(was, now);
  // A refused address leaves the record as the address it replaced made it.
  lp = Select<TFrameLamp>(lamp);
  // The refused "0:HR16 +" is set in one go, and the compiled program must stay the one HR16 gave.
  lp->edtRead->Edit->setText("0:HR16 +");
  const Compiled refused = Compile();
  EXPECT_EQ(program(refused, readValue(refused, lamp)), now);
}

TEST_F(ObjectPages, EveryObjectPageAsAPicture)
{
  // One picture of every page with its object, for a person to look at.
  const QString folder = QStringLiteral(KESTRAVA_BUILD_DIR "/pages");
  // mkpath also returns true when the folder already exists, so running the test again still
  // works.
  ASSERT_TRUE(QDir().mkpath(folder));
  // A shot names the scene, the object's index in its component group and the page's expected
  // object name, which is also used as the file name.
  struct Shot {
    int32_t scene;
    size_t index;
    const char* name;
  } shots[] = {
      {1, 11, "FramePoint"},        {1, 10, "FrameLine"},           {1, 2, "FrameRectangle"},
      {4, 0, "FrameLabel"},         {4, 1, "FrameScale"},           {4, 3, "FrameTable"},
      {4, 4, "FramePicture"},       {2, 0, "FrameLamp"},            {2, 1, "FrameNum"},
      {2, 2, "FrameText"},          {2, 3, "FrameBar"},             {4, 5, "FrameMutilStatus"},
      {4, 6, "FrameEditNum"},       {2, 5, "FrameButton"},          {2, 6, "FrameSetButton"},
      {2, 7, "FramePageButton"},    {2, 11, "FramePwdPageButton"},  {2, 8, "FrameFunButton"},
      {2, 9, "FrameKeyButton"},     {2, 10, "FrameStatusSetButton"},
  };
  for (const Shot& s : shots) {
    // The shown page's object name must match the shot, so each object is checked to get its own
    // kind of page.
    TFrameObject* page = Select(Obj(s.scene, s.index));
    ASSERT_NE(page, nullptr) << s.name;
    EXPECT_EQ(page->objectName(), s.name);
    // Pending events run so the page is laid out and filled with the object's values before the
    // grab.
    QApplication::processEvents();
    EXPECT_TRUE(page->grab().save(folder + "/" + s.name + ".png")) << s.name;
  }
  // The state list with its side panels open.
  auto* lamp = Select<TFrameLamp>(Obj(2, 0));
  // The picture side and then the text side of the lamp's state list are opened and grabbed.
  lamp->Status->actImage->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(lamp->grab().save(folder + "/FrameStatus-picture.png"));
  lamp->Status->actText->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(lamp->grab().save(folder + "/FrameStatus-text.png"));
  lamp->Status->ShowSide(-1);
  // A panel key with each tab.
  Editor(Scene(2));
  W->ShowObjectPage(Scene(2)->ComponentGroupEx->Item(0));
  auto* keys = dynamic_cast<TFrameSystemButton*>(W->BottomPage);
  ASSERT_NE(keys, nullptr);
  // The key's page is grabbed once for each of these types, and each file is named by its type.
  for (int type : {2, 5, 8, 11, 13}) {
    Choose(keys->cbxType, type);
    QApplication::processEvents();
    EXPECT_TRUE(keys->grab().save(folder + QStringLiteral("/FrameSystemButton-%1.png").arg(type)));
  }
  // The whole window is grabbed with the key's page, then again after the lamp is selected.
  EXPECT_TRUE(W->grab().save(folder + "/window-key.png"));
  Select(Obj(2, 0));
  EXPECT_TRUE(W->grab().save(folder + "/window-lamp.png"));
}
