#include "app/sim/FormHMI.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/shell/LanguageUi.h"
#include "app/shell/Prompts.h"
#include "app/shell/Settings.h"
#include "app/sim/Beeper.h"
#include "app/sim/PanelKeys.h"
#include "devices/Model.h"

namespace {

enum : int { kSimulationCaption = 448, kPortFailedText = 612 };
constexpr int kMaxSteps = 12;
// The lamps: which strip, where it goes.
constexpr size_t kPower = 0, kLink = 1, kAlarm = 2;
// The status line is read every tenth window call (100 ms).
constexpr int kStatusTicks = 10;
// Space left between the window and what it opens beside.
constexpr int kGap = 8;
const QString kPlaceName = QStringLiteral("SimulationPlace");

QImage ToImage(const TZmPictureData& p)
{
  if (p.Empty() || p.Pixels.size() < size_t(p.Width) * size_t(p.Height)) return {};
  QImage image(p.Width, p.Height, QImage::Format_ARGB32);
  for (int32_t y = 0; y < p.Height; ++y)
    std::copy_n(p.Pixels.data() + size_t(y) * size_t(p.Width), p.Width, reinterpret_cast<uint32_t*>(image.scanLine(y)));
  return image;
}

}  // namespace

TZmPanelView::TZmPanelView(TFormHMI* form, QWidget* parent) : QWidget(parent), Form(form)
{
  setObjectName(QStringLiteral("pnlPanel"));
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The PC keyboard works the panel's keys while the picture has the focus.
  setFocusPolicy(Qt::StrongFocus);
}

void TZmPanelView::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  Form->PanelPaint(p);
}

void TZmPanelView::mousePressEvent(QMouseEvent* e)
{
  setFocus(Qt::MouseFocusReason);
  if (e->button() == Qt::LeftButton) Form->PanelMouse(e->position().toPoint(), true);
}

void TZmPanelView::mouseReleaseEvent(QMouseEvent* e)
{
  if (e->button() == Qt::LeftButton) Form->PanelMouse(e->position().toPoint(), false);
}

void TZmPanelView::mouseMoveEvent(QMouseEvent* e) { Form->PanelHover(e->position().toPoint()); }

void TZmPanelView::keyPressEvent(QKeyEvent* e)
{
  if (!Form->PanelKey(e->key(), true, e->isAutoRepeat())) QWidget::keyPressEvent(e);
}

void TZmPanelView::keyReleaseEvent(QKeyEvent* e)
{
  if (!Form->PanelKey(e->key(), false, e->isAutoRepeat())) QWidget::keyReleaseEvent(e);
}

void TZmPanelView::focusOutEvent(QFocusEvent* e)
{
  // A key held while the focus goes would never come up.
  Form->PanelFocusLost();
  QWidget::focusOutEvent(e);
}

bool TZmPanelView::event(QEvent* e)
{
  // Esc, Backspace, Enter and the function keys are the panel's while it has
  // the focus, not shortcuts of the editor.
  if (e->type() == QEvent::ShortcutOverride) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->modifiers() == Qt::NoModifier || k->modifiers() == Qt::KeypadModifier) {
      if (Form->Model && PanelKeyFor(*Form->Model, k->key()) >= 0) {
        e->accept();
        return true;
      }
    }
  }
  return QWidget::event(e);
}

TFormHMI::TFormHMI(QWidget* parent) : QWidget(parent, Qt::Window)
{
  setObjectName(QStringLiteral("FormHMI"));
  MarkFormOwner(this);
  Beeper = new TZmBeeper(this);
  TimerWindow = new QTimer(this);
  TimerWindow->setObjectName(QStringLiteral("TimerWindow"));
  TimerWindow->setInterval(10);
  connect(TimerWindow, &QTimer::timeout, this, &TFormHMI::WindowTick);
  Column = new QVBoxLayout(this);
  Column->setContentsMargins(0, 0, 0, 0);
  Column->setSpacing(0);
  // The window follows the zoom, not its parts' sizes (see resizeEvent).
  Column->setSizeConstraint(QLayout::SetNoConstraint);
  pnlPanel = new TZmPanelView(this, this);
  lblStatus = new QLabel(this);
  lblStatus->setObjectName(QStringLiteral("lblStatus"));
  lblStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  lblStatus->setContentsMargins(4, 0, 4, 0);
  lblStatus->setTextFormat(Qt::PlainText);
  Column->addWidget(pnlPanel, 0, Qt::AlignLeft | Qt::AlignTop);
  Column->addWidget(lblStatus);
  setFocusProxy(pnlPanel);
  // The panel's buzzer sounds on the window's thread.
  Session.SetOnBeep([this](int32_t hz) {
    QMetaObject::invokeMethod(Beeper, [b = Beeper, hz] { b->Beep(hz); }, Qt::QueuedConnection);
  });
}

