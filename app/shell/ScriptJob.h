#pragma once
// kestrava --screenshot OUT.png --keys "MS:KEY,..." [--at MS] [FILE.ksv]:
// the editor starts as always, the keys are typed at their times (counted
// from when the project it opens by itself is open, or from when it is
// clear that none opens) into whatever has the focus, and at MS (by default
// a second after the last key; at once when a download window's transfer
// ended) the active window (the editor, or a dialog the keys opened) is
// written as PNG and what it shows is printed: the window, the focus, the
// selected tree node, the property page, the start panel's entries, the
// download window's message and bar. Open dialogs are closed on the way
// out without an answer.
#include <QObject>
#include <QString>
#include <vector>

#include "app/shell/KeyScript.h"

class QTimer;
class TFormMain;

class TZmKeyScriptJob : public QObject {
  Q_OBJECT
public:
  struct Request {
    QString Window;  // PNG path
    std::vector<TZmScriptKey> Keys;
    int At = -1;     // ms; -1: a second after the last key
  };
  TZmKeyScriptJob(TFormMain* window, Request request);
  int ExitCode() const { return Result; }

  // What a run prints about the editor and the window in front.
  static void Describe(TFormMain* window, QWidget* shown);
  // Prints `message` (if any), closes the dialogs still open without an
  // answer, then quits the program.
  static void Quit(const QString& message);
  // Whether the project the window opens by itself is open (1), may still
  // open (0) or will not (-1, and `why` says why); `waited` counts the
  // caller's poll steps, `patience` how many it allows.
  static int ProjectOpen(TFormMain* window, int& waited, int patience, int settle, QString& why);

private:
  void Poll();
  void Finish(int result, const QString& message);

  TFormMain* Window;
  Request Wanted;
  QTimer* Timer;
  qint64 StartedAt = 0;
  size_t NextKey = 0;
  bool Ready = false;
  bool Done = false;
  int Result = 1;
};
