// The pages of the objects that show and enter values: lamp, number, text,
// bar, multi-state input and number entry, with the state list they share
// with the buttons.
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "ObjectPagesFixture.h"
#include "app/dialogs/FormCalculate.h"
#include "app/pages/FrameBar.h"
#include "app/pages/FrameEditNum.h"
#include "app/pages/FrameLamp.h"
#include "app/pages/FrameMutilStatus.h"
#include "app/pages/FrameNum.h"
#include "app/pages/FrameStatus.h"
#include "app/pages/FrameText.h"
#include "app/pages/NumberSettings.h"
#include "app/pages/PictureChooser.h"
#include "app/pages/CellGrid.h"
#include "app/pages/TextSettings.h"
#include "app/shell/DynamicPanel.h"
#include "devices/Bindings.h"
#include "devices/Model.h"
#include "graphics/Bitmap.h"
#include "graphics/Text.h"
#include "model/Displays.h"
#include "model/Inputs.h"
#include "model/StatusInf.h"

TEST_F(ObjectPages, LampAndStateListWriteTheirValuesAndStates)
{
  auto* lamp = static_cast<TZmLamp*>(Obj(2, 0));
  auto* page = Select<TFrameLamp>(lamp);
  ASSERT_NE(page, nullptr);
  TFrameStatus& s = *page->Status;
  TZmStatusInfs& states = *lamp->StatusInfs;
  EXPECT_EQ(page->edtRead->Edit->text(), "0:HR10");
  ASSERT_EQ(s.lvStatus->topLevelItemCount(), 2);
  EXPECT_EQ(s.lvStatus->topLevelItem(0)->text(0), "= 1");
  EXPECT_EQ(s.lvStatus->topLevelItem(0)->text(1), "RUN");
  // Two states: Add always, Delete only above two; lamps compare and have values.
  s.Select(0);
  EXPECT_TRUE(s.actAdd->isEnabled());
  EXPECT_FALSE(s.actDel->isEnabled());
  EXPECT_TRUE(s.cbxCondition->isEnabled() && s.edtConditionVar->isEnabled());
  RunTable({
      {"type", [&] { Choose(page->cbxFormat, 4); }, [&] { return int64_t(lamp->ReadValue->DataType); }, 4},
      {"address", [&] { Retype(page->edtRead->Edit, "0:HR12"); }, [&] { return Is(lamp->ReadValue->ReadValue->Expression, "0:HR12"); }, 1},
      {"condition", [&] { s.cbxCondition->setCurrentIndex(3); }, [&] { return int64_t(states.Item(0)->NumberCmp); }, 3},
      {"value", [&] { Retype(s.edtConditionVar, "5"); }, [&] { return Is(states.Item(0)->CmpValue->ReadValue->Expression, "5"); }, 1},
      {"row", [] {}, [&] { return int64_t(s.lvStatus->topLevelItem(0)->text(0) == ">= 5"); }, 1},
      {"text", [&] { Retype(s.edtQuickText, "ON"); }, [&] { return Is(states.Item(0)->MultiTexts->First()->Text(), "ON"); }, 1},
      {"row text", [] {}, [&] { return int64_t(s.lvStatus->topLevelItem(0)->text(1) == "ON"); }, 1},
  });
  // Add: the value is the number of states before it, its text shows, and
  // it is the state the editor draws.
  s.actAdd->trigger();
  ASSERT_EQ(states.Count(), 3u);
  EXPECT_EQ(states.Item(2)->CmpValue->ReadValue->Expression, "2");
  EXPECT_EQ(states.Item(2)->MultiTexts->First()->Color, static_cast<uint32_t>(Scene(2)->Model()->FGColorIndex));
  EXPECT_EQ(s.SelectedIndex(), 2);
  EXPECT_EQ(states.CurrentIndex, 2);
  EXPECT_TRUE(s.actDel->isEnabled());
  Retype(s.edtQuickText, "FAULT");
  s.actCopy->trigger();
  ASSERT_EQ(states.Count(), 4u);
  EXPECT_EQ(states.Item(3)->MultiTexts->First()->Text(), "FAULT");
  s.actMoveUp->trigger();
  EXPECT_EQ(s.SelectedIndex(), 2);
  EXPECT_EQ(states.Item(3)->MultiTexts->First()->Text(), "FAULT");
  s.Select(0);
  s.actMoveDown->trigger();
  EXPECT_EQ(states.Item(1)->MultiTexts->First()->Text(), "ON");
  EXPECT_EQ(states.Item(0)->MultiTexts->First()->Text(), "STOP");
  s.actDel->trigger();
  ASSERT_EQ(states.Count(), 3u);
  EXPECT_EQ(s.SelectedIndex(), 1) << "the state now at that place";
  // The text tab: one state's settings, then copied to every state.
  s.actText->trigger();
  EXPECT_FALSE(s.dplSide->isHidden());
  EXPECT_EQ(s.dplSide->width(), TFrameStatus::kSideWidth);
  EXPECT_EQ(s.pcSide->currentWidget(), s.tbsText);
  Type(s.TextTab->cbxSize, "14");
  EXPECT_EQ(states.Item(1)->MultiTexts->First()->Font().Size, 14);
  s.btnCopyText->click();
  for (size_t i = 0; i < states.Count(); ++i) {
    EXPECT_EQ(states.Item(i)->MultiTexts->First()->Font().Size, 14) << i;
    EXPECT_EQ(states.Item(i)->MultiTexts->First()->Text(), "FAULT") << i;
  }
  // The picture tab: a library picture into the selected state.
  s.actImage->trigger();
  EXPECT_EQ(s.pcSide->currentWidget(), s.tbsImage);
  EXPECT_EQ(s.Pictures->Columns, 5);
  s.Pictures->dgPictures->Pick(0);
  EXPECT_TRUE(states.Item(1)->Image->HasImage());
  EXPECT_FALSE(states.Item(0)->Image->HasImage());
  s.speImageLeft->setValue(3);
  EXPECT_EQ(states.Item(1)->ImageLeft, 3);
  s.btnClear->click();
  EXPECT_FALSE(states.Item(1)->Image->HasImage());
  s.btnCloseSide->click();
  EXPECT_TRUE(s.dplSide->isHidden());
}

