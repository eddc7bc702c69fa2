#pragma once
// kestrava --play STEPS: the editor starts as always (the project named on
// the command line opens), then plays the steps of a text file, one per
// line, as a user would: clicks, drags, wheel turns and keys go in through
// Qt's own input path (the one the platform feeds), so shortcuts, menus,
// focus and modal dialogs behave as with a real mouse and keyboard. "print"
// steps write what the editor shows to standard output, "expect" steps check
// it. For bug reports, documentation and the tests of the real program.
//
// Steps ("#" starts a comment):
//   size W H | scene ID | wait MS | shot FILE.png
//   click TARGET [left|right|double] [shift|ctrl|alt ...]
//   drag TARGET TARGET [shift|ctrl|alt ...] | move TARGET
//   wheel TARGET STEPS [ctrl ...] | key SEQUENCE | type TEXT
//   print WHAT [ARGS] | expect WHAT [ARGS] = TEXT
// Targets: canvas:X,Y (a scene point), object:N (the middle of object N of
// the shown scene), widget:NAME[+X,Y], tool:ACTION (a palette tool),
// menubar:MENU (a title of the menu bar), menuitem:ACTION (an entry of the
// open menu), node:TEXT (the first tree node whose text starts so),
// item:LIST:TEXT (the same in a list).
// What to print: zoom, selection, rects N..., count, menu, focus, page,
// pagearea, palette, actions, picker, note, title, status, field NAME.
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

class QTimer;
class QWidget;
class QWindow;
class TFormMain;

class TZmStepPlayer : public QObject {
  Q_OBJECT
public:
  TZmStepPlayer(TFormMain* window, const QString& path);
  // 0 when every step ran and every expectation held; 1 otherwise.
  int ExitCode() const { return Result; }
  // What a print step writes (without the leading word), or why it cannot.
  QString Report(const QStringList& what) const;

private:
  void Next();
  bool Run(const QStringList& step, QString& error);
  bool Target(const QString& target, QWidget*& widget, QPoint& pos, QString& error) const;
  void Mouse(QWidget* widget, QPoint pos, int type, Qt::MouseButton button, Qt::MouseButtons held, Qt::KeyboardModifiers mods);
  void Key(int key, Qt::KeyboardModifiers mods, const QString& text);
  QWindow* KeyWindow() const;
  void Finish(int result, const QString& message);

  TFormMain* Window;
  QStringList Steps;
  int Line = 0;  // the next step
  QTimer* Timer;
  int Waited = 0;
  bool Started = false;
  bool Failed = false;
  int Result = 1;
  ulong Stamp = 1000;
};
