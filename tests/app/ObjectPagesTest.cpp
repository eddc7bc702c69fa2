// The pages of screen objects: which page the editor's selection shows, and
// for the drawn and static objects what each control writes into the object.
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "ObjectPagesFixture.h"
#include "app/editor/DrawingTools.h"
#include "app/pages/CellGrid.h"
#include "app/pages/FrameLabel.h"
#include "app/pages/FrameLine.h"
#include "app/pages/FramePicture.h"
#include "app/pages/FramePoint.h"
#include "app/pages/FrameRectangle.h"
#include "app/pages/FrameScale.h"
#include "app/pages/FrameTable.h"
#include "app/pages/PictureChooser.h"
#include "app/pages/TextSettings.h"
#include "app/shell/DynamicPanel.h"
#include "devices/Bindings.h"
#include "devices/Model.h"
#include "graphics/Bevel.h"
#include "graphics/Bitmap.h"
#include "graphics/Pen.h"
#include "graphics/PictureLibrary.h"
#include "graphics/Text.h"
#include "model/Buttons.h"
#include "model/Controls.h"
#include "model/Shapes.h"

// Each case selects one demo object through Select, which goes through the scene editor as a click
// does, and checks that the bottom panel hosts the page named for the object, bound to it,
// captioned with its display name and sized to fit. The later parts cover a key binding's page,
// several and empty selections, pages refusing the wrong object, and a freshly drawn object.
TEST_F(ObjectPages, TheSelectionShowsItsObjectsPage)
{
  struct Case {
    int32_t scene;
    size_t index;
    const char* page;
  } cases[] = {
      {1, 0, "FrameRectangle"},   {1, 2, "FrameRectangle"},   {1, 4, "FrameRectangle"},
      {1, 5, "FrameRectangle"},   {1, 8, "FrameRectangle"},   {1, 9, "FrameRectangle"},
      {1, 10, "FrameLine"},       {1, 11, "FramePoint"},      {2, 0, "FrameLamp"},
      {2, 1, "FrameNum"},         {2, 2, "FrameText"},        {2, 3, "FrameBar"},
      {2, 5, "FrameButton"},      {2, 6, "FrameSetButton"},   {2, 7, "FramePageButton"},
      {2, 8, "FrameFunButton"},   {2, 9, "FrameKeyButton"},   {2, 10, "FrameStatusSetButton"},
      {2, 11, "FramePwdPageButton"}, {4, 0, "FrameLabel"},    {4, 1, "FrameScale"},
      {4, 3, "FrameTable"},       {4, 4, "FramePicture"},     {4, 5, "FrameMutilStatus"},
      {4, 6, "FrameEditNum"},
  };
  // Editor only calls Show when no scene or another scene is open, so consecutive cases of one
  // scene reuse the open editor instead of reopening it.
  for (const Case& c : cases) {
    TZmComponent* o = Obj(c.scene, c.index);
    // The trace tags every failure in this iteration with the expected page name, so a failing
    // case can be told apart from the other cases that expect the same page.
    SCOPED_TRACE(c.page);
    TFrameObject* page = Select(o);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->objectName(), c.page);
    EXPECT_EQ(page->Bound, o);
    // A screen object reaches its page only through Bound; Node stays null for it.
    EXPECT_EQ(page->Node, nullptr) << "screen objects have no tree node";
    EXPECT_EQ(page->gbxCaption->title().toStdString(), o->GetDisplayName());
    EXPECT_EQ(page->parentWidget(), W->dplBottom);
    // The panel must be exactly 8 pixels taller than the page's host height; for example, a host
    // height of 200 gives a panel of 208.
    EXPECT_EQ(W->dplBottom->height(), page->HostHeight() + 8);
    EXPECT_FALSE(page->isHidden());
  }
  // The key binding of a panel key: its own page.
  TZmComponent* f1 = Scene(2)->ComponentGroupEx->Item(0);
  // The key binding sits in ComponentGroupEx, not ComponentGroup, so it is shown through
  // ShowObjectPage directly rather than Select; scene 2 is opened first so an editor for its scene
  // is showing.
  Editor(Scene(2));
  W->ShowObjectPage(f1);
  ASSERT_NE(W->BottomPage, nullptr);
  EXPECT_EQ(W->BottomPage->objectName(), "FrameSystemButton");

  // Several objects: no page; none: the scene's page.
  TFrameEditScene* e = Editor(Scene(2));
  // The first object is selected alone, then a shift click 2 pixels inside the second object's
  // top-left corner adds it, which must leave two selected and no page.
  e->SelectObject(Obj(2, 0));
  e->MouseDown({Obj(2, 1)->Rect.Left + 2, Obj(2, 1)->Rect.Top + 2}, Qt::LeftButton, Qt::ShiftModifier);
  e->MouseUp({Obj(2, 1)->Rect.Left + 2, Obj(2, 1)->Rect.Top + 2}, Qt::LeftButton, Qt::ShiftModifier);
  ASSERT_EQ(e->Selection.Count(), 2u);
  EXPECT_EQ(W->BottomPage, nullptr);
  EXPECT_TRUE(W->dplBottom->isHidden()) << "several objects: no page";
  // Escape, then a click at (230, 120), a point the FrameScene expectation requires to hold no
  // object, leaves nothing selected, so the scene's own page shows.
  e->KeyDown(Qt::Key_Escape, Qt::NoModifier);
  e->MouseDown({230, 120}, Qt::LeftButton, Qt::NoModifier);
  e->MouseUp({230, 120}, Qt::LeftButton, Qt::NoModifier);
  ASSERT_NE(W->BottomPage, nullptr);
  EXPECT_EQ(W->BottomPage->objectName(), "FrameScene");

  // A page refuses objects of another class and objects outside a scene.
  auto* lamp = dynamic_cast<TFrameObject*>(W->Page("TFrameLamp"));
  ASSERT_NE(lamp, nullptr);
  EXPECT_FALSE(lamp->Attach(nullptr, Obj(2, 1), nullptr));
  // A label made with NewObject belongs to no scene, so even the label page refuses it; the
  // unique_ptr owns it because no scene will.
  std::unique_ptr<TZmLabel> loose(NewObject<TZmLabel>());
  EXPECT_FALSE(W->Page("TFrameLabel")->Attach(nullptr, loose.get(), nullptr));

  // A newly drawn object shows its page.
  e->SetTool(9);
  e->MouseDown({100, 100}, Qt::LeftButton, Qt::NoModifier);
  e->MouseUp({100, 100}, Qt::LeftButton, Qt::NoModifier);
  TZmComponent* drawn = Scene(2)->ComponentGroup->Members.back();
  ASSERT_TRUE(IsClass(drawn, "TZmLabel"));
  ASSERT_NE(W->BottomPage, nullptr);
  EXPECT_EQ(W->BottomPage->objectName(), "FrameLabel");
  EXPECT_EQ(W->BottomPage->Bound, drawn);
  auto* label = dynamic_cast<TFrameLabel*>(W->BottomPage);
  EXPECT_EQ(label->Texts->moText->toPlainText(), "Label");
}

