#include "app/sim/FormHMI.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>

#include "app/shell/LanguageUi.h"
#include "app/shell/Prompts.h"
#include "app/sim/Beeper.h"
#include "devices/Model.h"

namespace {

enum : int { kCaption = 1000, kSimulationCaption = 448, kPortFailedText = 612 };
constexpr int kMaxSteps = 12;
// The lamps: which strip, where it goes.
constexpr size_t kPower = 0, kLink = 1, kAlarm = 2;

QImage ToImage(const TZmPictureData& p)
{
  if (p.Empty() || p.Pixels.size() < size_t(p.Width) * size_t(p.Height)) return {};
  QImage image(p.Width, p.Height, QImage::Format_ARGB32);
  for (int32_t y = 0; y < p.Height; ++y)
    std::copy_n(p.Pixels.data() + size_t(y) * size_t(p.Width), p.Width, reinterpret_cast<uint32_t*>(image.scanLine(y)));
  return image;
}

}  // namespace

TFormHMI::TFormHMI(QWidget* parent) : QWidget(parent, Qt::Window)
{
  setObjectName(QStringLiteral("FormHMI"));
  MarkFormOwner(this);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  Beeper = new TZmBeeper(this);
  TimerWindow = new QTimer(this);
  TimerWindow->setObjectName(QStringLiteral("TimerWindow"));
  TimerWindow->setInterval(10);
  connect(TimerWindow, &QTimer::timeout, this, &TFormHMI::WindowTick);
  // The panel's buzzer sounds on the window's thread.
  Session.SetOnBeep([this](int32_t hz) {
    QMetaObject::invokeMethod(Beeper, [b = Beeper, hz] { b->Beep(hz); }, Qt::QueuedConnection);
  });
}

TFormHMI::~TFormHMI() { Stop(); }

void TFormHMI::SetPorts(const QString& port1, const QString& port2)
{
  Session.SetPortNames(port1.toStdString(), port2.toStdString());
}

void TFormHMI::SetupPanel(const TZmModel* model)
{
  Model = model;
  Front = model ? ToImage(model->Edit) : QImage();
  if (Front.isNull()) {
    // A model without a front picture still shows its display.
    const int w = model ? std::max(1, model->EditRect.Right) * 2 : 2, h = model ? std::max(1, model->EditRect.Bottom) * 2 : 2;
    Front = QImage(w, h, QImage::Format_ARGB32);
    Front.fill(QColor(60, 60, 60));
  }
  HalfWidth = std::max(1, Front.width() / 2);
  HalfHeight = std::max(1, Front.height() / 2);
  const int32_t w = model ? std::max(1, model->Width()) : 1, h = model ? std::max(1, model->Height()) : 1;
  Display = QImage(w, h, QImage::Format_RGB32);
  Display.fill(Qt::white);
  View = TZmSimView{};
  LampShown = {-1, -1, -1};
  SetZoom(100);
}

bool TFormHMI::LoadImage(std::vector<uint8_t> image, bool offline)
{
  std::string error;
  TimerWindow->stop();
  if (!Session.Load(std::move(image), offline, error)) {
    LastError = QString::fromStdString(error);
    return false;
  }
  return true;
}

bool TFormHMI::Start(bool timers)
{
  KeyMask = 0;
  LampShown = {-1, -1, -1};
  View = TZmSimView{};
  SceneShown = 0;
  setWindowTitle(Text(kSimulationCaption));
  std::string error;
  if (!Session.Start(timers, error)) {
    LastError = QString::fromStdString(error);
    MessageBoxText(LastError, kCaption, ZmMb::Ok | ZmMb::IconError);
    return false;
  }
  if (timers) TimerWindow->start();
  WindowTick();
  return true;
}

void TFormHMI::Stop()
{
  TimerWindow->stop();
  Session.Stop();
  KeyMask = 0;
}

void TFormHMI::WindowTick()
{
  Session.Read(View, View.Flushes);
  if (View.Width == Display.width() && View.Height == Display.height() &&
      View.Rgb.size() >= size_t(View.Width) * size_t(View.Height) * 3) {
    const uint8_t* p = View.Rgb.data();
    for (int y = 0; y < View.Height; ++y) {
      auto* line = reinterpret_cast<QRgb*>(Display.scanLine(y));
      for (int x = 0; x < View.Width; ++x, p += 3) line[x] = qRgb(p[0], p[1], p[2]);
    }
  }
  if (View.Scene != SceneShown) {
    SceneShown = View.Scene;
    auto it = SceneNames.find(SceneShown);
    setWindowTitle(it != SceneNames.end() ? it->second : QString::number(SceneShown));
  }
  DrawLamp(kPower, View.PowerLamp);
  DrawLamp(kLink, View.LinkCounter > 0 ? 1 : 0);
  DrawLamp(kAlarm, View.AlarmLamp ? 1 : 0);
  ShowPortError();
  update();
}