TEST_F(ObjectPages, NumberAndTextPagesWriteFormatsWidthsAndFonts)
{
  auto* num = static_cast<TZmNum*>(Obj(2, 1));
  auto* page = Select<TFrameNum>(num);
  ASSERT_NE(page, nullptr);
  TZmNumberControls& n = *page->Number;
  TZmDisplayNumInf& f = *num->DisplayNumInf;
  EXPECT_EQ(n.cbxIntWidth->currentText(), "3");
  EXPECT_EQ(n.cbxFloatWidth->currentText(), "1");
  RunTable({
      {"type", [&] { Choose(n.cbxFormat, 4); }, [&] { return int64_t(num->ReadValue->DataType); }, 4},
      {"floating point", [&] { Choose(n.cbxDisplayFormat, 2); }, [&] { return int64_t(f.Option * 10 + num->ReadValue->DataType); }, 26},
      {"type shown", [] {}, [&] { return int64_t(n.cbxFormat->currentData().toInt()); }, 6},
      {"another type", [&] { Choose(n.cbxFormat, 1); }, [&] { return int64_t(f.Option * 10 + num->ReadValue->DataType); }, 1},
      {"hexadecimal", [&] { Choose(n.cbxDisplayFormat, 1); }, [&] { return int64_t(f.Option); }, 1},
      {"leading zeros", [&] { Tick(n.cbxFillZero, true); }, [&] { return int64_t(f.Option); }, 0x101},
      {"decimal keeps zeros", [&] { Choose(n.cbxDisplayFormat, 0); }, [&] { return int64_t(f.Option); }, 0x100},
      {"whole digits", [&] { Type(n.cbxIntWidth, "5"); }, [&] { return int64_t(f.IntWidth); }, 5},
      {"decimals", [&] { ChooseText(n.cbxFloatWidth, "2"); }, [&] { return int64_t(f.FloatWidth); }, 2},
      {"address", [&] { Retype(page->edtRead->Edit, "0:hr20"); }, [&] { return Is(num->ReadValue->ReadValue->Expression, "0:HR20"); }, 1},
      {"font size", [&] { Type(page->Texts->cbxSize, "11"); }, [&] { return int64_t(num->MultiTexts->First()->Font().Size); }, 11},
      {"align", [&] { Choose(page->Texts->cbxAlign, 5); }, [&] { return int64_t(num->MultiTexts->First()->Align); }, 5},
  });
  EXPECT_EQ(num->Placeholder(), "#####.##");
  // More digits than fit: the display grows to its sample.
  const int32_t width = num->Rect.Right - num->Rect.Left;
  Type(n.cbxIntWidth, "10");
  EXPECT_GT(num->Rect.Right - num->Rect.Left, width);

  auto* text = static_cast<TZmText*>(Obj(2, 2));
  auto* tp = Select<TFrameText>(text);
  ASSERT_NE(tp, nullptr);
  EXPECT_EQ(tp->cbxStrLen->currentText(), "8 characters");
  RunTable({
      {"layout", [&] { Choose(tp->cbxFormat, 2); }, [&] { return int64_t(text->ReadText->Format); }, 2},
      {"length", [&] { Choose(tp->cbxStrLen, 16); }, [&] { return int64_t(text->ReadText->Lenght); }, 16},
      {"first register", [&] { Retype(tp->edtRead->Edit, "0:HR30"); }, [&] { return Is(text->ReadText->ReadAddr, "0:HR30"); }, 1},
      {"inverse", [&] { Tick(tp->Texts->ckbInverse, true); }, [&] { return int64_t(text->MultiTexts->First()->Option); }, 0x8000},
  });
  EXPECT_EQ(text->Rect.Right - text->Rect.Left + 1 >= 16 * 4, true) << "sixteen characters fit";
  // A first register whose text would run past the last register is held
  // back; a shorter text makes it fit, and it is taken.
  emit tp->edtRead->Edit->editingFinished();
  Choose(tp->cbxStrLen, 32);
  tp->edtRead->Edit->setText("0:HR65530");
  EXPECT_TRUE(AddressFieldMarked(tp->edtRead->Edit));
  EXPECT_EQ(text->ReadText->ReadAddr, "0:HR30");
  Choose(tp->cbxStrLen, 2);
  EXPECT_EQ(text->ReadText->ReadAddr, "0:HR65530");
  EXPECT_FALSE(AddressFieldMarked(tp->edtRead->Edit));
}

