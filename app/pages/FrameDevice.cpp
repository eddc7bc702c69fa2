/*
 * Edits one serial communication port. The constructor puts a protocol combo on top and, below it,
 * a panel that stays hidden until a protocol is chosen. That panel holds the controller list,
 * eight line-setting combos and the add-station buttons. Bind lists the protocols from
 * TZmControllerDB that run on a serial port, then fills the controllers and settings and shows or
 * hides the panel. Combo changes write into the TZmDevice through Edit. ChooseProtocol first
 * notifies Site of each station that goes, then refills the page and reports its new height.
 * Controller rows carry the controller UID, which SelectedController and AddStations read back to
 * create stations.
 */
#include "app/pages/FrameDevice.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/pages/PageSupport.h"
#include "app/shell/DynamicPanel.h"
#include "app/shell/LanguageUi.h"
#include "devices/Devices.h"
#include "devices/Protocols.h"
#include "devices/RuleText.h"

namespace {
// Text ids and value-list ids. kNoProtocol captions the first protocol entry, and the others name
// the lists FillValueBox loads into each setting combo.
enum : int {
  kNoProtocol = 1201,
  kUartList = 5440,
  kDataBitList = 5470,
  kStopBitList = 5480,
  kParityList = 5460,
  kDelayList = 5400,
  kTimeoutList = 5420,
  kRetryList = 5500,
};
// Inclusive range CommitBaudRate accepts for a typed rate: 300 is taken, 299 is refused.
constexpr int64_t kMinBaud = 300, kMaxBaud = 921600;
// The length is passed explicitly, so the whole std::string converts, including any embedded NUL
// bytes.
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
}  // namespace

