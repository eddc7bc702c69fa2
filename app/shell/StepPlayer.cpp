/*
 * Plays a text file of user steps against the main window: clicks, drags, wheel turns, keys, typed
 * text, window sizes, scene choices, screenshots and checks. A single-shot timer drives it. It
 * first waits for the project opened at start, then each tick rearms the timer and runs one step.
 * Because of that order, a step that opens a menu or modal dialog does not stall the script: the
 * next tick runs inside that dialog's event loop. Input goes through Qt's platform entry points. A
 * failed step is reported and the rest still run; any failure makes the exit code 1.
 */
#include "app/shell/StepPlayer.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QWindow>

#include "app/dialogs/FormVar.h"
#include "app/editor/SceneEditor.h"
#include "app/editor/ToolPalette.h"
#include "app/pages/FrameBase.h"
#include "app/shell/DynamicPanel.h"
#include "app/shell/MainWindow.h"
#include "app/shell/ProjectTree.h"
#include "model/Project.h"
#include "model/Scenes.h"

// The entry points through which Qt's own test library feeds input: events
// made here take the path of the platform's input, with shortcuts, popups
// and modal windows handled as for a real mouse and keyboard.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global, Qt::MouseButtons state,
                                      Qt::MouseButton button, QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers mods,
                                    const QString& text, bool autorep, ushort count);

namespace {
// Default pause between steps, in ms; a wait step replaces it for that one step.
constexpr int kStepMs = 40;
constexpr int kGiveUpPolls = 300;  // 30 s for a project to open

// Words of a step; double quotes keep spaces inside one word.
QStringList Words(const QString& line)
{
  QStringList out;
  QString word;
  bool quoted = false, any = false;
  // Example: click "widget:a b" right gives three words, click, widget:a b and right; the quotes
  // are dropped, and "" on its own gives one empty word.
  for (QChar c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c.isSpace() && !quoted) {
      if (any) out << word;
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) out << word;
  return out;
}

// Gives left,top,right,bottom, e.g. "10,20,50,40".
QString RectText(const TZmRectValue& r) { return QStringLiteral("%1,%2,%3,%4").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom); }

// Drops the '&' markers of menu texts: "&File" becomes "File".
QString Plain(QString text) { return text.remove('&'); }

QWidget* FindWidget(const QString& name)
{
  QWidget* hidden = nullptr;
  // A visible widget of that name wins; otherwise the last hidden one found is returned, or null
  // when no widget has the name.
  for (QWidget* w : QApplication::allWidgets())
    if (w->objectName() == name) {
      if (w->isVisible()) return w;
      hidden = w;
    }
  return hidden;
}
}  // namespace

TZmStepPlayer::TZmStepPlayer(TFormMain* window, const QString& path) : Window(window)
{
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
    // The failure is reported once the event loop runs; Timer stays null, so Finish has nothing to
    // stop.
    QTimer::singleShot(0, this, [this, path] { Finish(1, QStringLiteral("cannot read the steps in %1").arg(path)); });
    Timer = nullptr;
    return;
  }
  // Text mode turns CR LF into LF, so splitting on LF gives one step per line.
  Steps = QString::fromUtf8(f.readAll()).split('\n');
  Timer = new QTimer(this);
  Timer->setSingleShot(true);
  connect(Timer, &QTimer::timeout, this, &TZmStepPlayer::Next);
  // The first poll for the project comes after 100 ms.
  Timer->start(100);
}

