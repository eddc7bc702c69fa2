#pragma once
// The simulation window: the panel model's front picture with the
// simulated display over it at EditLoc, the lamps of the power, link and
// alarm strips, and the drawn keys pressed by mouse clicks or the PC
// keyboard; under it a status line with the link's state. The panel runs
// in a TZmSimSession on its own timer thread; the window's 10 ms timer
// takes the frames, lamps and scene number from it.
//
// The window is a column (the panel picture, then the status line) that
// later parts extend below the picture.
//
// Zoom: at zoom z the front picture shows at (its width / 2) x z / 100 by
// (its height / 2) x z / 100, so zoom 200 shows it 1:1 and the model's
// locations count half-size picture pixels. The picture takes only sizes
// that are whole multiples of the half-size picture; the window is the
// picture with the status line under it.
#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "app/sim/SimSession.h"
#include "app/sim/SimStatus.h"

class QLabel;
class QTimer;
class QVBoxLayout;
class TFormHMI;
class TZmBeeper;
class TZmModel;

// The panel picture: paints the front and the display, turns mouse presses
// on the drawn keys and PC keys into panel keys (the window does the work).
class TZmPanelView : public QWidget {
  Q_OBJECT
public:
  TZmPanelView(TFormHMI* form, QWidget* parent);

protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  bool event(QEvent* e) override;

private:
  TFormHMI* Form;
};

class TFormHMI : public QWidget {
  Q_OBJECT
public:
  explicit TFormHMI(QWidget* parent = nullptr);
  // Stops the panel first: no tick outlives the window.
  ~TFormHMI() override;

  // The steps of starting a simulation, in their order.
  void SetPorts(const QString& port1, const QString& port2);
  // The model's front picture; zoom 100.
  void SetupPanel(const TZmModel* model);
  // Stops what runs and loads the image into a fresh panel. False (with
  // the reason in LastError) when the image names no installed model.
  bool LoadImage(std::vector<uint8_t> image, bool offline);
  // Power-up; `timers` starts the 1 ms timer of the panel and the window's
  // 10 ms timer (tests drive both themselves). False when the 1 ms timer
  // was refused ("Timer create error!").
  bool Start(bool timers = true);
  // Disables both timers, waits until no runtime call is in progress,
  // frees the panel's memories and closes the ports.
  void Stop();

  // The window's 10 ms call: the shown frame, the caption, the lamps and,
  // every tenth call, the status line.
  void WindowTick();

  // Where the window opens: where the user last put it (kept in the
  // settings) while that is on a screen and clear of the editor's menu and
  // tool bar; otherwise beside `canvas` (the editor's canvas, global
  // coordinates), below `keepClear` (the menu and tool bar). Then raised
  // with the keyboard focus on the panel.
  void Place(const QRect& canvas, const QRect& keepClear);
  // The window in front with the keyboard on the panel (after any message).
  void Present();
  // A message about the simulation, over this window; the window comes to
  // the front again afterwards.
  void ShowMessage(const QString& text, int flags);

  // Layout.
  void SetZoom(int zoom);
  // The panel picture's size at a zoom, and the window's (with the status line).
  QSize SizeForZoom(int zoom) const;
  QSize WindowSizeForZoom(int zoom) const;
  // The resize rule for the picture: the largest n from 12 down to 1 for
  // which the size holds n half-size pictures becomes the zoom n x 100.
  // False (the window keeps its size) when not even n = 1 fits or the zoom
  // would not change.
  bool RequestSize(QSize size);
  QRect DisplayRect() const;
  // The index of the model key under a point of the picture, -1 for none
  // (both edges of a key's rectangle belong to it).
  int32_t KeyAt(QPoint pos) const;

  // The picture's events.
  void PanelPaint(QPainter& p);
  void PanelMouse(QPoint pos, bool press);
  void PanelHover(QPoint pos);
  // A PC key went down or came up; false when it works no panel key.
  bool PanelKey(int qtKey, bool press, bool autoRepeat);
  void PanelFocusLost();

  int Zoom = 100;
  int HalfWidth = 0, HalfHeight = 0;
  const TZmModel* Model = nullptr;
  QImage Front;    // the front picture with the lamps as last drawn
  QImage Display;  // the panel's display at its own size
  // Keys this window holds down now (mouse or keyboard); the panel holds
  // each for at least TZmSimSession::kMinHoldMs.
  uint32_t KeyMask = 0;
  std::array<int32_t, 3> LampShown{-1, -1, -1};  // power, link, alarm; -1: draw anew
  int32_t SceneShown = 0;
  // Display names of the project's scenes, for the caption.
  std::map<int32_t, QString> SceneNames;
  // What the status line names: the image's requests by station, the
  // stations, the ports; the key map comes from the model.
  TZmSimStatusSource StatusSource;
  QString LastError;
  QString KeyMapText;

  TZmSimSession Session;
  TZmBeeper* Beeper;
  QTimer* TimerWindow;
  QVBoxLayout* Column;
  TZmPanelView* pnlPanel;
  QLabel* lblStatus;

protected:
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

private:
  void ApplyLayout();
  void DrawLamp(size_t lamp, int32_t state);
  void ShowPortError();
  void UpdateStatus();
  int StatusHeight() const;
  // The place the user moved the window to is kept for the next opening.
  void KeepPlace();

  TZmSimView View;
  bool Resizing = false;
  int32_t MouseKey = -1;
  int Ticks = 0;
  QPoint PlacedAt;
  bool Placed = false;
};
