#pragma once
// The simulation window: the panel model's front picture with the
// simulated display over it at EditLoc, the lamps of the power, link and
// alarm strips, and the drawn keys pressed by mouse clicks. The panel runs
// in a TZmSimSession on its own timer thread; the window's 10 ms timer
// takes the frames, lamps and scene number from it.
//
// Zoom: at zoom z the front picture shows at (its width / 2) x z / 100 by
// (its height / 2) x z / 100, so zoom 200 shows it 1:1 and the model's
// locations count half-size picture pixels. The window takes only sizes
// that are whole multiples of the half-size picture.
#include <QImage>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "app/sim/SimSession.h"

class QTimer;
class TZmBeeper;
class TZmModel;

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

  // The window's 10 ms call: the shown frame, the caption, the lamps.
  void WindowTick();

  // Layout.
  void SetZoom(int zoom);
  QSize SizeForZoom(int zoom) const;
  // The resize rule: the largest n from 12 down to 1 for which the size
  // holds n half-size pictures becomes the zoom n x 100. False (the window
  // keeps its size) when not even n = 1 fits or the zoom would not change.
  bool RequestSize(QSize size);
  QRect DisplayRect() const;
  // The index of the model key under a point of the window, -1 for none
  // (both edges of a key's rectangle belong to it).
  int32_t KeyAt(QPoint pos) const;

  int Zoom = 100;
  int HalfWidth = 0, HalfHeight = 0;
  const TZmModel* Model = nullptr;
  QImage Front;    // the front picture with the lamps as last drawn
  QImage Display;  // the panel's display at its own size
  uint32_t KeyMask = 0;
  std::array<int32_t, 3> LampShown{-1, -1, -1};  // power, link, alarm; -1: draw anew
  int32_t SceneShown = 0;
  // Display names of the project's scenes, for the caption.
  std::map<int32_t, QString> SceneNames;
  QString LastError;

  TZmSimSession Session;
  TZmBeeper* Beeper;
  QTimer* TimerWindow;

protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

private:
  void ApplyLayout();
  void DrawLamp(size_t lamp, int32_t state);
  void ShowPortError();

  TZmSimView View;
  bool Resizing = false;
};