void TZmStepPlayer::Next()
{
  if (!Started) {
    // A project named on the command line opens 500 ms after the window is
    // first active; the steps start once it is open (or nothing will open).
    const bool waiting = Window->TimerAutoOpen && Window->TimerAutoOpen->isActive();
    // Polls every 100 ms while no project is open, at most 300 times, and past the 15th poll only
    // while the auto-open timer still runs. With no project named, the steps start after about 1.5
    // s; with one named, once it is open; with one that does not open, once the timer has stopped
    // and 15 polls have passed.
    if (!Window->HasProject() && ++Waited < kGiveUpPolls && (waiting || Waited < 15)) {
      Timer->start(100);
      return;
    }
    Started = true;
    Timer->start(300);  // the first look lays the page out
    return;
  }
  // As a window manager does: when a dialog or menu closed and no window
  // is active, the main window is again.
  if (!QApplication::activeWindow() && !QApplication::activeModalWidget() && !QApplication::activePopupWidget())
    Window->activateWindow();
  while (Line < Steps.size()) {
    // Text after '#' is a comment; blank and comment-only lines are passed over in the same tick,
    // without a pause.
    const QString text = Steps[Line].section('#', 0, 0).trimmed();
    // Line moves on before the step runs, so a tick that fires while this step is held in a menu
    // or dialog takes the next line; number is the 1-based line for messages.
    const int number = ++Line;
    if (text.isEmpty()) continue;
    QStringList step = Words(text);
    // The next step comes by the timer, also while this one waits in a menu
    // or a dialog it opened.
    Timer->start(step[0] == QLatin1String("wait") && step.size() > 1 ? step[1].toInt() : kStepMs);
    // type and expect keep the rest of the line as one argument, with its spaces and quotes: "type
    // hello world" types "hello world".
    if (step[0] == QLatin1String("type") || step[0] == QLatin1String("expect")) step = QStringList{step[0], text.section(' ', 1).trimmed()};
    QString error;
    if (!Run(step, error)) {
      Failed = true;
      // A failing step is reported and the script goes on; Failed makes the final exit code 1.
      QTextStream(stderr) << "kestrava: step " << number << " (" << text << "): " << error << "\n";
    }
    return;
  }
  // Past the last line, the run ends.
  Finish(Failed ? 1 : 0, QString());
}

