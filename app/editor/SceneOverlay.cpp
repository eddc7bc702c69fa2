// The binding texts over the editing area: what each object and bound key
// of the scene reads and writes, placed apart inside the visible area.
#include "app/editor/SceneEditor.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "devices/Model.h"
#include "model/Coords.h"
#include "model/Buttons.h"
#include "model/Scenes.h"

namespace {
// How far from its object a text may go looking for room, in pixels.
constexpr int kReach = 320;
// Up to this many texts each looks for the nearest free place around it.
constexpr size_t kSearchAround = 60;

int Gap(const QRect& a, const QRect& b)
{
  const int dx = std::max({0, b.left() - a.right() - 1, a.left() - b.right() - 1});
  const int dy = std::max({0, b.top() - a.bottom() - 1, a.top() - b.bottom() - 1});
  return dx + dy;
}
}  // namespace

TZmBindingOverlay::TZmBindingOverlay(TFrameEditScene* page, QWidget* parent) : QWidget(parent), Page(page)
{
  setObjectName(QStringLiteral("plOverlay"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
}

std::vector<QRect> TZmBindingOverlay::PlaceApart(const std::vector<QRect>& anchors, const std::vector<QSize>& sizes,
                                                 const QRect& area)
{
  const size_t n = std::min(anchors.size(), sizes.size());
  std::vector<QRect> placed(n);
  // Top to bottom, left to right: neighbours on a row take turns in order.
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t(0));
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return anchors[a].top() != anchors[b].top() ? anchors[a].top() < anchors[b].top() : anchors[a].left() < anchors[b].left();
  });
  std::vector<QRect> taken;
  auto fits = [&](const QRect& r) {
    if (!area.contains(r)) return false;
    const QRect spaced = r.adjusted(-1, -1, 1, 1);
    return std::none_of(taken.begin(), taken.end(), [&](const QRect& t) { return t.intersects(spaced); });
  };
  for (size_t i : order) {
    const QRect& a = anchors[i];
    const QSize s = sizes[i];
    // On the object first, then beside it, then the nearest free place;
    // a place over another object costs more than any distance.
    std::vector<QPoint> tries = {a.topLeft(), QPoint(a.left(), a.bottom() + 2), QPoint(a.left(), a.top() - s.height() - 1),
                                 QPoint(a.right() + 2, a.top()), QPoint(a.left() - s.width() - 2, a.top())};
    // A crowded screen gets the places beside each object only: the search
    // around grows with the square of the texts.
    const int stepX = 6, stepY = std::max(4, s.height() / 2);
    if (n <= kSearchAround)
      for (int y = a.top() - kReach; y <= a.bottom() + kReach; y += stepY)
        for (int x = a.left() - kReach; x <= a.right() + kReach; x += stepX) tries.emplace_back(x, y);
    auto covers = [&](const QRect& r) {
      for (size_t j = 0; j < n; ++j)
        if (j != i && anchors[j].intersects(r)) return true;
      return false;
    };
    int bestCost = -1;
    for (size_t t = 0; t < tries.size(); ++t) {
      const QRect r(tries[t], s);
      if (!fits(r)) continue;
      const int cost = (covers(r) ? 100000 : 0) + 2 * Gap(r, a) + (t < 5 ? 0 : 1);
      if (bestCost < 0 || cost < bestCost) {
        bestCost = cost;
        placed[i] = r;
      }
      if (cost == 0) break;  // on its own object, over no other
    }
    if (bestCost < 0) {
      // No room left: on the object, kept inside the area.
      QRect r(a.topLeft(), s);
      r.moveLeft(std::clamp(r.left(), area.left(), std::max(area.left(), area.right() - s.width() + 1)));
      r.moveTop(std::clamp(r.top(), area.top(), std::max(area.top(), area.bottom() - s.height() + 1)));
      placed[i] = r;
    }
    taken.push_back(placed[i]);
  }
  return placed;
}