TEST_F(ObjectPages, ShapePagesPickMarkersPensAndFills)
{
  auto* point = Select<TFramePoint>(Obj(1, 11));
  ASSERT_NE(point, nullptr);
  auto* p = static_cast<TZmPoint*>(Obj(1, 11));
  // The pattern grid opens on cell 1 and holds 32 cells. A click at the centre of cell 21 must set
  // Type to 21, so a cell's index is the stored marker number.
  EXPECT_EQ(point->dgPattern->Selected, 1);
  EXPECT_EQ(point->dgPattern->Columns * point->dgPattern->Rows, 32);
  // A click in the grid: the cell under the pointer.
  const QRect cell = point->dgPattern->CellRect(21);
  QTest::mouseClick(point->dgPattern, Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(p->Type, 21u);

  auto* line = Select<TFrameLine>(Obj(1, 10));
  ASSERT_NE(line, nullptr);
  TZmPen* pen = static_cast<TZmLine*>(Obj(1, 10))->Pen;
  // Width and style are packed into one number as Width * 100 + StyleIndex, so one row checks
  // both: cell 3 must give width 3 and style 1 (301), cell 12 width 1 and style 2 (102).
  RunTable({
      {"width 3", [&] { line->dgPenStyle->Pick(3); }, [&] { return int64_t(pen->Width * 100 + pen->StyleIndex); }, 301},
      {"dashes", [&] { line->dgPenStyle->Pick(12); }, [&] { return int64_t(pen->Width * 100 + pen->StyleIndex); }, 102},
  });

  auto* shape = Select<TFrameRectangle>(Obj(1, 2));
  ASSERT_NE(shape, nullptr);
  auto* tank = static_cast<TZmGraphic*>(Obj(1, 2));
  // The rectangle page opens on the tank's own pen and brush cells, and reports the same image
  // index as the object.
  EXPECT_EQ(shape->dgPenStyle->Selected, 2) << "the tank's pen is 2 wide";
  EXPECT_EQ(shape->dgBrushStyle->Selected, 0);
  EXPECT_EQ(shape->GetImageIndex(), tank->GetImageIndex());
  RunTable({
      {"pen", [&] { shape->dgPenStyle->Pick(1); }, [&] { return int64_t(tank->Pen->Width); }, 1},
      {"hatched", [&] { shape->dgBrushStyle->Pick(26); }, [&] { return int64_t(tank->Brush->StyleIndex); }, 26},
      {"no fill", [&] { shape->dgBrushStyle->Pick(0); }, [&] { return int64_t(tank->Brush->StyleIndex); }, 0},
  });
  // The canvas shows the fill at once.
  shape->dgBrushStyle->Pick(1);
  // Picking brush cell 1 must repaint the editor's screen at once: a pixel 20 across and 10 down
  // inside the tank must differ from the pixel at (230, 5), which the test uses as the comparison
  // point outside it.
  const QPoint inside(tank->Rect.Left + 20, tank->Rect.Top + 10);
  EXPECT_NE(W->ClientPage->Screen()->GetPixel(inside.x(), inside.y()),
            W->ClientPage->Screen()->GetPixel(230, 5)) << "filled with the foreground";
}

TEST_F(ObjectPages, TheLabelPageWritesItsTextAndGrowsToFitIt)
{
  auto* label = static_cast<TZmLabel*>(Obj(4, 0));
  auto* page = Select<TFrameLabel>(label);
  ASSERT_NE(page, nullptr);
  TZmTextControls& t = *page->Texts;
  TZmMultiText* e = label->MultiTexts->First();
  EXPECT_EQ(t.moText->toPlainText(), "Tank level");
  // While the text script is static (index 0), the speed and trigger controls are hidden; choosing
  // index 1 shows them, and choosing 0 again hides the speed box.
  EXPECT_TRUE(t.cbxSpeed->isHidden() && t.ckbTriggerScreen->isHidden()) << "a static text has no speed";
  // Rows run in order and build on one another: the inverse tick gives Option 0x8000, turning wrap
  // off adds 1 (0x8001), turning it on again removes it, and the trigger tick then adds 0x10
  // (0x8010).
  RunTable({
      {"size", [&] { Type(t.cbxSize, "12"); }, [&] { return int64_t(e->Font().Size); }, 12},
      {"size from the list", [&] { ChooseText(t.cbxSize, "16"); }, [&] { return int64_t(e->Font().Size); }, 16},
      {"align", [&] { Choose(t.cbxAlign, 0); }, [&] { return int64_t(e->Align); }, 0},
      {"flash", [&] { Choose(t.cbxFlash, 4); }, [&] { return int64_t(e->Flash); }, 4},
      {"inverse", [&] { Tick(t.ckbInverse, true); }, [&] { return int64_t(e->Option); }, 0x8000},
      {"no wrap", [&] { Tick(t.ckbWordWrap, false); }, [&] { return int64_t(e->Option); }, 0x8001},
      {"wrap", [&] { Tick(t.ckbWordWrap, true); }, [&] { return int64_t(e->Option); }, 0x8000},
      {"scrolls", [&] { Choose(t.cbxTextScript, 1); }, [&] { return int64_t(e->TextScriptAction); }, 1},
      {"speed shown", [] {}, [&] { return int64_t(t.cbxSpeed->isHidden() || t.ckbTriggerScreen->isHidden()); }, 0},
      {"speed", [&] { Choose(t.cbxSpeed, 12); }, [&] { return int64_t(e->TextScriptSpeed); }, 12},
      {"trigger", [&] { Tick(t.ckbTriggerScreen, true); }, [&] { return int64_t(e->Option); }, 0x8010},
      {"static again", [&] { Choose(t.cbxTextScript, 0); }, [&] { return int64_t(t.cbxSpeed->isHidden()); }, 1},
      {"bevel", [&] { page->dgBevel->Pick(5); }, [&] { return int64_t(label->Bevel->ID); }, 0x10005},
      {"text", [&] { t.moText->setPlainText("Level"); }, [&] { return Is(e->Text(), "Level"); }, 1},
  });
  // Every installed face is offered, each shown in its own face.
  ASSERT_GT(t.cbxFont->count(), 0);
  // Each face's QFont is stored as item data under Qt::FontRole, so the list draws every name in
  // its own face. Choosing index 0 must write that family name into the text's font.
  const QString face = t.cbxFont->itemText(0);
  EXPECT_EQ(t.cbxFont->itemData(0, Qt::FontRole).value<QFont>().family(), face);
  t.cbxFont->setCurrentIndex(0);
  EXPECT_EQ(QString::fromStdString(e->Font().Name), face);

  // Word wrap on: a longer text widens the label; a shorter one never narrows it.
  Type(t.cbxSize, "9");
  const TZmRectValue before = label->Rect;
  t.moText->setPlainText("A much longer tank level caption");
  const TZmRectValue wide = label->Rect;
  EXPECT_GT(wide.Right - wide.Left, before.Right - before.Left);
  EXPECT_EQ(wide.Left, before.Left);
  t.moText->setPlainText("Lvl");
  // Only the right edge moves: the left edge stayed put when the label widened, and the right edge
  // must not move back for a shorter text.
  EXPECT_EQ(label->Rect.Right, wide.Right) << "never shrunk";
  // Word wrap off: typing keeps the rectangle; a larger font still grows it.
  Tick(t.ckbWordWrap, false);
  const TZmRectValue kept = label->Rect;
  t.moText->setPlainText("An even much longer tank level caption for the panel");
  EXPECT_EQ(label->Rect.Right, kept.Right);
  Type(t.cbxSize, "36");
  EXPECT_GT(label->Rect.Bottom - label->Rect.Top, kept.Bottom - kept.Top);
  EXPECT_LE(label->Rect.Right, Scene(4)->Width() - 1) << "kept inside the scene";
}

TEST_F(ObjectPages, ScaleAndTablePagesWriteTheirCountsAndLimits)
{
  auto* scale = static_cast<TZmScale*>(Obj(4, 1));
  auto* page = Select<TFrameScale>(scale);
  ASSERT_NE(page, nullptr);
  TZmScaleInf* s = scale->ScaleInf;
  EXPECT_EQ(page->cbxSuffix->currentText(), "%");
  // The limits are entered with Commit, which retypes the box and presses Return. The unit rows
  // check that both a listed item ("bar") and a typed one ("psi") end up as the scale's text.
  RunTable({
      {"majors", [&] { Type(page->cbxMasterCnt, "6"); }, [&] { return int64_t(s->MasterCount); }, 6},
      {"minors", [&] { ChooseText(page->cbxSlaveCnt, "4"); }, [&] { return int64_t(s->SlaveCount); }, 4},
      {"labels left", [&] { page->dgPosition->Pick(2); }, [&] { return int64_t(scale->Type); }, 2},
      {"maximum", [&] { Commit(page->edtMaxValue, "250"); }, [&] { return int64_t(s->Max); }, 250},
      {"minimum", [&] { Commit(page->edtMinValue, "-50"); }, [&] { return int64_t(s->Min); }, -50},
      {"decimals", [&] { Type(page->cbxDecPoint, "2"); }, [&] { return int64_t(s->FloatWidth); }, 2},
      {"unit", [&] { ChooseText(page->cbxSuffix, "bar"); }, [&] { return Is(s->Text->Text(), "bar"); }, 1},
      {"own unit", [&] { Type(page->cbxSuffix, "psi"); }, [&] { return Is(s->Text->Text(), "psi"); }, 1},
      {"font size", [&] { Type(page->Font->cbxSize, "7"); }, [&] { return int64_t(s->Text->Font().Size); }, 7},
  });

  auto* table = static_cast<TZmTable*>(Obj(4, 3));
  auto* tp = Select<TFrameTable>(table);
  ASSERT_NE(tp, nullptr);
  // The page opens on the demo table's 3 rows and 2 columns. Rows are stored in YCount and columns
  // in XCount, and the separator box switches Type between 1 and 0.
  EXPECT_EQ(tp->cbxRowCnt->currentText(), "3");
  EXPECT_EQ(tp->cbxColumnCnt->currentText(), "2");
  RunTable({
      {"rows", [&] { Type(tp->cbxRowCnt, "4"); }, [&] { return int64_t(table->YCount); }, 4},
      {"columns", [&] { ChooseText(tp->cbxColumnCnt, "3"); }, [&] { return int64_t(table->XCount); }, 3},
      {"diagonal", [&] { Tick(tp->cbxSeparatorLine, true); }, [&] { return int64_t(table->Type); }, 1},
      {"no diagonal", [&] { Tick(tp->cbxSeparatorLine, false); }, [&] { return int64_t(table->Type); }, 0},
  });
}

TEST_F(ObjectPages, ThePicturePageImportsFilesAndLibraryPictures)
{
  auto* picture = static_cast<TZmPicture*>(Obj(4, 4));
  auto* page = Select<TFramePicture>(picture);
  ASSERT_NE(page, nullptr);
  // The library's groups as tabs; 16 pictures a row.
  const TZmPictureLibrary& lib = TZmPictureLibrary::Global();
  ASSERT_EQ(page->Pictures->tsGroups->count(), static_cast<int>(lib.GroupCount()));
  ASSERT_GT(lib.GroupCount(), 0u);
  const size_t first = lib.Group(0)->ItemCount();
  // The grid shows 16 pictures a row, rounded up: a first group of 20 pictures gives (20 + 15) /
  // 16 = 2 rows.
  EXPECT_EQ(page->Pictures->dgPictures->Rows, static_cast<int>((first + 15) / 16));
  // A library picture replaces the image, at most scene-sized, in the panel's depth.
  page->Pictures->dgPictures->Pick(1);
  EXPECT_EQ(picture->Image->ColorBit, 1);
  EXPECT_LE(picture->Image->Height, Scene(4)->Height());
  EXPECT_EQ(picture->Image->ImageCount(), 1u);
  const uint32_t pixel = picture->Image->Pixel(picture->Image->Width / 2, picture->Image->Height / 2);
  page->btnInverse->click();
  EXPECT_EQ(picture->Image->Pixel(picture->Image->Width / 2, picture->Image->Height / 2), pixel ^ 1u);
  page->btnClear->click();
  EXPECT_EQ(picture->Image->Width, 0);
  EXPECT_FALSE(picture->Image->HasImage());

  // Files: the first is the image, the others further images of its size.
  QImage a(40, 20, QImage::Format_RGB32), b(10, 10, QImage::Format_RGB32);
  a.fill(Qt::black);
  b.fill(Qt::white);
  const QString fa = Dir.filePath("a.png"), fb = Dir.filePath("b.png");
  ASSERT_TRUE(a.save(fa) && b.save(fb));
  // The first file sets the size (40 by 20); the 10 by 10 file is added as a second image without
  // changing it, so the count is 2.
  page->LoadImages({fa, fb});
  EXPECT_EQ(picture->Image->Width, 40);
  EXPECT_EQ(picture->Image->Height, 20);
  EXPECT_EQ(picture->Image->ImageCount(), 2u);
  // Through the button and the file dialog; an unreadable file is named.
  page->btnClear->click();
  // Script->FileNames answers the file dialog that btnLoad opens; after Clear, loading only b
  // gives a 10-pixel-wide image. The bare Messages call empties the earlier messages so the next
  // call sees only the bad file's message.
  Script->FileNames = {fb};
  page->btnLoad->click();
  EXPECT_EQ(picture->Image->Width, 10);
  Messages();
  const QString bad = Dir.filePath("bad.png");
  QFile f(bad);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("no picture");
  f.close();
  // A file of plain text fails to load: exactly one message naming its path must appear, and the
  // image keeps its width of 10.
  page->LoadImages({bad});
  const QStringList shown = Messages();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].contains(bad)) << shown[0].toStdString();
  EXPECT_EQ(picture->Image->Width, 10) << "what the object had stays";
}

