// The zoom and the layout of the editing area: the model picture in the
// middle of the area, the canvas on its screen, the zoom the user's own.
#include <QGroupBox>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "app/editor/SceneEditor.h"
#include "devices/Model.h"

namespace {
// The model picture's size at zoom 100 (half its pixels).
QSize PictureSize(const TZmModel* m)
{
  if (!m) return {};
  return {m->Edit.Empty() ? m->EditRect.Right + m->EditRect.Left : m->Edit.Width / 2,
          m->Edit.Empty() ? m->EditRect.Bottom + m->EditRect.Top : m->Edit.Height / 2};
}
}  // namespace

void TFrameEditScene::FitToArea()
{
  if (!Model) return;
  const QSize p = PictureSize(Model);
  const QSize area = sbxEdit->maximumViewportSize();
  ApplyZoom(FitZoom(p.width(), p.height(), area.width() - 16, area.height() - 16), QPoint(-1, -1));
}

void TFrameEditScene::RequestFit()
{
  FitPending = true;
  if (Model && isVisible()) FitToArea();
}

void TFrameEditScene::ZoomStep(int steps, QPoint anchor) { SetZoom(Zoom + 100 * steps, anchor); }

void TFrameEditScene::SetZoom(int32_t zoom, QPoint anchor)
{
  FitPending = false;  // the user's zoom from now on
  ApplyZoom(zoom, anchor);
}

void TFrameEditScene::ApplyZoom(int32_t zoom, QPoint anchor)
{
  const int32_t old = Zoom;
  Zoom = std::clamp(zoom / 100 * 100, 100, 1600);
  if (!Model) return;
  // The content point under the anchor, as a fraction of the picture.
  QScrollBar* h = sbxEdit->horizontalScrollBar();
  QScrollBar* v = sbxEdit->verticalScrollBar();
  const QSize viewport = sbxEdit->viewport()->size();
  if (anchor.x() < 0 || anchor.y() < 0) anchor = QPoint(viewport.width() / 2, viewport.height() / 2);
  const QPoint origin = PictureOrigin();
  const QPointF inPicture = QPointF(anchor + QPoint(h->value(), v->value()) - origin) / (old > 0 ? old : Zoom);
  Layout();
  // Scroll so that the same picture point lies under the anchor again.
  const QPointF now = inPicture * Zoom + QPointF(PictureOrigin());
  h->setValue(static_cast<int>(std::lround(now.x() - anchor.x())));
  v->setValue(static_cast<int>(std::lround(now.y() - anchor.y())));
  if (Zoom != old && OnZoomChanged) OnZoomChanged(Zoom);
}

QPoint TFrameEditScene::PictureOrigin() const { return imgEdit->pos(); }

void TFrameEditScene::Layout()
{
  if (!Model) return;
  const QSize p = PictureSize(Model);
  const TZmRectValue& e = Model->EditRect;
  const QSize content(p.width() * Zoom / 100 + 16, p.height() * Zoom / 100 + 16);
  // Where the area is the larger, the picture sits in its middle; the
  // scroll bars appear only when the picture is the larger.
  const QSize area = sbxEdit->maximumViewportSize();
  const bool hBar = content.width() > area.width(), vBar = content.height() > area.height();
  const QSize view(area.width() - (vBar ? sbxEdit->verticalScrollBar()->sizeHint().width() : 0),
                   area.height() - (hBar ? sbxEdit->horizontalScrollBar()->sizeHint().height() : 0));
  const QSize host = content.expandedTo(view);
  const QPoint origin((host.width() - content.width()) / 2 + 8, (host.height() - content.height()) / 2 + 8);
  sbxEdit->widget()->resize(host);
  imgEdit->setGeometry(origin.x(), origin.y(), p.width() * Zoom / 100, p.height() * Zoom / 100);
  ccEdit->setGeometry(origin.x() + e.Left * Zoom / 100, origin.y() + e.Top * Zoom / 100, (e.Right - e.Left) * Zoom / 100,
                      (e.Bottom - e.Top) * Zoom / 100);
  ccEdit->raise();
  plOverlay->setGeometry(QRect(QPoint(0, 0), host));
  plOverlay->raise();
  gbxOption->setVisible(Zoom >= 400);
  SetReadout(QStringLiteral("Scale : %1%").arg(Zoom));
}
