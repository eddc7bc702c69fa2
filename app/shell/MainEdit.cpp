// The edit commands of the main window (cut, copy, paste, delete, select
// all, layers, groups, undo): what they can do right now, and routing them to
// the scene canvas or the focused text field.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <string_view>

#include "app/editor/SceneEditor.h"
#include "app/shell/MainWindow.h"
#include "model/Component.h"
#include "model/Scenes.h"

void TFormMain::UpdateEditActions()
{
  // The one place that decides what the edit commands can do right now.
  QWidget* f = QApplication::focusWidget();
  const bool canvas = ClientPage && ClientPage->EditedScene() && ClientPage->isVisible() && f == ClientPage->ccEdit;
  bool cut = false, copy = false, paste = false, del = false, all = false, layer = false, group = false, ungroup = false;
  if (canvas) {
    TFrameEditScene* e = ClientPage;
    copy = e->CanCopy();
    cut = copy && !e->SceneLocked();
    paste = e->CanPaste();
    del = true;
    all = e->EditedScene()->ComponentGroup->Count() > 0;
    layer = e->CanOrder();
    group = !e->SceneLocked() && e->Selection.Count() > 1;
    for (TZmComponent* c : e->Selection.Items) ungroup = ungroup || std::string_view(c->ClassName()) == "TZmComponentGroup";
    ungroup = ungroup && !e->SceneLocked();
  } else if (auto* line = qobject_cast<QLineEdit*>(f)) {
    const QMimeData* m = QApplication::clipboard()->mimeData();
    copy = line->hasSelectedText();
    cut = copy && !line->isReadOnly();
    paste = !line->isReadOnly() && m && m->hasText();
    del = !line->isReadOnly() && (line->hasSelectedText() || line->cursorPosition() < line->text().size());
    all = !line->text().isEmpty();
  } else if (auto* text = qobject_cast<QPlainTextEdit*>(f)) {
    const QMimeData* m = QApplication::clipboard()->mimeData();
    copy = text->textCursor().hasSelection();
    cut = copy && !text->isReadOnly();
    paste = !text->isReadOnly() && m && m->hasText();
    del = !text->isReadOnly() && (copy || !text->textCursor().atEnd());
    all = !text->document()->isEmpty();
  }
  actCut->setEnabled(cut);
  actCopy->setEnabled(copy);
  actPaste->setEnabled(paste);
  actDelete->setEnabled(del);
  actSelectAll->setEnabled(all);
  for (QAction* a : {actTopLayer, actBottonLayer, actPrevLayer, actNextLayer}) a->setEnabled(layer);
  actGroup->setEnabled(group);
  actUngroup->setEnabled(ungroup);
  // The page's commands follow what the project holds now.
  if (BottomPage && BottomPage->Bound) BottomPage->UpdateActions();
  actUndo->setEnabled(UndoStack.CanUndo());
  actRedo->setEnabled(UndoStack.CanRedo());
}

void TFormMain::RouteEdit(int command)
{
  QWidget* f = QApplication::focusWidget();
  if (ClientPage && ClientPage->EditedScene() && f == ClientPage->ccEdit) {
    switch (command) {
      case 0: ClientPage->Cut(); break;
      case 1: ClientPage->Copy(); break;
      case 2: ClientPage->Paste(); break;
      case 3: ClientPage->Delete(); break;
      case 4: ClientPage->SelectAll(); break;
      case 5: ClientPage->Group(); break;
      case 6: ClientPage->Ungroup(); break;
      default: break;
    }
  } else if (auto* line = qobject_cast<QLineEdit*>(f)) {
    switch (command) {
      case 0: line->cut(); break;
      case 1: line->copy(); break;
      case 2: line->paste(); break;
      case 3: line->del(); break;
      case 4: line->selectAll(); break;
      default: break;
    }
  } else if (auto* text = qobject_cast<QPlainTextEdit*>(f)) {
    switch (command) {
      case 0: text->cut(); break;
      case 1: text->copy(); break;
      case 2: text->paste(); break;
      case 3: text->textCursor().deleteChar(); break;
      case 4: text->selectAll(); break;
      default: break;
    }
  }
  UpdateEditActions();
}