TFormHMI::~TFormHMI()
{
  KeepPlace();
  Stop();
  // The view calls back into this form when it loses the focus: it goes
  // while the form is still whole, not with the base class's children.
  delete pnlPanel;
  pnlPanel = nullptr;
}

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
  KeyMapText = model ? PanelKeyMap(*model) : QString();
  StatusSource.KeyMap = KeyMapText;
  StatusSource.PortNames.clear();
  if (model)
    for (const std::string& name : model->PortNames) StatusSource.PortNames << QString::fromStdString(name);
  // The key map where the pointer is: on the picture and on the status line.
  pnlPanel->setToolTip(KeyMapText);
  lblStatus->setToolTip(KeyMapText);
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
  MouseKey = -1;
  LampShown = {-1, -1, -1};
  View = TZmSimView{};
  SceneShown = 0;
  Ticks = 0;
  setWindowTitle(Text(kSimulationCaption));
  std::string error;
  if (!Session.Start(timers, error)) {
    LastError = QString::fromStdString(error);
    ShowMessage(LastError, ZmMb::Ok | ZmMb::IconError);
    return false;
  }
  if (timers) TimerWindow->start();
  WindowTick();
  UpdateStatus();
  return true;
}

void TFormHMI::Stop()
{
  TimerWindow->stop();
  Session.Stop();
  KeyMask = 0;
  MouseKey = -1;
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
  if (++Ticks % kStatusTicks == 0) UpdateStatus();
  ShowPortError();
  pnlPanel->update();
}

void TFormHMI::UpdateStatus() { lblStatus->setText(SimStatusText(View, StatusSource)); }

void TFormHMI::ShowPortError()
{
  std::string port, why;
  if (!Session.TakePortError(port, why)) return;
  // Outside the timer's call: the panel runs on while the message is open.
  const QString text = FormatText(kPortFailedText, {port, why});
  QTimer::singleShot(0, this, [this, text] { ShowMessage(text, ZmMb::Ok | ZmMb::IconWarning); });
}

void TFormHMI::ShowMessage(const QString& text, int flags)
{
  // Over this window, so that closing the message leaves this window in
  // front rather than the editor behind it.
  Prompts().MessageBox(isVisible() ? this : parentWidget(), Text(kSimulationCaption), text, flags);
  if (isVisible()) Present();
}

void TFormHMI::Present()
{
  raise();
  activateWindow();
  pnlPanel->setFocus(Qt::ActiveWindowFocusReason);
}

