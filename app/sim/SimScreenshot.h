#pragma once
// kestrava --screenshot OUT.png --simulate MS: the editor opens the project
// as always, simulates it as F9 does, lets the panel run MS milliseconds
// (clicking the keys asked for on the way, and typing PC keys into what has
// the focus), writes the simulation window as PNG, prints where it is and
// what has the focus, and exits. For documentation pictures and the tests that check the
// real program.
#include <QObject>
#include <QString>
#include <vector>

#include "app/shell/KeyScript.h"

class QTimer;
class TFormMain;
class TFormHMI;

class TZmSimScreenshotJob : public QObject {
  Q_OBJECT
public:
  struct Click {
    int Ms = 0;       // when, after the simulation started
    QString Key;      // a caption of the model's keys, or #index
  };
  struct Request {
    QString Window;   // PNG path
    int Ms = 2000;
    std::vector<Click> Clicks;
    // PC keys typed into whatever has the focus (the panel, once the
    // window has it), at ms after the start.
    std::vector<TZmScriptKey> Keys;
  };
  TZmSimScreenshotJob(TFormMain* window, Request request);
  int ExitCode() const { return Result; }
  // "MS:KEY" items separated by commas; false on a bad item.
  static bool ParseClicks(const QString& text, std::vector<Click>& clicks);

private:
  void Poll();
  void Step();
  void Finish(int result, const QString& message);
  TFormHMI* Form() const;

  TFormMain* Window;
  Request Wanted;
  QTimer* Timer;
  int Waited = 0;
  bool Started = false;
  qint64 StartedAt = 0;
  size_t NextClick = 0;
  size_t NextKey = 0;
  int Result = 1;
};
