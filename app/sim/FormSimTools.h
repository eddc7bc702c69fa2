#pragma once
// The simulation window's companion: a window beside the panel with two
// tabs, the register table (every register the project polls and the
// panel words it uses, their values, sources and users) and the line
// monitor (the frames of the panel's ports and per-station counts). It
// shows what the simulation window's session holds and follows the panel
// every 200 ms; it goes when the simulation window closes.
//
// The simulation page starts it in two steps around loading the image:
// PrepareSimTools gives the session what the compile knows of the project
// and the mode (with simulated controllers, one per station), with the
// values kept beside the project; ShowSimTools shows the window.
#include <QString>
#include <QWidget>

class QTabWidget;
class QTimer;
class TFormHMI;
class TZmCompilerMan;
class TZmSimMonitorView;
class TZmSimRegisterView;
class TZmSimSession;

class TFormSimTools : public QWidget {
  Q_OBJECT
public:
  explicit TFormSimTools(QWidget* parent = nullptr);

  // A fresh start on the session's newly loaded panel; `values` is the
  // file the table's values are kept in (empty: none, the project has no
  // file yet). With `timer` the window follows the panel by itself.
  void Start(TZmSimSession* session, const QString& values, bool timer);
  // One look at the panel (the timer's call).
  void Refresh();

  QTabWidget* pcTools;
  TZmSimRegisterView* Registers;
  TZmSimMonitorView* Monitor;
  QTimer* TimerRefresh;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Before the image is loaded: the plan of the compiled project and the
// mode to the simulation window's session, with the values kept beside
// `projectFile` (NAME.ksv.sim.json).
void PrepareSimTools(TFormHMI* form, TZmCompilerMan& manager, const QString& projectFile);
// After the panel started: the tools window beside the simulation window.
void ShowSimTools(TFormHMI* form, bool timers);
// The tools window of a simulation window (none before the first start).
TFormSimTools* SimToolsOf(TFormHMI* form);