TEST_F(ObjectPages, PictureGridsHaveTheRowsTheirGroupNeeds)
{
  // A library of one group of six pictures: two rows of five, one of sixteen.
  QDir root(Dir.filePath("lib"));
  ASSERT_TRUE(root.mkpath("Six"));
  QImage i(8, 8, QImage::Format_RGB32);
  i.fill(Qt::black);
  for (int k = 0; k < 6; ++k) ASSERT_TRUE(i.save(root.filePath(QStringLiteral("Six/p%1.png").arg(k))));
  // The global library is reloaded from a temporary folder of one group with six pictures. It is
  // loaded back from the data root's picture folder at the end, because the library is shared by
  // later code in the same process.
  TZmPictureLibrary::Global().Load(root.absolutePath().toStdString() + "/");
  // The last argument is the number of pictures a row: six at 5 a row gives (6 + 4) / 5 = 2 rows,
  // and six at 16 a row gives 1. Cell 6, the seventh, falls inside the second row, yet CellAt must
  // return -1 because Count is 6.
  TZmPictureChooser five(nullptr, "tsA", "dgA", 5), sixteen(nullptr, "tsB", "dgB", 16);
  EXPECT_EQ(five.dgPictures->Rows, 2);
  EXPECT_EQ(five.dgPictures->Count, 6);
  EXPECT_EQ(five.dgPictures->CellAt(five.dgPictures->CellRect(6).center()), -1) << "no seventh picture";
  EXPECT_EQ(sixteen.dgPictures->Rows, 1);
  TZmPictureLibrary::Global().Load((DataRoot() + "/picture").toStdString());
}
