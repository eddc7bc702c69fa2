#pragma once
// The demo project open in the main window, with its screen objects
// selected in the scene editor so that their property pages show, and the
// project compiled in the test's own process to read the records the pages
// change.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <functional>
#include <string>
#include <vector>

#include "PagesFixture.h"
#include "app/editor/SceneEditor.h"
#include "app/pages/ObjectPage.h"
#include "app/pages/PageSupport.h"
#include "base/Stream.h"
#include "compiler/Compiler.h"
#include "image/Messages.h"
#include "model/Component.h"
#include "model/Scenes.h"

class ObjectPages : public Pages {
protected:
  // Object `i` of the demo's scene `id` (the order make_demo places them in).
  TZmComponent* Obj(int32_t id, size_t i) { return Scene(id)->ComponentGroup->Item(i); }
  TFrameEditScene* Editor(TZmScene* s)
  {
    if (W->ClientPage == nullptr || W->ClientPage->EditedScene() != s) Show(s);
    return W->ClientPage;
  }
  // Selects the object alone in the editor, as a click does; its page.
  template <typename P = TFrameObject>
  P* Select(TZmComponent* c)
  {
    TFrameEditScene* e = Editor(c->OwnerScene());
    EXPECT_NE(e, nullptr);
    if (!e) return nullptr;
    e->SelectObject(c);
    QApplication::processEvents();
    return dynamic_cast<P*>(W->BottomPage);
  }
  // The page's object after an undo or redo read its scene anew.
  TZmComponent* PageComponent() { return dynamic_cast<TZmComponent*>(W->PageObject); }

  // One row of a page's table: do something with a control, then the
  // stored value it must have written.
  struct Row {
    const char* What;
    std::function<void()> Act;
    std::function<int64_t()> Stored;
    int64_t Want;
  };
  static void RunTable(const std::vector<Row>& rows)
  {
    for (const Row& r : rows) {
      r.Act();
      QApplication::processEvents();
      EXPECT_EQ(r.Stored(), r.Want) << r.What;
    }
  }
  static int64_t Is(const std::string& stored, const char* want) { return stored == want; }
  // Types a whole text into an edit box, key by key.
  static void Retype(QLineEdit* edit, const QString& text)
  {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    if (!text.isEmpty()) QTest::keyClicks(edit, text);
  }
  // Types into an edit box and ends the typing (Return).
  static void Commit(QLineEdit* edit, const QString& text)
  {
    Retype(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  }
  static void Tick(QCheckBox* box, bool on)
  {
    if (box->isChecked() != on) box->click();
  }

  // The project compiled in this process: the image and its error count.
  struct Compiled {
    std::vector<uint8_t> Bytes;
    int32_t Errors = 0;
    uint32_t U32(uint32_t at) const { return at + 4 <= Bytes.size() ? GetU32(&Bytes[at]) : 0xDEADBEEF; }
  };
  Compiled Compile()
  {
    Compiled c;
    TZmCompileDriver driver;
    CompileProject(Root(), driver, 42);
    c.Bytes = driver.Output().Buffer();
    int32_t warnings = 0, notes = 0;
    driver.Messages->Count(c.Errors, warnings, notes);
    return c;
  }
  // The offset of an object's record in a compiled image.
  static uint32_t RecordOf(const Compiled& img, TZmComponent* c)
  {
    TZmScene* s = c->OwnerScene();
    const uint32_t section = img.U32(s->ImageOffset + 8);
    uint32_t index = 0;
    for (TZmComponent* m : s->ComponentGroup->Members) {
      if (m == c) return img.U32(section + 4 + 4 * index);
      if (m->WritesRecord()) ++index;
    }
    return 0;
  }
};