bool TZmStepPlayer::Run(const QStringList& step, QString& error)
{
  const QString& verb = step[0];
  // A missing argument is an empty string.
  auto arg = [&](int i) { return i < step.size() ? step[i] : QString(); };
  // Modifier words may stand anywhere from `from` on: "click widget:x right ctrl" holds Control.
  auto mods = [&](int from) {
    Qt::KeyboardModifiers m;
    for (int i = from; i < step.size(); ++i) {
      if (step[i] == QLatin1String("shift")) m |= Qt::ShiftModifier;
      if (step[i] == QLatin1String("ctrl")) m |= Qt::ControlModifier;
      if (step[i] == QLatin1String("alt")) m |= Qt::AltModifier;
    }
    return m;
  };
  // Next already set the pause from the second word: "wait 500" runs the next step after 500 ms,
  // and "wait" alone after the default.
  if (verb == QLatin1String("wait")) return true;
  if (verb == QLatin1String("size")) {
    // showNormal comes first, so a maximised window takes the given size.
    Window->showNormal();
    Window->resize(arg(1).toInt(), arg(2).toInt());
    return true;
  }
  if (verb == QLatin1String("scene")) {
    // The scene is found by its ID in the project's scene groups; a project without groups reports
    // no scene.
    TZmScene* scene = Window->Root().SceneGroups ? Window->Root().SceneGroups->FindScene(arg(1).toInt()) : nullptr;
    if (!scene) return error = QStringLiteral("no scene %1").arg(arg(1)), false;
    Window->SelectSceneNode(scene);
    return true;
  }
  if (verb == QLatin1String("shot")) {
    // The open menu, else the dialog, else the window.
    QWidget* top = QApplication::activePopupWidget()   ? QApplication::activePopupWidget()
                   : QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                       : Window;
    // The picture is written as PNG to the path in the second word.
    if (!top->grab().save(arg(1), "PNG")) return error = QStringLiteral("cannot write %1").arg(arg(1)), false;
    return true;
  }
  if (verb == QLatin1String("print")) {
    // Prints the words after the verb and their report, e.g. "zoom: 100", flushed at once.
    QTextStream(stdout) << step.join(' ').section(' ', 1) << ": " << Report(step.mid(1)) << "\n" << Qt::flush;
    return true;
  }
  if (verb == QLatin1String("expect")) {
    const QString rest = arg(1);
    // Splits at the first '=': "title = A=B" compares the title with "A=B".
    const QString what = rest.section('=', 0, 0).trimmed(), wanted = rest.section('=', 1).trimmed();
    const QString got = Report(Words(what));
    if (got != wanted) return error = QStringLiteral("%1 is \"%2\", not \"%3\"").arg(what, got, wanted), false;
    return true;
  }
  if (verb == QLatin1String("key")) {
    // PortableText reads names such as "Ctrl+S" or "Return"; only the first key of a sequence is
    // pressed.
    const QKeySequence seq = QKeySequence::fromString(arg(1), QKeySequence::PortableText);
    if (seq.isEmpty()) return error = QStringLiteral("no key %1").arg(arg(1)), false;
    const QKeyCombination k = seq[0];
    const int key = k.key();
    QString text;
    // Text goes only with keys pressed without Ctrl or Alt: Return sends "\r", Escape the ESC
    // character, and a printable key its lower-case character, so "A" sends key A with text "a".
    if (!(k.keyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      if (key == Qt::Key_Return || key == Qt::Key_Enter) text = QStringLiteral("\r");
      else if (key == Qt::Key_Escape) text = QString(QChar(27));
      else if (key >= 0x20 && key < 0x7F) text = QString(QChar(key)).toLower();
    }
    Key(key, k.keyboardModifiers(), text);
    return true;
  }
  if (verb == QLatin1String("type")) {
    for (QChar c : arg(1)) {
      // A letter is pressed as its upper-case key code, with Shift only when the letter is upper
      // case: "a" is key A without Shift, "B" is key B with Shift, and "5" is key 5.
      const int key = c.isLetter() ? c.toUpper().unicode() : c.unicode();
      Key(key, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
    }
    return true;
  }
  QWidget* widget = nullptr;
  QPoint pos;
  // Every other verb needs a target in the second word.
  if (!Target(arg(1), widget, pos, error)) return false;
  if (verb == QLatin1String("move")) {
    Mouse(widget, pos, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    return true;
  }
  if (verb == QLatin1String("click")) {
    const Qt::KeyboardModifiers m = mods(2);
    // The words "right" and "double" may stand anywhere in the step.
    const Qt::MouseButton button = step.contains(QLatin1String("right")) ? Qt::RightButton : Qt::LeftButton;
    QPointer<QWidget> guard(widget);
    Mouse(widget, pos, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, m);
    const int clicks = step.contains(QLatin1String("double")) ? 2 : 1;
    // The guard stops the clicks once an earlier press or release has destroyed the widget.
    for (int i = 0; i < clicks && guard; ++i) {
      // Mouse adds 500 ms to each event, so taking off 480 puts the second press 20 ms after the
      // first release.
      if (i) Stamp -= 480;  // close enough in time to make a double click
      Mouse(widget, pos, QEvent::MouseButtonPress, button, button, m);
      // A press may open a menu or a dialog that holds this step until it
      // closes; the widget may be gone by then.
      if (guard) Mouse(widget, pos, QEvent::MouseButtonRelease, button, Qt::NoButton, m);
    }
    return true;
  }
  if (verb == QLatin1String("drag")) {
    QWidget* to = nullptr;
    QPoint end;
    if (!Target(arg(2), to, end, error)) return false;
    const Qt::KeyboardModifiers m = mods(3);
    // The end point is mapped through global coordinates into the start widget, because the whole
    // drag is sent to the widget where it began.
    const QPoint endInWidget = widget->mapFromGlobal(to->mapToGlobal(end));
    Mouse(widget, pos, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, m);
    Mouse(widget, pos, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, m);
    // Four moves with the button held reach the end in quarters: from (0,0) to (100,40) they pass
    // (25,10), (50,20), (75,30) and (100,40).
    for (int i = 1; i <= 4; ++i)
      Mouse(widget, pos + (endInWidget - pos) * i / 4, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, m);
    Mouse(widget, endInWidget, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, m);
    return true;
  }
  if (verb == QLatin1String("wheel")) {
    Mouse(widget, pos, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QWindow* w = widget->window()->windowHandle();
    // The angle delta is 120 per step given in the third word, 120 being one wheel notch in Qt's
    // units; the position is in the top window's coordinates, and the event goes straight to that
    // window.
    QWheelEvent e(widget->mapTo(widget->window(), pos), widget->mapToGlobal(pos), QPoint(), QPoint(0, 120 * arg(2).toInt()),
                  Qt::NoButton, mods(3), Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
    return true;
  }
  error = QStringLiteral("unknown step");
  return false;
}

bool TZmStepPlayer::Target(const QString& target, QWidget*& widget, QPoint& pos, QString& error) const
{
  // The kind is the text before the first ':'; the rest keeps any further colons, which item:
  // targets need.
  const QString kind = target.section(':', 0, 0), rest = target.section(':', 1);
  // Canvas and object targets need a scene open in the editor page.
  TFrameEditScene* editor = Window->ClientPage && Window->ClientPage->EditedScene() ? Window->ClientPage : nullptr;
  auto scenePoint = [&](double x, double y) {
    TZmScene* s = editor->EditedScene();
    widget = editor->ccEdit;
    // Scene coordinates are scaled to the canvas's size, aiming at the centre of the scene pixel:
    // on a 320-wide scene shown 640 px wide, x = 10 gives 10.5 * 640 / 320 = 21.
    pos = QPoint(static_cast<int>((x + 0.5) * widget->width() / s->Width()), static_cast<int>((y + 0.5) * widget->height() / s->Height()));
    // Scrolled into sight first, as a user would.
    const QPoint inArea = widget->mapTo(editor->sbxEdit->widget(), pos);
    editor->sbxEdit->ensureVisible(inArea.x(), inArea.y(), 16, 16);
  };
  if (kind == QLatin1String("canvas") || kind == QLatin1String("object")) {
    if (!editor) return error = QStringLiteral("no scene is shown"), false;
    if (kind == QLatin1String("canvas")) {
      scenePoint(rest.section(',', 0, 0).toDouble(), rest.section(',', 1, 1).toDouble());
      return true;
    }
    // Objects are counted in the scene's component order from 0; the point is the centre of the
    // object's bounds.
    TZmComponent* c = editor->EditedScene()->ComponentGroup->Item(static_cast<size_t>(rest.toInt()));
    if (!c) return error = QStringLiteral("no object %1").arg(rest), false;
    const TZmRectValue r = c->GetBounds();
    scenePoint((r.Left + r.Right) / 2.0, (r.Top + r.Bottom) / 2.0);
    return true;
  }
  if (kind == QLatin1String("widget")) {
    widget = FindWidget(rest.section('+', 0, 0));
    if (!widget) return error = QStringLiteral("no widget %1").arg(rest), false;
    // widget:NAME+X,Y aims at X,Y in the widget's own pixels; without '+', at its centre.
    pos = rest.contains('+') ? QPoint(rest.section('+', 1).section(',', 0, 0).toInt(), rest.section('+', 1).section(',', 1, 1).toInt())
                             : widget->rect().center();
    return true;
  }
  if (kind == QLatin1String("tool")) {
    for (QWidget* w : QApplication::allWidgets())
      if (auto* b = qobject_cast<TZmPaletteButton*>(w); b && b->Action() && b->Action()->objectName() == rest && b->isVisible()) {
        // Scrolled into sight first, as a user would.
        for (QWidget* p = b->parentWidget(); p; p = p->parentWidget())
          if (auto* area = qobject_cast<QScrollArea*>(p)) {
            area->ensureWidgetVisible(b);
            break;
          }
        widget = b;
        pos = b->rect().center();
        return true;
      }
    return error = QStringLiteral("no visible tool %1").arg(rest), false;
  }
  if (kind == QLatin1String("menubar")) {
    // The menu is looked for by object name anywhere below the window, and the point is the centre
    // of its title in the menu bar.
    auto* menu = Window->findChild<QMenu*>(rest);
    if (!menu) return error = QStringLiteral("no menu %1").arg(rest), false;
    widget = Window->menuBar();
    pos = Window->menuBar()->actionGeometry(menu->menuAction()).center();
    return true;
  }
  if (kind == QLatin1String("menuitem")) {
    // Only the menu that is open now is searched; a submenu entry matches by the submenu's own
    // name too.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return error = QStringLiteral("no menu is open"), false;
    for (QAction* a : menu->actions())
      if (a->objectName() == rest || (a->menu() && a->menu()->objectName() == rest)) {
        widget = menu;
        pos = menu->actionGeometry(a).center();
        return true;
      }
    return error = QStringLiteral("the open menu has no %1").arg(rest), false;
  }
  if (kind == QLatin1String("item")) {
    // item:LIST:TEXT, the first entry of a list whose text starts so.
    auto* list = qobject_cast<QListWidget*>(FindWidget(rest.section(':', 0, 0)));
    const QString text = rest.section(':', 1);
    if (!list) return error = QStringLiteral("no list %1").arg(rest.section(':', 0, 0)), false;
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->text().startsWith(text)) {
        list->scrollToItem(list->item(i));
        // visualItemRect is in viewport coordinates, so the viewport takes the click.
        widget = list->viewport();
        pos = list->visualItemRect(list->item(i)).center();
        return true;
      }
    return error = QStringLiteral("the list has no %1").arg(text), false;
  }
  if (kind == QLatin1String("node")) {
    QTreeWidget* tree = Window->tvProject;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
      if ((*it)->text(0).startsWith(rest)) {
        // Expanding the parents first gives an item under a collapsed node a place on screen to
        // click.
        for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent()) p->setExpanded(true);
        tree->scrollToItem(*it);
        widget = tree->viewport();
        pos = tree->visualItemRect(*it).center();
        return true;
      }
    return error = QStringLiteral("no tree node %1").arg(rest), false;
  }
  error = QStringLiteral("unknown target %1").arg(target);
  return false;
}

void TZmStepPlayer::Mouse(QWidget* widget, QPoint pos, int type, Qt::MouseButton button, Qt::MouseButtons held,
                          Qt::KeyboardModifiers mods)
{
  QWidget* top = widget->window();
  // winId creates the native window when there is none yet, so windowHandle is not null.
  if (!top->windowHandle()) top->winId();
  const QPoint global = widget->mapToGlobal(pos);
  // The cursor is moved too, so code that reads the pointer's position sees the same point.
  QCursor::setPos(global);
  Stamp += 500;  // far enough apart: no double clicks unless asked for
  // The position is given relative to the top-level window, as platform input is.
  qt_handleMouseEvent(top->windowHandle(), QPointF(widget->mapTo(top, pos)), QPointF(global), held, button,
                      static_cast<QEvent::Type>(type), mods, static_cast<int>(Stamp));
}

QWindow* TZmStepPlayer::KeyWindow() const
{
  // Keys go where a user's would: the open menu, else the modal dialog, else the focused window,
  // else the main window.
  if (QWidget* popup = QApplication::activePopupWidget()) return popup->windowHandle();
  if (QWidget* modal = QApplication::activeModalWidget()) return modal->windowHandle();
  if (QWindow* focus = QGuiApplication::focusWindow()) return focus;
  return Window->windowHandle();
}

void TZmStepPlayer::Key(int key, Qt::KeyboardModifiers mods, const QString& text)
{
  QWindow* w = KeyWindow();
  // With no window at all, the key is dropped.
  if (!w) return;
  QPointer<QWindow> guard(w);
  qt_handleKeyEvent(w, QEvent::KeyPress, key, mods, text, false, 1);
  // The press may have closed the window (Escape in a menu): the release
  // goes where the keys go now.
  qt_handleKeyEvent(guard ? guard.data() : KeyWindow(), QEvent::KeyRelease, key, mods, text, false, 1);
}

QString TZmStepPlayer::Report(const QStringList& what) const
{
  const QString item = what.value(0);
  // Editor facts come only from a visible edit page with a scene; otherwise they read "none".
  TFrameEditScene* editor = Window->ClientPage && Window->ClientPage->EditedScene() && Window->ClientPage->isVisible()
                                ? Window->ClientPage
                                : nullptr;
  TZmScene* scene = editor ? editor->EditedScene() : nullptr;
  if (item == QLatin1String("zoom")) return editor ? QString::number(editor->Zoom) : QStringLiteral("none");
  if (item == QLatin1String("count")) return scene ? QString::number(scene->ComponentGroup->Count()) : QStringLiteral("none");
  if (item == QLatin1String("selection")) {
    if (!editor) return QStringLiteral("none");
    QStringList parts;
    // Gives the count, then index=rect for each selected object, e.g. "2 0=10,10,50,30
    // 3=60,0,90,20"; an empty selection gives "0".
    for (TZmComponent* c : editor->Selection.Items) {
      const int at = scene->ComponentGroup->IndexOf(c);
      parts << QStringLiteral("%1=%2").arg(at).arg(RectText(c->GetBounds()));
    }
    return QStringLiteral("%1 %2").arg(parts.size()).arg(parts.join(' ')).trimmed();
  }
  if (item == QLatin1String("rects")) {
    if (!scene) return QStringLiteral("none");
    QStringList parts;
    for (int i = 1; i < what.size(); ++i) {
      // "rects 0 5" gives the bounds of objects 0 and 5, with "-" for an index the scene does not
      // have.
      TZmComponent* c = scene->ComponentGroup->Item(static_cast<size_t>(what[i].toInt()));
      parts << (c ? RectText(c->GetBounds()) : QStringLiteral("-"));
    }
    return parts.join(' ');
  }
  if (item == QLatin1String("menu")) {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return QStringLiteral("none");
    QStringList entries;
    // Visible entries are joined by '|', with separators as "-", submenus marked ">" and disabled
    // entries in brackets, e.g. "Cut|[Paste]|-|Recent>".
    for (QAction* a : menu->actions()) {
      if (!a->isVisible()) continue;
      if (a->isSeparator()) {
        entries << QStringLiteral("-");
        continue;
      }
      QString text = Plain(a->text()) + (a->menu() ? QStringLiteral(">") : QString());
      entries << (a->isEnabled() ? text : QLatin1Char('[') + text + QLatin1Char(']'));
    }
    return entries.join('|');
  }
  if (item == QLatin1String("focus")) {
    QWidget* f = QApplication::focusWidget();
    // The object name of the focused widget, or its class name when it has none.
    return f ? (f->objectName().isEmpty() ? QString::fromLatin1(f->metaObject()->className()) : f->objectName()) : QStringLiteral("none");
  }
  if (item == QLatin1String("page")) {
    TFrameBase* page = Window->BottomPage;
    return page && !page->isHidden() ? page->objectName() : QStringLiteral("none");
  }
  if (item == QLatin1String("actions")) {
    auto on = [](QAction* a) { return a->isEnabled() ? QStringLiteral("1") : QStringLiteral("0"); };
    // Each action reads 1 when enabled and 0 when not.
    return QStringLiteral("cut=%1 copy=%2 paste=%3 delete=%4 all=%5 undo=%6 redo=%7")
        .arg(on(Window->actCut), on(Window->actCopy), on(Window->actPaste), on(Window->actDelete), on(Window->actSelectAll),
             on(Window->actUndo), on(Window->actRedo));
  }
  if (item == QLatin1String("picker")) {
    auto* picker = qobject_cast<TFormVar*>(QApplication::activeModalWidget());
    if (!picker) return QStringLiteral("none");
    QTreeWidgetItem* current = picker->tvVar->currentItem();
    // Whether every row of the tree shows whole in the picker's width.
    const QFontMetrics fm(picker->tvVar->font());
    bool whole = true;
    for (QTreeWidgetItemIterator it(picker->tvVar); *it; ++it) {
      // Top-level rows count one indentation, and all deeper rows count two.
      const int depth = (*it)->parent() ? 2 : 1;
      // A row fits when its indentation, 22 px and its text's width together are within the
      // viewport's width.
      whole = whole && depth * picker->tvVar->indentation() + 22 + fm.horizontalAdvance((*it)->text(0)) <= picker->tvVar->viewport()->width();
    }
    // Reads: current node | digits | result | ok | whole.
    return QStringLiteral("%1 | %2 | %3 | ok=%4 | whole=%5")
        .arg(current ? current->text(0) : QStringLiteral("-"), picker->Digits, picker->Result(),
             picker->btnOk->isEnabled() ? QStringLiteral("1") : QStringLiteral("0"), whole ? QStringLiteral("1") : QStringLiteral("0"));
  }
  if (item == QLatin1String("pagearea")) {
    // The page's height, the room the area gives it, how far it scrolls.
    const int page = Window->BottomPage && !Window->BottomPage->isHidden() ? Window->dplBottom->height() : 0;
    return QStringLiteral("page %1 room %2 scroll %3")
        .arg(page)
        .arg(Window->sbxPage->viewport()->height())
        .arg(Window->sbxPage->verticalScrollBar()->maximum());
  }
  if (item == QLatin1String("palette")) {
    // Category headers a user can see and click now.
    TFrameToolPalette* palette = Window->RightPage;
    if (!palette || !palette->isVisible()) return QStringLiteral("none");
    int shown = 0;
    for (const auto& c : palette->Categories) {
      const QRect r(c.Header->mapTo(palette, QPoint(0, 0)), c.Header->size());
      // A header counts when it is visible, lies wholly inside the palette and no part of it is
      // clipped; the answer is shown/all, e.g. "3/5".
      shown += c.Header->isVisible() && palette->rect().contains(r) && c.Header->visibleRegion().boundingRect().size() == c.Header->size();
    }
    return QStringLiteral("%1/%2").arg(shown).arg(palette->CategoryCount());
  }
  // Empty when the note is hidden.
  if (item == QLatin1String("note")) return Window->lblPageNote->isVisible() ? Window->lblPageNote->text() : QString();
  if (item == QLatin1String("title")) return Window->windowTitle();
  if (item == QLatin1String("status")) return Window->statusBar()->currentMessage();
  if (item == QLatin1String("field")) {
    auto* line = qobject_cast<QLineEdit*>(FindWidget(what.value(1)));
    // "field NAME" gives the text of the line edit of that name, or "none".
    return line ? line->text() : QStringLiteral("none");
  }
  return QStringLiteral("unknown");
}

void TZmStepPlayer::Finish(int result, const QString& message)
{
  // Timer is null when the step file could not be read.
  if (Timer) Timer->stop();
  Result = result;
  if (!message.isEmpty()) QTextStream(stderr) << "kestrava: " << message << "\n";
  // Whatever the steps changed is dropped: closing asks nothing.
  QTimer::singleShot(0, qApp, [this] {
    Window->SetModified(false);
    // The program exits with the stored code once control is back in the event loop.
    QApplication::exit(Result);
  });
}