TFrameDevice::TFrameDevice(QWidget* parent) : TFrameBase("FrameDevice", kWithout, parent)
{
  auto* column = new QVBoxLayout(gbxCaption);
  column->setContentsMargins(6, 2, 6, 4);
  column->setSpacing(3);
  auto* top = new QHBoxLayout;
  lblUartProtocol = PageLabel(gbxCaption, "lblUartProtocol");
  cbxUartProtocol = PageCombo(gbxCaption, "cbxUartProtocol");
  top->addWidget(lblUartProtocol);
  top->addWidget(cbxUartProtocol, 1);
  column->addLayout(top);

  // Everything below the protocol row lives in this panel, so ShowSettings can hide it in one
  // call.
  dplBottom = new TZmDynamicPanel(gbxCaption);
  dplBottom->setObjectName(QStringLiteral("dplBottom"));
  dplBottom->Interval = 10;
  dplBottom->Offset = 8;
  auto* settings = new QGridLayout(dplBottom);
  settings->setContentsMargins(0, 0, 0, 0);
  settings->setHorizontalSpacing(6);
  settings->setVerticalSpacing(3);
  lvUartController = new QTreeWidget(dplBottom);
  lvUartController->setObjectName(QStringLiteral("lvUartController"));
  lvUartController->setColumnCount(3);
  lvUartController->setHeaderLabels({QStringLiteral("Manufacturers"), QStringLiteral("Controller"), QStringLiteral("Description")});
  lvUartController->setRootIsDecorated(false);
  lvUartController->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvUartController->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvUartController->header()->setStretchLastSection(true);
  // The controller list fills row 0 across all eight grid columns.
  settings->addWidget(lvUartController, 0, 0, 1, 8);
  struct Setting {
    QLabel** label;
    const char* labelName;
    QComboBox** box;
    const char* boxName;
  } rows[] = {
      {&lblUart, "lblUart", &cbxUart, "cbxUart"},           {&lblBaudRate, "lblBaudRate", &cbxBaudRate, "cbxBaudRate"},
      {&lblDataBit, "lblDataBit", &cbxDataBit, "cbxDataBit"}, {&lblStopBit, "lblStopBit", &cbxStopBit, "cbxStopBit"},
      {&lblParity, "lblParity", &cbxParity, "cbxParity"},     {&lblDelay, "lblDelay", &cbxDelay, "cbxDelay"},
      {&lblTimeout, "lblTimeout", &cbxTimeout, "cbxTimeout"}, {&lblRetryCnt, "lblRetryCnt", &cbxRetryCnt, "cbxRetryCnt"},
  };
  int at = 0;
  // Four label/combo pairs per grid row. For example, at = 5 (delay) gives row 1 + 5/4 = 2, label
  // column (5%4)*2 = 2 and combo column 3. Only the combo columns stretch.
  for (const Setting& s : rows) {
    *s.label = PageLabel(dplBottom, s.labelName);
    *s.box = PageCombo(dplBottom, s.boxName, s.box == &cbxBaudRate);
    settings->addWidget(*s.label, 1 + at / 4, (at % 4) * 2);
    settings->addWidget(*s.box, 1 + at / 4, (at % 4) * 2 + 1);
    settings->setColumnStretch((at % 4) * 2 + 1, 1);
    ++at;
  }
  // These are only presets; any other whole number from 300 to 921600 can be typed.
  for (const char* rate : {"2400", "4800", "9600", "19200", "38400", "57600", "115200"}) cbxBaudRate->addItem(QLatin1String(rate));
  actAddStation = PageAction(this, "actAddStation");
  actAddStation8 = PageAction(this, "actAddStation8");
  btnAddStation = ActionButton(dplBottom, "btnAddStation", actAddStation);
  btnAddStation8 = ActionButton(dplBottom, "btnAddStation8", actAddStation8);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnAddStation);
  buttons->addWidget(btnAddStation8);
  // The stretch pushes both add buttons to the right of row 3.
  settings->addLayout(buttons, 3, 0, 1, 8);
  column->addWidget(dplBottom, 1);
  dplBottom->hide();

  connect(cbxUartProtocol, &QComboBox::currentIndexChanged, this, &TFrameDevice::ChooseProtocol);
  // Binds a combo to one setup byte. ValueOf gives the value of the selected entry, or the current
  // byte as fallback, and the result is cut to 8 bits. The indices 0 to 3 match those FillSettings
  // reads.
  auto byte = [this](QComboBox* box, int index) {
    connect(box, &QComboBox::currentIndexChanged, this, [this, box, index] {
      Edit({}, [&] { Device()->SetSetupByte(index, static_cast<uint8_t>(ValueOf(box, Device()->SetupByte(index)))); });
      Changed();
    });
  };
  byte(cbxUart, 0);
  byte(cbxDataBit, 1);
  byte(cbxStopBit, 2);
  byte(cbxParity, 3);
  connect(cbxDelay, &QComboBox::currentIndexChanged, this, [this] {
    Edit({}, [&] { Device()->CommSetup.delay = static_cast<uint32_t>(ValueOf(cbxDelay, Device()->CommSetup.delay)); });
  });
  connect(cbxTimeout, &QComboBox::currentIndexChanged, this, [this] {
    Edit({}, [&] { Device()->CommSetup.timeout = static_cast<uint32_t>(ValueOf(cbxTimeout, Device()->CommSetup.timeout)); });
  });
  connect(cbxRetryCnt, &QComboBox::currentIndexChanged, this, [this] {
    Edit({}, [&] { Device()->CommSetup.reTryCnt = static_cast<uint32_t>(ValueOf(cbxRetryCnt, Device()->CommSetup.reTryCnt)); });
  });
  // The baud rate is committed as text rather than by index, so a typed rate reaches
  // CommitBaudRate's parsing.
  OnCommit(cbxBaudRate, [this](const QString& text) { CommitBaudRate(text); });
  connect(lvUartController, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
  connect(lvUartController, &QTreeWidget::itemDoubleClicked, this, [this] { AddStations(1); });
  connect(actAddStation, &QAction::triggered, this, [this] { AddStations(1); });
  connect(actAddStation8, &QAction::triggered, this, [this] { AddStations(8); });
}

