// The mouse-outside tracking and the hint.
#include "app/editor/SceneEditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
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

// Maps the global position into the model picture's coordinates and repaints the binding overlay
// only when the pointer crosses the picture's border.
void TFrameEditScene::TrackMouse(QPoint globalPos)
{
  // Without a scene the state is left as it was.
  if (!Scene) return;
  const QPoint p = imgEdit->mapFromGlobal(globalPos);
  // The picture's edges belong to it.
  const bool outside = p.x() < 0 || p.y() < 0 || p.x() > imgEdit->width() || p.y() > imgEdit->height();
  // Moves that stay on the same side change nothing and cause no repaint.
  if (outside == MouseOutside) return;
  MouseOutside = outside;
  // The binding texts are drawn over the editing area, not into the scene.
  plOverlay->update();
}

void TFrameEditScene::ShowHint()
{
  // Nothing happens while the hint position equals the one last shown.
  if (HintPos == LastHintPos) return;
  if (!CanvasHint.isEmpty()) {
    TimerHint->start();
  } else {
    // An empty hint cancels a pending timer and hides any tooltip already showing.
    TimerHint->stop();
    QToolTip::hideText();
  }
}


void TFrameEditScene::SetPointerOnPanel(bool on)
{
  // Unlike TrackMouse, this sets the state and repaints even without a scene or a change.
  MouseOutside = !on;
  plOverlay->update();
}