std::vector<TZmBindingOverlay::Label> TZmBindingOverlay::Labels() const
{
  std::vector<Label> labels;
  TZmScene* scene = Page->Scene;
  if (!scene || !Page->Model || !Page->MouseOutside || Page->Selection.Count() != 0) return labels;
  const int32_t zoom = Page->Zoom;
  const int mode = zoom < 400 ? 16 : 2;  // short labels below 400 %
  auto add = [&](TZmComponent* c, QRect anchor) {
    // Lines of a binding that is not set ("W: " alone) say nothing.
    QStringList lines;
    for (const QString& line : QString::fromStdString(c->GetInfoText(mode)).split('\n', Qt::SkipEmptyParts))
      if (!line.trimmed().isEmpty() && !line.trimmed().endsWith(':')) lines << line;
    if (!lines.isEmpty()) labels.push_back({QRect(), anchor, lines});
  };
  const QPoint canvas = Page->ccEdit->pos();
  for (TZmComponent* c : scene->ComponentGroup->Members) {
    const TZmRectValue& r = c->Rect;
    // In 64 bits: an object may lie at the end of the coordinate range.
    add(c, QRect(QPoint(SatCoord(canvas.x() + int64_t(r.Left) * zoom / 100), SatCoord(canvas.y() + int64_t(r.Top) * zoom / 100)),
                 QPoint(SatCoord(canvas.x() + (int64_t(r.Right) + 1) * zoom / 100 - 1),
                        SatCoord(canvas.y() + (int64_t(r.Bottom) + 1) * zoom / 100 - 1))));
  }
  const QPoint picture = Page->imgEdit->pos();
  for (TZmComponent* c : scene->ComponentGroupEx->Members) {
    if (std::string_view(c->ClassName()) != "TZmBtnSystem" || c->Type == 0 || c->Type == 12) continue;
    const TZmModelKey* key = Page->Model->FindKeyByCode(static_cast<int32_t>(static_cast<TZmBtnSystem*>(c)->KeyValue));
    if (!key) continue;
    add(c, QRect(picture.x() + key->Left * zoom / 100, picture.y() + key->Top * zoom / 100,
                 std::max(1, key->Width * zoom / 100), std::max(1, key->Height * zoom / 100)));
  }
  // The part of the area that can be seen now.
  const QWidget* viewport = Page->sbxEdit->viewport();
  const QRect visible = QRect(-parentWidget()->pos(), viewport->size()).intersected(rect()).adjusted(2, 2, -2, -2);
  const QFontMetrics fm(font());
  std::vector<QRect> anchors;
  std::vector<QSize> sizes;
  for (const Label& l : labels) {
    int w = 0;
    for (const QString& line : l.Lines) w = std::max(w, fm.horizontalAdvance(line));
    anchors.push_back(l.Anchor);
    sizes.emplace_back(w + 4, fm.height() * static_cast<int>(l.Lines.size()) + 2);
  }
  const std::vector<QRect> boxes = PlaceApart(anchors, sizes, visible);
  for (size_t i = 0; i < labels.size(); ++i) labels[i].Box = boxes[i];
  return labels;
}

void TZmBindingOverlay::paintEvent(QPaintEvent*)
{
  const std::vector<Label> labels = Labels();
  if (labels.empty()) return;
  QPainter p(this);
  const QFontMetrics fm(font());
  const QColor ink(255, 0, 0), back = QToolTip::palette().color(QPalette::ToolTipBase);
  // The lines to objects whose texts had to move away, under every text.
  p.setPen(QPen(ink, 1, Qt::DotLine));
  for (const Label& l : labels) {
    if (l.Box.intersects(l.Anchor.adjusted(-2, -2, 2, 2))) continue;
    const QPoint from(std::clamp(l.Anchor.center().x(), l.Box.left(), l.Box.right()),
                      std::clamp(l.Anchor.center().y(), l.Box.top(), l.Box.bottom()));
    const QPoint to(std::clamp(from.x(), l.Anchor.left(), l.Anchor.right()), std::clamp(from.y(), l.Anchor.top(), l.Anchor.bottom()));
    p.drawLine(from, to);
    p.drawRect(l.Anchor);
  }
  for (const Label& l : labels) {
    p.setPen(QColor(230, 150, 150));
    p.setBrush(back);
    p.drawRect(l.Box.adjusted(0, 0, -1, -1));
    p.setPen(ink);
    int y = l.Box.top() + 1;
    for (const QString& line : l.Lines) {
      p.drawText(l.Box.left() + 2, y + fm.ascent(), line);
      y += fm.height();
    }
  }
}