// Null when the bound object is not a TZmDevice, so each method below checks it first.
TZmDevice* TFrameDevice::Device() const { return dynamic_cast<TZmDevice*>(Bound); }

QString TFrameDevice::GetCaption() { return Device() ? Q(Device()->GetDisplayName()) : QString(); }

// Returns false for a non-device. Entry 0 carries UID 0, which ChooseProtocol turns into "no
// protocol".
bool TFrameDevice::Bind()
{
  TZmDevice* d = Device();
  if (!d) return false;
  cbxUartProtocol->clear();
  cbxUartProtocol->addItem(Text(kNoProtocol), 0u);
  TZmProtocol* current = d->Protocol();
  TZmControllerDB& db = TZmControllerDB::Global();
  for (size_t i = 0; i < db.ProtocolCount(); ++i) {
    TZmProtocol* p = db.Protocol(i);
    // Only serial-port protocols are offered; null entries in the database are skipped.
    if (!p || !p->RunsOnSerialPort()) continue;
    cbxUartProtocol->addItem(Q(p->Name), p->UID);
    // count() - 1 is the entry just added, so the device's current protocol ends up selected.
    if (p == current) cbxUartProtocol->setCurrentIndex(cbxUartProtocol->count() - 1);
  }
  if (!current) cbxUartProtocol->setCurrentIndex(0);
  // Controllers are filled before settings, and both come from the device's present protocol.
  FillControllers();
  FillSettings();
  ShowSettings(current != nullptr);
  return true;
}

void TFrameDevice::FillControllers()
{
  // After clear() no item is current, so any first row added below becomes current; this gives
  // SelectedController a row.
  lvUartController->clear();
  TZmProtocol* p = Device() ? Device()->Protocol() : nullptr;
  if (!p) return;
  for (const TZmControllerRow& row : ControllerRows(*p)) {
    auto* item = new QTreeWidgetItem(lvUartController, {Q(row.FirmName), Q(row.Name), Q(row.Description)});
    // The controller UID is kept in column 0's UserRole, which SelectedController reads back.
    item->setData(0, Qt::UserRole, row.Controller->UID);
  }
  if (lvUartController->topLevelItemCount() > 0 && !lvUartController->currentItem())
    lvUartController->setCurrentItem(lvUartController->topLevelItem(0));
  // Only the first two columns are sized to content; Description takes the rest as the stretching
  // last section.
  for (int c = 0; c < 2; ++c) lvUartController->resizeColumnToContents(c);
}

void TFrameDevice::FillSettings()
{
  TZmDevice* d = Device();
  if (!d) return;
  FillValueBox(cbxUart, kUartList, d->SetupByte(0));
  // The stored rate goes in as edit text, so a rate missing from the preset list still shows.
  cbxBaudRate->setEditText(QString::number(d->CommSetup.setup0));
  FillValueBox(cbxDataBit, kDataBitList, d->SetupByte(1));
  FillValueBox(cbxParity, kParityList, d->SetupByte(3));
  FillValueBox(cbxStopBit, kStopBitList, d->SetupByte(2));
  FillValueBox(cbxDelay, kDelayList, d->CommSetup.delay);
  FillValueBox(cbxTimeout, kTimeoutList, d->CommSetup.timeout);
  FillValueBox(cbxRetryCnt, kRetryList, d->CommSetup.reTryCnt);
}

void TFrameDevice::ShowSettings(bool shown)
{
  // The page is 288 high with the settings and 50 without; callers that change this also call
  // Site->PageResized.
  DesignHeight = shown ? kWithSettings : kWithout;
  dplBottom->setVisible(shown);
}

void TFrameDevice::UpdateActions()
{
  TZmDevice* d = Device();
  const bool row = lvUartController->topLevelItemCount() > 0;
  // With no device, n is set to kMaxStations so both actions end up disabled.
  const size_t n = d ? d->StationCount() : kMaxStations;
  actAddStation->setEnabled(d && d->Protocol() && row && n < kMaxStations);
  // This matches AddStations. With n = 247, 247 + 8 = 255 < 256, so the action is enabled; with n
  // = 248 the sum is 256 and it is disabled.
  actAddStation8->setEnabled(d && d->Protocol() && row && n + 8 < kMaxStations);
}