void TFormHMI::Place(const QRect& canvas, const QRect& keepClear)
{
  const QSize size = WindowSizeForZoom(Zoom);
  // The frame the window system adds, as far as it is known yet.
  const QSize frame = isVisible() ? frameGeometry().size() - geometry().size() : QSize(0, 0);
  const QSize outer = size + frame;
  QScreen* screen = QGuiApplication::screenAt(canvas.center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 4096, 4096);
  auto clear = [&](const QRect& r) { return !r.intersects(keepClear); };
  auto onScreen = [&](const QRect& r) {
    for (QScreen* s : QGuiApplication::screens())
      if (s->availableGeometry().contains(r.topLeft()) && s->availableGeometry().intersected(r).width() >= r.width() / 2)
        return true;
    return false;
  };
  QPoint at;
  int32_t x = 0, y = 0;
  if (ReadWindowPlace(kPlaceName, x, y) && onScreen(QRect(QPoint(x, y), outer)) && clear(QRect(QPoint(x, y), outer))) {
    at = QPoint(x, y);
  } else {
    // Level with the canvas, never above the editor's menu and tool bar.
    const int top = std::max(canvas.top(), keepClear.isValid() ? keepClear.bottom() + 1 : avail.top());
    const int yy = std::clamp(top, avail.top(), std::max(avail.top(), avail.bottom() + 1 - outer.height()));
    const QRect editor = keepClear.united(canvas);
    // Right of the editor, right of the canvas over the editor's side
    // panel, left of the editor, or at the screen's right edge.
    const int candidates[] = {editor.right() + 1 + kGap, canvas.right() + 1 + kGap, editor.left() - kGap - outer.width()};
    int xx = avail.right() + 1 - outer.width();
    for (int c : candidates)
      if (c >= avail.left() && c + outer.width() <= avail.right() + 1) {
        xx = c;
        break;
      }
    at = QPoint(std::max(avail.left(), xx), yy);
    // Still over the menu (a screen too small): below it, whatever the screen.
    if (!clear(QRect(at, outer)) && keepClear.isValid()) at.setY(keepClear.bottom() + 1);
  }
  move(at);
  PlacedAt = at;
  Placed = true;
}

void TFormHMI::KeepPlace()
{
  // Only a place the user chose: the computed one is found again next time.
  if (!Placed || !isVisible() || pos() == PlacedAt) return;
  WriteWindowPlace(kPlaceName, pos().x(), pos().y());
  PlacedAt = pos();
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

int TFormHMI::StatusHeight() const { return lblStatus->fontMetrics().height() + 6; }

QSize TFormHMI::WindowSizeForZoom(int zoom) const { return SizeForZoom(zoom) + QSize(0, StatusHeight()); }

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
  pnlPanel->setFixedSize(SizeForZoom(Zoom));
  lblStatus->setFixedHeight(StatusHeight());
  resize(WindowSizeForZoom(Zoom));
  Resizing = false;
  pnlPanel->update();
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
  if (Resizing || size() == WindowSizeForZoom(Zoom)) return;
  // The picture gets what the status line leaves; a refused size gives way
  // to the size the zoom has.
  if (!RequestSize(size() - QSize(0, StatusHeight()))) ApplyLayout();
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

void TFormHMI::PanelPaint(QPainter& p)
{
  // Whole pixels, never smoothed: the panel's pixels stay sharp at every zoom.
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  p.drawImage(QRect(QPoint(0, 0), SizeForZoom(Zoom)), Front);
  if (Model) p.drawImage(DisplayRect(), Display);
}

void TFormHMI::PanelMouse(QPoint pos, bool press)
{
  if (press) {
    if (MouseKey >= 0) Session.ReleaseKey(MouseKey);
    MouseKey = KeyAt(pos);
    if (MouseKey < 0) return;
    KeyMask |= 1u << MouseKey;
    Session.PressKey(MouseKey);
    return;
  }
  if (MouseKey < 0) return;
  KeyMask &= ~(1u << MouseKey);
  Session.ReleaseKey(MouseKey);
  MouseKey = -1;
}

void TFormHMI::PanelHover(QPoint pos)
{
  if (KeyAt(pos) >= 0) pnlPanel->setCursor(Qt::PointingHandCursor);
  else pnlPanel->unsetCursor();
}

bool TFormHMI::PanelKey(int qtKey, bool press, bool autoRepeat)
{
  const int32_t key = Model ? PanelKeyFor(*Model, qtKey) : -1;
  if (key < 0) return false;
  // The PC repeats a held key; the panel's key simply stays down.
  if (autoRepeat) return true;
  if (press) {
    KeyMask |= 1u << key;
    Session.PressKey(key);
  } else {
    KeyMask &= ~(1u << key);
    Session.ReleaseKey(key);
  }
  return true;
}

void TFormHMI::PanelFocusLost()
{
  for (int32_t k = 0; k < 32; ++k)
    if ((KeyMask & (1u << k)) && k != MouseKey) Session.ReleaseKey(k);
  KeyMask = MouseKey >= 0 ? 1u << MouseKey : 0;
}

void TFormHMI::closeEvent(QCloseEvent* e)
{
  KeepPlace();
  Stop();
  e->accept();
}
