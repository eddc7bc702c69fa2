// The canvas (ccEdit) and the model picture (imgEdit) widgets of the page.
#include "app/editor/SceneEditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QContextMenuEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "app/editor/DrawingTools.h"
#include "app/shell/LanguageUi.h"
#include "app/editor/SceneEditOpt.h"
#include "base/Stream.h"
#include "devices/Model.h"
#include "graphics/DC.h"
#include "graphics/Pen.h"
#include "model/Buttons.h"
#include "model/Scenes.h"
#include "model/Shapes.h"

#include "app/editor/SceneEditorParts.h"

using namespace scene_edit;

// ---- canvas and picture widgets

TZmSceneCanvas::TZmSceneCanvas(TFrameEditScene* page, QWidget* parent) : QWidget(parent), Page(page)
{
  setObjectName(QStringLiteral("ccEdit"));
  setCursor(Qt::CrossCursor);
  setFocusPolicy(Qt::ClickFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TZmSceneCanvas::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  const TZmDC* dc = Page->Screen();
  if (!dc || !dc->Valid()) {
    p.fillRect(rect(), palette().window());
    return;
  }
  // The RGB565 surface is shown as it is, every scene pixel a square.
  QImage img(reinterpret_cast<const uchar*>(dc->Pixels().data()), dc->Width(), dc->Height(), dc->Width() * 2,
             QImage::Format_RGB16);
  p.drawImage(rect(), img);
  const TZmSceneEditOpt* o = Page->Options;
  if (Page->Zoom >= 400 && o && o->DrawLine400) {
    const uint32_t c = o->PixelGridColor;
    p.setPen(QPen(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF), 1));
    const double sx = double(width()) / dc->Width(), sy = double(height()) / dc->Height();
    double y = 0;
    for (int32_t i = 0; i < dc->Height(); ++i, y += sy) p.drawLine(0, int(y), width(), int(y));
    double x = 0;
    for (int32_t i = 0; i < dc->Width(); ++i, x += sx) p.drawLine(int(x), 0, int(x), height());
  }
}

void TZmSceneCanvas::mousePressEvent(QMouseEvent* e)
{
  setFocus(Qt::MouseFocusReason);
  // The right button alone selects what its menu will act on; with a
  // drawing tool it ends a polyline, as the tools define.
  if (e->button() == Qt::RightButton && e->buttons() == Qt::RightButton && Page->ToolCode == -1) {
    Page->ContextClick(Page->ToScene(e->position().toPoint(), false));
    return;
  }
  Page->MouseDown(Page->ToScene(e->position().toPoint(), false), e->buttons(), e->modifiers());
}

void TZmSceneCanvas::contextMenuEvent(QContextMenuEvent* e)
{
  // With a drawing tool the right button belongs to the tool.
  if (Page->ToolCode != -1 || !Page->OnContextMenu) return;
  QPoint at = e->pos();
  if (e->reason() != QContextMenuEvent::Mouse) {
    // From the keyboard: at the selection, or the middle of the canvas.
    const TZmRectValue b = Page->Selection.Bounds();
    at = b.Left <= b.Right ? QPoint((b.Left + b.Right) / 2 * width() / std::max(1, Page->Scene ? Page->Scene->Width() : 1),
                                    (b.Top + b.Bottom) / 2 * height() / std::max(1, Page->Scene ? Page->Scene->Height() : 1))
                           : rect().center();
  }
  Page->OnContextMenu(Page->ToScene(at, false), mapToGlobal(at));
}

void TZmSceneCanvas::mouseMoveEvent(QMouseEvent* e)
{
  Page->HintPos = e->globalPosition().toPoint();
  Page->MouseMove(Page->ToScene(e->position().toPoint(), false), e->buttons(), e->modifiers());
}

void TZmSceneCanvas::mouseReleaseEvent(QMouseEvent* e)
{
  // The right button's release belongs to its menu, not to the selection tool.
  if (e->button() == Qt::RightButton && Page->ToolCode == -1) return;
  // The state as it was while the button was down.
  Page->MouseUp(Page->ToScene(e->position().toPoint(), false), e->buttons() | e->button(), e->modifiers());
}

void TZmSceneCanvas::enterEvent(QEnterEvent* e)
{
  Page->TrackMouse(e->globalPosition().toPoint());
  QWidget::enterEvent(e);
}

void TZmSceneCanvas::leaveEvent(QEvent* e)
{
  Page->TrackMouse(QCursor::pos());
  QWidget::leaveEvent(e);
}

bool TZmSceneCanvas::event(QEvent* e)
{
  // The canvas hint has its own delay (TimerHint), not the tool-tip one.
  if (e->type() == QEvent::ToolTip) return true;
  return QWidget::event(e);
}

void TZmSceneCanvas::keyPressEvent(QKeyEvent* e)
{
  if (!Page->KeyDown(e->key(), e->modifiers())) QWidget::keyPressEvent(e);
}

void TZmSceneCanvas::wheelEvent(QWheelEvent* e)
{
  if (e->modifiers() & Qt::ControlModifier) {
    // About the pointer: the scene point under it stays under it.
    const int step = e->angleDelta().y() > 0 ? 1 : e->angleDelta().y() < 0 ? -1 : 0;
    QWidget* viewport = Page->sbxEdit->viewport();
    if (step) Page->ZoomStep(step, viewport->mapFromGlobal(e->globalPosition().toPoint()));
    e->accept();
    return;
  }
  QWidget::wheelEvent(e);
}

TZmModelPicture::TZmModelPicture(TFrameEditScene* page, QWidget* parent) : QWidget(parent), Page(page)
{
  setObjectName(QStringLiteral("imgEdit"));
  setMouseTracking(true);
}

void TZmModelPicture::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  const TZmModel* m = Page->Model;
  if (!m || m->Edit.Empty()) {
    p.fillRect(rect(), QColor(96, 96, 96));
    return;
  }
  QImage img(reinterpret_cast<const uchar*>(m->Edit.Pixels.data()), m->Edit.Width, m->Edit.Height, m->Edit.Width * 4,
             QImage::Format_ARGB32);
  p.setRenderHint(QPainter::SmoothPixmapTransform, Page->Zoom < 200);
  p.drawImage(rect(), img);
}

void TZmModelPicture::mouseMoveEvent(QMouseEvent* e)
{
  Page->TrackMouse(e->globalPosition().toPoint());
  const TZmModelKey* key = Page->KeyAt(e->position().toPoint());
  setCursor(key ? Qt::PointingHandCursor : Qt::ArrowCursor);
  Page->SetReadout(key ? FormatText(kKeyReadout, {key->Caption}) : QStringLiteral("Screen"));
}

void TZmModelPicture::mousePressEvent(QMouseEvent* e)
{
  // A key shows its binding; the rest of the picture the scene's page.
  if (const TZmModelKey* key = Page->KeyAt(e->position().toPoint())) Page->KeyClicked(*key);
  else if (Page->Scene && Page->OnShowObject) Page->OnShowObject(Page->Scene);
}

void TZmModelPicture::enterEvent(QEnterEvent* e)
{
  Page->TrackMouse(e->globalPosition().toPoint());
  QWidget::enterEvent(e);
}

void TZmModelPicture::leaveEvent(QEvent* e)
{
  Page->TrackMouse(QCursor::pos());
  QWidget::leaveEvent(e);
}

