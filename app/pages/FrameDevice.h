#pragma once
// One communication port: its protocol, the controllers the protocol
// addresses, the line settings, and adding stations (one or eight at once).
#include "app/pages/FrameBase.h"

class QComboBox;
class QLabel;
class QToolButton;
class QTreeWidget;
class TZmController;
class TZmDevice;
class TZmDynamicPanel;

class TFrameDevice : public TFrameBase {
  Q_OBJECT
public:
  explicit TFrameDevice(QWidget* parent = nullptr);
  QString GetCaption() override;
  bool Bind() override;
  void UpdateActions() override;
  QList<QAction*> NodeActions() override;
  TZmDevice* Device() const;
  // The controller of the selected row (the first row when none is).
  TZmController* SelectedController();
  // Another protocol for the port: its stations go, its settings become the
  // protocol's defaults, and the page grows or shrinks with the settings.
  void ChooseProtocol();
  void CommitBaudRate(const QString& text);
  void AddStations(int count);

  static constexpr int kWithSettings = 288, kWithout = 50;
  static constexpr size_t kMaxStations = 256;
  QLabel *lblUartProtocol, *lblUart, *lblBaudRate, *lblDataBit, *lblStopBit, *lblParity, *lblDelay, *lblTimeout,
      *lblRetryCnt;
  QComboBox *cbxUartProtocol, *cbxUart, *cbxBaudRate, *cbxDataBit, *cbxStopBit, *cbxParity, *cbxDelay, *cbxTimeout,
      *cbxRetryCnt;
  TZmDynamicPanel* dplBottom;
  QTreeWidget* lvUartController;
  QAction *actAddStation, *actAddStation8;
  QToolButton *btnAddStation, *btnAddStation8;

private:
  void FillControllers();
  void FillSettings();
  void ShowSettings(bool shown);
};