QList<QAction*> TFrameDevice::NodeActions() { return {actAddStation, actAddStation8}; }

void TFrameDevice::ChooseProtocol()
{
  TZmDevice* d = Device();
  // Returns at once while Loading is set, so the combo changes made while binding or refilling
  // write nothing.
  if (Loading || !d) return;
  // Entry 0's UID 0 maps to a null protocol without a database lookup.
  const uint32_t uid = cbxUartProtocol->currentData().toUInt();
  const TZmProtocol* p = uid ? TZmControllerDB::Global().FindProtocol(uid) : nullptr;
  // Picking the protocol already set leaves the stations in place.
  if (p == d->Protocol()) return;
  // Stations belong to the old protocol's controllers and bus numbers.
  Edit({}, [&] {
    if (Site)
      for (TZmStation* s : std::vector<TZmStation*>(d->Stations)) Site->AboutToDestroy(s);
    d->ChooseProtocol(p);
  });
  // The refill comes after the protocol change, so the list and boxes show the new protocol's
  // controllers and settings.
  Load([&] {
    FillControllers();
    FillSettings();
  });
  // The page shows or hides the settings first, then reports its new height and refreshes the
  // actions for the new controller list.
  ShowSettings(p != nullptr);
  if (Site) Site->PageResized(this);
  Changed();
  UpdateActions();
}

void TFrameDevice::CommitBaudRate(const QString& text)
{
  TZmDevice* d = Device();
  if (Loading || !d) return;
  int64_t baud = 0;
  // Text that is not a whole number from 300 to 921600, for example "abc" or "100", puts the
  // stored rate back in the box and shows the refusal.
  if (!ParseWhole(text, kMinBaud, kMaxBaud, baud)) {
    Load([&] { cbxBaudRate->setEditText(QString::number(d->CommSetup.setup0)); });
    RefuseNumber(text, kMinBaud, kMaxBaud);
    return;
  }
  // The same rate typed again makes no edit and no Changed.
  if (static_cast<uint32_t>(baud) == d->CommSetup.setup0) return;
  Edit({}, [&] { d->CommSetup.setup0 = static_cast<uint32_t>(baud); });
  Changed();
}

TZmController* TFrameDevice::SelectedController()
{
  // Makes the first row current when none is, so a filled list always yields a controller.
  if (lvUartController->topLevelItemCount() > 0 && !lvUartController->currentItem())
    lvUartController->setCurrentItem(lvUartController->topLevelItem(0));
  QTreeWidgetItem* item = lvUartController->currentItem();
  // Null when the list is empty or the UID is no longer in the database.
  return item ? TZmControllerDB::Global().FindController(item->data(0, Qt::UserRole).toUInt()) : nullptr;
}

void TFrameDevice::AddStations(int count)
{
  TZmDevice* d = Device();
  TZmController* c = SelectedController();
  if (!d || !c || !Node) return;
  // One needs fewer than 256 stations on the port, eight fewer than 248.
  const size_t n = d->StationCount();
  // For count 1, n = 255 proceeds and 256 stops. For count 8, n = 247 proceeds (255) and n = 248
  // stops (256).
  if (count == 1 ? n >= kMaxStations : n + static_cast<size_t>(count) >= kMaxStations) return;
  std::vector<TZmStation*> added;
  Edit({}, [&] {
    for (int i = 0; i < count; ++i) {
      TZmStation* s = TZmStation::Create(d);
      // On an early stop, added holds only the stations actually made, and only those are
      // reported.
      if (!s) break;  // no ID or bus number left
      s->SetController(c);
      added.push_back(s);
    }
  });
  // The last one made ends up selected, showing its page.
  if (Site)
    for (TZmStation* s : added) Site->ObjectCreated(s);
}
