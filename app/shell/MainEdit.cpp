// The edit commands of the main window (cut, copy, paste, delete, select
// all, layers, groups, arrangements, undo): what they can do right now, and
// where they go: the focused text field first, then the scene the editor
// shows, wherever the focus is (a menu, the tree or a page's button).
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <string_view>

#include "app/editor/SceneEditor.h"
#include "app/shell/MainWindow.h"
#include "app/shell/SceneCommands.h"
#include "model/Component.h"
#include "model/Scenes.h"

namespace {
// The text field that has the keyboard focus, if any: a line (also the one
// inside an editable choice or a number box) or a text box.
QWidget* FocusedTextField()
{
  QWidget* f = QApplication::focusWidget();
  if (!f) return nullptr;
  if (auto* combo = qobject_cast<QComboBox*>(f)) return combo->isEditable() ? combo->lineEdit() : nullptr;
  if (qobject_cast<QAbstractSpinBox*>(f)) return f->findChild<QLineEdit*>();
  if (qobject_cast<QLineEdit*>(f) || qobject_cast<QPlainTextEdit*>(f) || qobject_cast<QTextEdit*>(f)) return f;
  return nullptr;
}
}  // namespace

TFrameEditScene* TFormMain::EditedSceneEditor() const
{
  return ClientPage && ClientPage->EditedScene() && ClientPage->isVisible() ? ClientPage : nullptr;
}

void TFormMain::UpdateEditActions()
{
  // The one place that decides what the edit commands can do right now.
  bool cut = false, copy = false, paste = false, del = false, all = false, layer = false, group = false, ungroup = false;
  QWidget* field = FocusedTextField();
  TFrameEditScene* e = EditedSceneEditor();
  if (auto* line = qobject_cast<QLineEdit*>(field)) {
    const QMimeData* m = QApplication::clipboard()->mimeData();
    copy = line->hasSelectedText() && line->echoMode() == QLineEdit::Normal;
    cut = copy && !line->isReadOnly();
    paste = !line->isReadOnly() && m && m->hasText();
    del = !line->isReadOnly() && (line->hasSelectedText() || line->cursorPosition() < line->text().size());
    all = !line->text().isEmpty();
  } else if (auto* text = qobject_cast<QPlainTextEdit*>(field)) {
    const QMimeData* m = QApplication::clipboard()->mimeData();
    copy = text->textCursor().hasSelection();
    cut = copy && !text->isReadOnly();
    paste = !text->isReadOnly() && m && m->hasText();
    del = !text->isReadOnly() && (copy || !text->textCursor().atEnd());
    all = !text->document()->isEmpty();
  } else if (auto* rich = qobject_cast<QTextEdit*>(field)) {
    const QMimeData* m = QApplication::clipboard()->mimeData();
    copy = rich->textCursor().hasSelection();
    cut = copy && !rich->isReadOnly();
    paste = !rich->isReadOnly() && m && m->hasText();
    del = !rich->isReadOnly() && (copy || !rich->textCursor().atEnd());
    all = !rich->document()->isEmpty();
  } else if (e) {
    copy = e->CanCopy();
    cut = copy && !e->SceneLocked();
    paste = e->CanPaste();
    del = !e->SceneLocked() && e->Selection.BoundsCount() > 0;
    all = e->EditedScene()->ComponentGroup->Count() > 0;
  }
  // Layers, groups and arrangements are the scene's alone, whatever has the focus.
  if (e) {
    layer = e->CanOrder();
    group = !e->SceneLocked() && e->Selection.Count() > 1;
    for (TZmComponent* c : e->Selection.Items) ungroup = ungroup || std::string_view(c->ClassName()) == "TZmComponentGroup";
    ungroup = ungroup && !e->SceneLocked();
  }
  actCut->setEnabled(cut);
  actCopy->setEnabled(copy);
  actPaste->setEnabled(paste);
  actDelete->setEnabled(del);
  actSelectAll->setEnabled(all);
  for (QAction* a : {actTopLayer, actBottonLayer, actPrevLayer, actNextLayer}) a->setEnabled(layer);
  actGroup->setEnabled(group);
  actUngroup->setEnabled(ungroup);
  if (SceneCommands) SceneCommands->Update();
  // The page's commands follow what the project holds now.
  if (BottomPage && BottomPage->Bound) BottomPage->UpdateActions();
  actUndo->setEnabled(UndoStack.CanUndo());
  actRedo->setEnabled(UndoStack.CanRedo());
}

void TFormMain::RouteEdit(int command)
{
  QWidget* field = FocusedTextField();
  TFrameEditScene* scene = EditedSceneEditor();
  if (command >= 5 && scene) {
    // Group and ungroup belong to the scene whatever has the focus.
    if (command == 5) scene->Group();
    else if (command == 6) scene->Ungroup();
  } else if (auto* line = qobject_cast<QLineEdit*>(field)) {
    switch (command) {
      case 0: line->cut(); break;
      case 1: line->copy(); break;
      case 2: line->paste(); break;
      case 3: line->del(); break;
      case 4: line->selectAll(); break;
      default: break;
    }
  } else if (auto* text = qobject_cast<QPlainTextEdit*>(field)) {
    switch (command) {
      case 0: text->cut(); break;
      case 1: text->copy(); break;
      case 2: text->paste(); break;
      case 3: text->textCursor().deleteChar(); break;
      case 4: text->selectAll(); break;
      default: break;
    }
  } else if (auto* rich = qobject_cast<QTextEdit*>(field)) {
    switch (command) {
      case 0: rich->cut(); break;
      case 1: rich->copy(); break;
      case 2: rich->paste(); break;
      case 3: rich->textCursor().deleteChar(); break;
      case 4: rich->selectAll(); break;
      default: break;
    }
  } else if (scene) {
    switch (command) {
      case 0: scene->Cut(); break;
      case 1: scene->Copy(); break;
      case 2: scene->Paste(); break;
      case 3: scene->Delete(); break;
      case 4: scene->SelectAll(); break;
      default: break;
    }
  }
  UpdateEditActions();
}
