#pragma once
// kestrava --screenshot OUT.png --simulate MS: the editor opens the project
// as always, simulates it as F9 does, lets the panel run MS milliseconds
// (clicking the keys asked for on the way, and typing PC keys into what has
// the focus), writes the simulation window as PNG, prints where it is and
// what has the focus, and exits. For documentation pictures and the tests that check the
// real program.
#include <QObject>
#include <QString>
#include <cstdint>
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
  // A value typed into the register table at a simulated time.
  struct Edit {
    int Ms = 0;
    QString Address;  // as the table shows it, e.g. 0:HR12
    QString Value;
  };
  struct Request {
    QString Window;   // PNG path
    int Ms = 2000;
    std::vector<Click> Clicks;
    // PC keys typed into whatever has the focus (the panel, once the
    // window has it), at ms after the start.
    std::vector<TZmScriptKey> Keys;
    bool Controllers = false;  // simulated controllers instead of the page's mode
    std::vector<Edit> Edits;   // with them, Ms counts simulated time as well
    QString Panel;             // PNG of the panel's display alone
    QString Tools;             // PNG of the register table and line monitor window
  };
  TZmSimScreenshotJob(TFormMain* window, Request request);
  int ExitCode() const { return Result; }
  // "MS:KEY" items separated by commas; false on a bad item.
  static bool ParseClicks(const QString& text, std::vector<Click>& clicks);
  // "MS:ADDRESS=VALUE" items separated by commas; false on a bad item.
  static bool ParseEdits(const QString& text, std::vector<Edit>& edits);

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
  size_t NextEdit = 0;
  uint64_t EditLag = 0;  // how much later than asked the last edit was made
  int Result = 1;
};
