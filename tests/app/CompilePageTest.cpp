// The compile node and its page: compiling on show, the rows and their
// icons, going to a message's object, and the simulation and download
// nodes that exist only between a compile without errors and the next
// change of the project.
#include <QAction>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QToolBar>

#include "PagesFixture.h"
#include "app/editor/SceneEditor.h"
#include "app/pages/FrameCompiler.h"
#include "compiler/CompilerMan.h"
#include "devices/Bindings.h"
#include "image/Messages.h"
#include "model/Component.h"
#include "model/Buttons.h"
#include "model/Displays.h"
#include "model/Project.h"
#include "model/Scenes.h"

namespace {

// Pictures for people to look at, beside the build's programs.
void SaveShot(QWidget* w, const QString& name)
{
  QDir().mkpath(QStringLiteral(KESTRAVA_BUILD_DIR "/shots"));
  w->grab().save(QStringLiteral(KESTRAVA_BUILD_DIR "/shots/") + name);
}

class CompilePage : public Pages {
protected:
  TZmCompilerMan& Man() { return *W->CompilerMan; }
  QTreeWidgetItem* CompileNode() { return W->tvProject->CompilerNode(); }
  QTreeWidgetItem* SimNode() { return NodeOf(&Man().Simulation); }
  QTreeWidgetItem* DownloadNode() { return NodeOf(&Man().Download); }
  TFrameCompiler* Page() { return dynamic_cast<TFrameCompiler*>(W->BottomPage); }
  QStringList Rows()
  {
    QStringList rows;
    if (TFrameCompiler* p = Page())
      for (int i = 0; i < p->lbxCompiler->count(); ++i) rows << p->lbxCompiler->item(i)->text();
    return rows;
  }
  // The picture each row is drawn with (-1: none).
  std::vector<int> Icons()
  {
    std::vector<int> icons;
    if (TFrameCompiler* p = Page())
      for (int i = 0; i < p->lbxCompiler->count(); ++i) icons.push_back(p->lbxCompiler->item(i)->data(Qt::UserRole + 1).toInt());
    return icons;
  }
  // The first object of a class in the project, and its scene.
  template <typename T>
  T* Find(TZmScene*& scene)
  {
    for (TZmSceneGroup* g : Root().SceneGroups->Groups)
      for (TZmScene* s : g->Scenes)
        for (TZmComponent* c : s->ComponentGroup->Members)
          if (auto* t = dynamic_cast<T*>(c)) {
            scene = s;
            return t;
          }
    return nullptr;
  }
  void Compile()
  {
    W->actCompiler->trigger();
    QApplication::processEvents();
  }
};

}  // namespace