TEST_F(ObjectPages, BarAndInputPagesWriteTheirBindings)
{
  auto* bar = static_cast<TZmBar*>(Obj(2, 3));
  auto* page = Select<TFrameBar>(bar);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->cbxFormat->isEnabled());
  RunTable({
      {"maximum", [&] { Retype(page->edtMax->Edit, "0:HR40"); }, [&] { return Is(bar->ReadValue->MaxValue->Expression, "0:HR40"); }, 1},
      {"minimum", [&] { Retype(page->edtMin->Edit, "10"); }, [&] { return Is(bar->ReadValue->MinValue->Expression, "10"); }, 1},
      {"moving block", [&] { Choose(page->cbxType, 1); }, [&] { return int64_t(bar->Type); }, 1},
      {"from the top", [&] { Choose(page->cbxDirection, 3); }, [&] { return int64_t(bar->Direction); }, 3},
  });
  EXPECT_EQ(page->gbxCaption->title().toStdString(), bar->GetDisplayName()) << "the caption follows the kind";

  // A multi-state input: the write address follows the read address while they match.
  auto* input = static_cast<TZmMutilStatus*>(Obj(4, 5));
  auto* mp = Select<TFrameMutilStatus>(input);
  ASSERT_NE(mp, nullptr);
  TZmWriteValue& v = *input->WriteValue;
  RunTable({
      {"read follows", [&] { Retype(mp->edtRead->Edit, "0:HR17"); }, [&] { return Is(v.WriteValue->Expression, "0:HR17"); }, 1},
      {"write shown", [] {}, [&] { return int64_t(mp->edtWrite->Edit->text() == "0:HR17"); }, 1},
      {"own write", [&] { Retype(mp->edtWrite->Edit, "0:HR18"); }, [&] { return Is(v.WriteValue->Expression, "0:HR18"); }, 1},
      {"read alone", [&] { Retype(mp->edtRead->Edit, "0:HR19"); }, [&] { return Is(v.WriteValue->Expression + v.ReadValue->Expression, "0:HR180:HR19"); }, 1},
      {"maximum", [&] { Retype(mp->edtMaxValue->Edit, "3"); }, [&] { return Is(v.MaxValue->Expression, "3"); }, 1},
      {"minimum", [&] { Retype(mp->edtMinValue->Edit, "0"); }, [&] { return Is(v.MinValue->Expression, "0"); }, 1},
      {"type", [&] { Choose(mp->cbxFormat, 4); }, [&] { return int64_t(v.DataType); }, 4},
  });
  // Its states compare only the value.
  TFrameStatus& s = *mp->Status;
  s.Select(0);
  EXPECT_FALSE(s.cbxCondition->isEnabled());
  EXPECT_TRUE(s.edtConditionVar->isEnabled());
  EXPECT_TRUE(s.actAdd->isEnabled());

  // A number entry: limits, write address, offset and scale.
  auto* entry = static_cast<TZmEditNum*>(Obj(4, 6));
  auto* ep = Select<TFrameEditNum>(entry);
  ASSERT_NE(ep, nullptr);
  TZmWriteValue& w = *entry->WriteValue;
  EXPECT_EQ(ep->edtValueScale->text(), "1.0");  // the demo's set point, in tenths by its format
  RunTable({
      {"type", [&] { Choose(ep->Number->cbxFormat, 5); }, [&] { return int64_t(w.DataType); }, 5},
      {"read follows", [&] { Retype(ep->edtRead->Edit, "0:HR21"); }, [&] { return Is(w.WriteValue->Expression, "0:HR21"); }, 1},
      {"maximum", [&] { Retype(ep->edtMaxValue->Edit, "500"); }, [&] { return Is(w.MaxValue->Expression, "500"); }, 1},
      {"minimum", [&] { Retype(ep->edtMinValue->Edit, "-500"); }, [&] { return Is(w.MinValue->Expression, "-500"); }, 1},
      {"offset", [&] { Commit(ep->edtValueOffset, "-5"); }, [&] { return int64_t(entry->ValueOffset); }, -5},
      {"scale", [&] { Retype(ep->edtValueScale, "2.5"); }, [&] { return Is(entry->ValueScaleString, "2.5"); }, 1},
      {"no scale", [&] { Retype(ep->edtValueScale, "x2"); }, [&] { return Is(entry->ValueScaleString, "2.5"); }, 1},
      {"marked", [] {}, [&] { return int64_t(AddressFieldMarked(ep->edtValueScale)); }, 1},
  });
  // The calculator's offset and scale, when confirmed.
  TFormCalculate* calc = W->Calculator();
  QTimer::singleShot(0, calc, [calc] {
    calc->edtOrgMax->setText("4095");
    calc->edtOrgMin->setText("0");
    calc->edtTranMax->setText("100");
    calc->edtTranMin->setText("0");
    calc->btnOK->click();
  });
  ep->btnCalculate->click();
  EXPECT_EQ(entry->ValueOffset, 0);
  EXPECT_EQ(entry->ValueScaleString, "40.95") << "stored without the single-precision noise";
  EXPECT_FALSE(AddressFieldMarked(ep->edtValueScale));
  QTimer::singleShot(0, calc, [calc] { calc->btnCancel->click(); });
  ep->btnCalculate->click();
  EXPECT_EQ(entry->ValueScaleString, "40.95") << "cancelled: nothing written";
  // An INT16S entry: the calculator offers that type's raw range.
  W->PageEdit("test", [&] { w.DataType = 3; });
  QTimer::singleShot(0, calc, [calc] {
    EXPECT_EQ(calc->edtOrgMax->text(), "32767") << "an INT16S entry's raw maximum";
    EXPECT_EQ(calc->edtOrgMin->text(), "-32768");
    calc->btnCancel->click();
  });
  ep->btnCalculate->click();
}