void TFormHMI::ShowPortError()
{
  std::string port, why;
  if (!Session.TakePortError(port, why)) return;
  // Outside the timer's call: the panel runs on while the message is open.
  QTimer::singleShot(0, this, [port, why] {
    MessageBoxText(FormatText(kPortFailedText, {port, why}), kSimulationCaption, ZmMb::Ok | ZmMb::IconWarning);
  });
}

void TFormHMI::DrawLamp(size_t lamp, int32_t state)
{
  if (!Model || LampShown[lamp] == state) return;
  LampShown[lamp] = state;
  const TZmPictureData* strips[] = {&Model->Power, &Model->Link, &Model->Alarm};
  const TZmRectValue* locs[] = {&Model->PowerRect, &Model->LinkRect, &Model->AlarmRect};
  const TZmPictureData& strip = *strips[lamp];
  const TZmRectValue& loc = *locs[lamp];
  if (strip.Empty() || strip.Pixels.size() < size_t(strip.Width) * size_t(strip.Height)) return;
  // Frames lie side by side in the strip, each of the lamp's size in
  // picture pixels (twice its location units).
  const int64_t w = int64_t(loc.Right - loc.Left) * 2, h = int64_t(loc.Bottom - loc.Top) * 2;
  const int64_t sx = int64_t(state) * w, dx = int64_t(loc.Left) * 2, dy = int64_t(loc.Top) * 2;
  if (w <= 0 || h <= 0 || sx < 0 || sx + w > strip.Width || h > strip.Height) return;
  for (int64_t y = 0; y < h; ++y) {
    if (dy + y < 0 || dy + y >= Front.height()) continue;
    auto* line = reinterpret_cast<uint32_t*>(Front.scanLine(static_cast<int>(dy + y)));
    for (int64_t x = 0; x < w; ++x)
      if (dx + x >= 0 && dx + x < Front.width()) line[dx + x] = strip.At(static_cast<int32_t>(sx + x), static_cast<int32_t>(y));
  }
}

QSize TFormHMI::SizeForZoom(int zoom) const { return {HalfWidth * zoom / 100, HalfHeight * zoom / 100}; }

QRect TFormHMI::DisplayRect() const
{
  if (!Model) return {};
  const TZmRectValue& r = Model->EditRect;
  return {r.Left * Zoom / 100, r.Top * Zoom / 100, (r.Right - r.Left) * Zoom / 100, (r.Bottom - r.Top) * Zoom / 100};
}

void TFormHMI::SetZoom(int zoom)
{
  Zoom = std::clamp(zoom, 100, kMaxSteps * 100);
  ApplyLayout();
}

void TFormHMI::ApplyLayout()
{
  Resizing = true;
  resize(SizeForZoom(Zoom));
  Resizing = false;
  update();
}

bool TFormHMI::RequestSize(QSize size)
{
  for (int n = kMaxSteps; n >= 1; --n) {
    if (size.width() < n * HalfWidth || size.height() < n * HalfHeight) continue;
    if (n * 100 == Zoom) return false;
    SetZoom(n * 100);
    return true;
  }
  return false;
}

void TFormHMI::resizeEvent(QResizeEvent* e)
{
  QWidget::resizeEvent(e);
  if (Resizing || size() == SizeForZoom(Zoom)) return;
  // A refused size gives way to the size the zoom has.
  if (!RequestSize(size())) ApplyLayout();
}

int32_t TFormHMI::KeyAt(QPoint pos) const
{
  if (!Model || Zoom <= 0) return -1;
  const int32_t x = pos.x() * 100 / Zoom, y = pos.y() * 100 / Zoom;
  const size_t keys = std::min<size_t>(Model->Keys.size(), kMaxModelKeys);
  for (size_t i = 0; i < keys; ++i) {
    const TZmRectValue r = Model->Keys[i].second.Rect();
    if (x >= r.Left && x <= r.Right && y >= r.Top && y <= r.Bottom) return static_cast<int32_t>(i);
  }
  return -1;
}

void TFormHMI::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  // Whole pixels, never smoothed: the panel's pixels stay sharp at every zoom.
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  p.drawImage(QRect(QPoint(0, 0), SizeForZoom(Zoom)), Front);
  if (Model) p.drawImage(DisplayRect(), Display);
}

void TFormHMI::mousePressEvent(QMouseEvent* e)
{
  const int32_t key = KeyAt(e->position().toPoint());
  KeyMask = key < 0 ? 0 : 1u << key;
  Session.SetKeys(KeyMask);
}

void TFormHMI::mouseReleaseEvent(QMouseEvent*)
{
  KeyMask = 0;
  Session.SetKeys(0);
}

void TFormHMI::mouseMoveEvent(QMouseEvent* e)
{
  if (KeyAt(e->position().toPoint()) >= 0) setCursor(Qt::PointingHandCursor);
  else unsetCursor();
}

void TFormHMI::closeEvent(QCloseEvent* e)
{
  Stop();
  e->accept();
}
