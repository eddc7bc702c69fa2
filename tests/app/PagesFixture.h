#pragma once
// The main window with a copy of the demo project open, for the tests of
// the property pages, the page hosts and the dialogs the pages use.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "AppSupport.h"
#include "app/pages/FrameBase.h"
#include "app/shell/MainWindow.h"
#include "app/shell/ProjectTree.h"
#include "base/Language.h"
#include "devices/Devices.h"
#include "model/Alarms.h"
#include "model/Project.h"
#include "model/Scenes.h"

// The main window in English, shown, with a copy of the demo in a scratch
// folder (not opened yet).
class DemoWindow : public AppTest {
protected:
  void SetUp() override
  {
    AppTest::SetUp();
    Language = std::make_unique<TZmLanguageResources>(DataRoot().toStdString());
    ASSERT_EQ(Language->SelectLanguage(1033), 0);
    SetAppLanguage(Language.get());
    ASSERT_TRUE(Dir.isValid());
    Demo = Dir.filePath("demo.ksv");
    ASSERT_TRUE(QFile::copy(DataRoot() + "/demo/demo.ksv", Demo));
    W = std::make_unique<TFormMain>();
    W->resize(1100, 800);
    W->show();
  }
  void TearDown() override
  {
    W.reset();
    AppTest::TearDown();
  }
  std::unique_ptr<TZmLanguageResources> Language;
  std::unique_ptr<TFormMain> W;
  QTemporaryDir Dir;
  QString Demo;
};

class Pages : public DemoWindow {
protected:
  void SetUp() override
  {
    DemoWindow::SetUp();
    ASSERT_TRUE(W->OpenFile(Demo, false));
    QApplication::processEvents();
  }
  TZmHMI& Root() { return W->Root(); }
  TZmScene* Scene(int32_t id) { return Root().SceneGroups->FindScene(id); }
  TZmSceneGroup* Group(size_t i) { return Root().SceneGroups->Item(i); }
  TZmDevice* Port(size_t i) { return Root().Devices->Device(i); }
  TZmAlarm* Alarm(size_t i) { return Root().Alarms->Item(i); }
  QTreeWidgetItem* NodeOf(const TZmPersistent* o) { return W->tvProject->NodeOf(o); }
  // Selects the object's node as a click would; the page in the bottom host.
  template <typename P = TFrameBase>
  P* Show(TZmPersistent* o)
  {
    QTreeWidgetItem* node = NodeOf(o);
    EXPECT_NE(node, nullptr);
    // Selected again: the page is bound anew, as after any other node.
    if (W->tvProject->currentItem() == node) W->ShowNodePages();
    else W->tvProject->setCurrentItem(node);
    QApplication::processEvents();
    return dynamic_cast<P*>(W->BottomPage);
  }
  // Picks the entry that carries `value`, as a click in the list would.
  static void Choose(QComboBox* box, qlonglong value)
  {
    const int i = box->findData(value);
    ASSERT_GE(i, 0) << box->objectName().toStdString() << " has no entry " << value;
    box->setCurrentIndex(i);
    emit box->activated(i);
  }
  static void ChooseText(QComboBox* box, const QString& text)
  {
    const int i = box->findText(text);
    ASSERT_GE(i, 0) << box->objectName().toStdString() << " has no entry " << text.toStdString();
    box->setCurrentIndex(i);
    emit box->activated(i);
  }
  // Types into an editable box and ends with Return.
  static void Type(QComboBox* box, const QString& text)
  {
    ASSERT_TRUE(box->lineEdit());
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), text);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
  }
  static void Type(QLineEdit* edit, const QString& text)
  {
    edit->selectAll();
    if (text.isEmpty()) QTest::keyClick(edit, Qt::Key_Delete);
    else QTest::keyClicks(edit, text);
  }
  // The messages shown since the last call.
  QStringList Messages()
  {
    QStringList m = Script->Asked.mid(Seen);
    Seen = Script->Asked.size();
    return m;
  }
  qsizetype Seen = 0;
};