TEST_F(CompilePage, F8ShowsTheCompilePageWhichCompilesAndAddsTheRunNodes)
{
  EXPECT_EQ(W->actCompiler->shortcut(), QKeySequence(Qt::Key_F8));
  EXPECT_EQ(W->actSimulation->shortcut(), QKeySequence(Qt::Key_F9));
  EXPECT_EQ(W->actDownload->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
  for (QAction* a : {W->actCompiler, W->actSimulation, W->actDownload}) {
    EXPECT_TRUE(W->miHMI->actions().contains(a));
    EXPECT_TRUE(W->tbMain->actions().contains(a));
    EXPECT_TRUE(a->isEnabled());
  }
  EXPECT_EQ(SimNode(), nullptr);
  EXPECT_EQ(DownloadNode(), nullptr);
  EXPECT_TRUE(Man().Dirty);

  Compile();
  ASSERT_NE(Page(), nullptr);
  EXPECT_EQ(W->tvProject->currentItem(), CompileNode());
  EXPECT_EQ(Page()->objectName(), "FrameCompiler");
  EXPECT_EQ(Page()->DesignHeight, 167);
  EXPECT_EQ(Page()->gbxCaption->title(), Text(222));
  EXPECT_FALSE(Man().Dirty);
  EXPECT_TRUE(Man().Runnable());
  const QStringList rows = Rows();
  ASSERT_EQ(rows.size(), 2) << "the demo compiles without messages";
  EXPECT_EQ(rows[0], "0 error(s), 0 warning(s), 0 note(s)");
  EXPECT_TRUE(rows[1].startsWith(QString("Image %1 bytes").arg(Man().Image().size()))) << rows[1].toStdString();
  EXPECT_EQ(Icons(), (std::vector<int>{-1, -1}));
  EXPECT_EQ(Page()->lbxCompiler->visualItemRect(Page()->lbxCompiler->item(0)).height(), 18);

  // The run nodes: simulation first (image 7 on-line, 8 off-line), then download.
  ASSERT_NE(SimNode(), nullptr);
  ASSERT_NE(DownloadNode(), nullptr);
  EXPECT_EQ(SimNode()->parent(), CompileNode());
  EXPECT_EQ(CompileNode()->indexOfChild(SimNode()), 0);
  EXPECT_EQ(CompileNode()->indexOfChild(DownloadNode()), 1);
  EXPECT_EQ(SimNode()->text(0), Text(448));
  EXPECT_EQ(DownloadNode()->text(0), Text(515));
  EXPECT_TRUE(CompileNode()->isExpanded());
  EXPECT_EQ(Man().Simulation.TreeNode, SimNode());

  // F8 again compiles again (the node is already selected) and keeps one pair of nodes.
  Compile();
  EXPECT_EQ(CompileNode()->childCount(), 2);
}

TEST_F(CompilePage, RowsOfAnErrorAWarningAndANoteAndTheirSources)
{
  TZmScene *badScene = nullptr, *scene = nullptr;
  TZmReadInfBase* bad = Find<TZmReadInfBase>(badScene);
  TZmButton* empty = Find<TZmButton>(scene);
  ASSERT_TRUE(bad && empty);
  bad->ReadValue->ReadValue->Expression = "NOSUCH999";  // will not register
  empty->WriteValue->WriteValue->Expression.clear();    // required, so a warning
  W->SetModified(true);
  Compile();
  int32_t errors = 0, warnings = 0, notes = 0;
  Man().Count(errors, warnings, notes);
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(warnings, 1);
  EXPECT_FALSE(Man().Runnable());
  // No usage row and no run nodes after an error.
  EXPECT_EQ(SimNode(), nullptr);
  EXPECT_EQ(DownloadNode(), nullptr);

  // Nothing the compiler writes today is a note: one is added to show its row.
  Man().Messages().Add(TZmMessage::Information, TZmMessage::ScreenObject, "a note", nullptr, 0);
  Page()->FillRows();
  const QStringList rows = Rows();
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(rows[0], "1 error(s), 1 warning(s), 1 note(s)");
  EXPECT_EQ(Icons(), (std::vector<int>{-1, 0, 1, 2})) << "summary, error, warning, note";
  const TZmMessage* error = Page()->RowMessage(1);
  const TZmMessage* warning = Page()->RowMessage(2);
  ASSERT_TRUE(error && warning);
  EXPECT_EQ(error->Object, bad);
  EXPECT_EQ(warning->Object, empty);
  EXPECT_EQ(rows[1].toStdString(), error->Text);
  EXPECT_EQ(Page()->RowMessage(0), nullptr);
  SaveShot(W.get(), "compile-page.png");

  // A double click on the warning opens its scene with the object selected.
  QListWidget* list = Page()->lbxCompiler;
  emit list->itemDoubleClicked(list->item(2));
  QApplication::processEvents();
  ASSERT_NE(W->ClientPage, nullptr);
  EXPECT_EQ(W->ClientPage->EditedScene(), scene);
  EXPECT_EQ(W->tvProject->currentItem(), NodeOf(scene));
  EXPECT_EQ(W->ClientPage->Selection.Count(), 1u);
  EXPECT_EQ(W->ClientPage->Selection.Item(0), empty);
}

TEST_F(CompilePage, AnAlarmMessageLeadsToTheAlarmAndAGoneObjectNowhere)
{
  TZmAlarm* alarm = Alarm(0);
  alarm->Condition->ReadValue->Expression = "NOSUCH1";
  W->SetModified(true);
  Compile();
  int row = -1;
  for (int i = 0; i < Page()->lbxCompiler->count(); ++i)
    if (const TZmMessage* m = Page()->RowMessage(i); m && m->Object == alarm) row = i;
  ASSERT_GE(row, 0);
  EXPECT_EQ(Page()->RowMessage(row)->Subject, TZmMessage::Alarm);
  Page()->GoToSource(row);
  QApplication::processEvents();
  EXPECT_EQ(W->tvProject->currentItem(), NodeOf(alarm));
  EXPECT_EQ(W->BottomPage->Bound, alarm);

  // The list of a compile whose objects are gone since (the project was
  // read anew by an undo) leads nowhere rather than to freed memory.
  TFrameCompiler* page = dynamic_cast<TFrameCompiler*>(W->Page("TFrameCompiler"));
  ASSERT_NE(page, nullptr);
  const TZmMessage stale = *page->RowMessage(row);
  W->EditProject([&] { Root().Alarms->Item(1)->ScreenID = 1; });
  W->Undo();  // every object of the project is new now
  EXPECT_FALSE(Man().Leads(stale));
  W->tvProject->setCurrentItem(NodeOf(Root().Configuration));
  page->GoToSource(row);
  W->GoToMessage(stale);
  EXPECT_EQ(W->tvProject->currentItem(), NodeOf(Root().Configuration));
}

TEST_F(CompilePage, AWarningAboutADeadObjectLeadsToIt)
{
  // The diagnostics screen is deleted: the password page that led there is
  // left without a target. The service screen's own jump goes nowhere.
  TZmScene* pwdScene = nullptr;
  TZmButtonPwdPage* service = Find<TZmButtonPwdPage>(pwdScene);
  ASSERT_TRUE(service);
  W->EditProject([&] {
    Root().NotifyChange(Scene(10), 0, 0x10000000);
    Scene(4)->JumpSceneID = 99;
    Scene(4)->DelayJumpScene = 5;
  });
  EXPECT_EQ(service->Page, 0u);
  Compile();
  int32_t errors = 0, warnings = 0, notes = 0;
  Man().Count(errors, warnings, notes);
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(warnings, 2);
  EXPECT_TRUE(Man().Runnable()) << "warnings leave the project runnable";
  int buttonRow = -1, sceneRow = -1;
  for (int i = 0; i < Page()->lbxCompiler->count(); ++i)
    if (const TZmMessage* m = Page()->RowMessage(i)) {
      if (m->Object == service) buttonRow = i;
      if (m->Object == Scene(4)) sceneRow = i;
    }
  ASSERT_GE(buttonRow, 0);
  ASSERT_GE(sceneRow, 0);
  EXPECT_EQ(Page()->lbxCompiler->item(buttonRow)->text().toStdString(),
            "Screen 2 : Pumps, object " + service->GetDisplayName() + ": no target screen is set, so it does nothing.");
  SaveShot(W.get(), "compile-dead-objects.png");
  QListWidget* list = Page()->lbxCompiler;
  emit list->itemDoubleClicked(list->item(buttonRow));
  QApplication::processEvents();
  ASSERT_NE(W->ClientPage, nullptr);
  EXPECT_EQ(W->ClientPage->EditedScene(), pwdScene);
  ASSERT_EQ(W->ClientPage->Selection.Count(), 1u);
  EXPECT_EQ(W->ClientPage->Selection.Item(0), service);
  // The scene's warning opens the scene.
  Compile();
  emit Page()->lbxCompiler->itemDoubleClicked(Page()->lbxCompiler->item(sceneRow));
  QApplication::processEvents();
  EXPECT_EQ(W->tvProject->currentItem(), NodeOf(Scene(4)));
}

TEST_F(CompilePage, RunNodesGoWithTheNextChangeAndAShownOneGivesWayToACompile)
{
  Compile();
  ASSERT_NE(SimNode(), nullptr);
  // An edit on a page: the nodes go, the image is out of date.
  Show(Scene(2));
  W->PageEdit("test", [&] { Scene(2)->FDescription = "Renamed"; });
  EXPECT_EQ(SimNode(), nullptr);
  EXPECT_EQ(DownloadNode(), nullptr);
  EXPECT_TRUE(Man().Dirty);
  EXPECT_FALSE(Man().Runnable());
  EXPECT_TRUE(W->NeedsCompile);

  // Saving does not bring them back; only a compile does.
  ASSERT_TRUE(W->SaveFile(Demo));
  EXPECT_FALSE(W->NeedsCompile);
  EXPECT_EQ(SimNode(), nullptr);
  Compile();
  ASSERT_NE(SimNode(), nullptr);

  // With the simulation node selected, a change (here an undo) selects the
  // compile node instead, which compiles the project as it is now.
  W->tvProject->setCurrentItem(SimNode());
  QApplication::processEvents();
  EXPECT_EQ(W->BottomPage->objectName(), "FrameSimulation");
  W->Undo();
  QApplication::processEvents();
  EXPECT_EQ(W->tvProject->currentItem(), CompileNode());
  EXPECT_EQ(W->BottomPage, W->Page("TFrameCompiler"));
  EXPECT_FALSE(Man().Dirty);
  EXPECT_NE(SimNode(), nullptr) << "compiled again without errors";
  EXPECT_EQ(Scene(2)->FDescription, "Pumps") << "the undo took the renaming back";

  // Closing the project forgets the image and the nodes.
  Script->Answers.push_back(ZmMb::IdNo);  // the undo left it modified: not saved
  ASSERT_TRUE(W->ConfirmClose());
  EXPECT_TRUE(Man().Image().empty());
  EXPECT_TRUE(Man().Dirty);
}

TEST_F(CompilePage, CommandsNeedAProjectWhoseModelIsKnown)
{
  ASSERT_TRUE(W->ConfirmClose());
  for (QAction* a : {W->actCompiler, W->actSimulation, W->actDownload}) EXPECT_FALSE(a->isEnabled());
  EXPECT_FALSE(W->Simulate());
  EXPECT_FALSE(W->DownloadImage());
}
