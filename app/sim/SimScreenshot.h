#pragma once
// kestrava --screenshot OUT.png --simulate MS: the editor opens the project
// as always, simulates it as F9 does, lets the panel run MS milliseconds
// (clicking the keys asked for on the way), writes the simulation window as
// PNG and exits. For documentation pictures and the tests that check the
// real program.
#include <QObject>
#include <QString>
#include <vector>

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
  int Result = 1;
};
