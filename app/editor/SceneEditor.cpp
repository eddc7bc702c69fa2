// The scene editor page: attaching, zoom and layout, painting, hit testing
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
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <unordered_map>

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

// ---- the page

TFrameEditScene::TFrameEditScene(QWidget* parent) : QWidget(parent)
{
  setObjectName(QStringLiteral("FrameEditScene"));
  MarkFormOwner(this);
  // Grouped objects are stored as nested groups; reading them back needs the class.
  static const bool groupsKnown = [] {
    if (!GetClass("TZmComponentGroup")) RegisterClassOf<TZmComponentGroup>();
    return true;
  }();
  (void)groupsKnown;
  // Takes the low 32 bits of this page's address; Copy writes this value into every clipboard
  // block it makes.
  ClipboardOwner = static_cast<uint32_t>(reinterpret_cast<quintptr>(this));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  gbxCaption = new QGroupBox(this);
  gbxCaption->setObjectName(QStringLiteral("gbxCaption"));
  auto* inner = new QVBoxLayout(gbxCaption);
  inner->setContentsMargins(2, 2, 2, 2);
  sbxEdit = new QScrollArea(gbxCaption);
  sbxEdit->setObjectName(QStringLiteral("sbxEdit"));
  sbxEdit->setBackgroundRole(QPalette::Base);
  // The host keeps the size the page gives it, so the scroll bars appear once the zoomed content
  // is larger than the area.
  sbxEdit->setWidgetResizable(false);
  auto* host = new QWidget;
  host->setBackgroundRole(QPalette::Base);
  host->setAutoFillBackground(true);
  host->setMouseTracking(true);
  // Lets the page see the pointer over the empty part of the editing area, around the picture.
  host->installEventFilter(this);
  sbxEdit->viewport()->setMouseTracking(true);
  imgEdit = new TZmModelPicture(this, host);
  ccEdit = new TZmSceneCanvas(this, host);
  // Created last, so among the host's children it is stacked above the picture and the canvas.
  plOverlay = new TZmBindingOverlay(this, host);
  sbxEdit->setWidget(host);
  // The content takes at least the whole area (the picture centred in it),
  // so the binding texts have the room around the picture too.
  sbxEdit->viewport()->installEventFilter(this);
  for (QScrollBar* bar : {sbxEdit->horizontalScrollBar(), sbxEdit->verticalScrollBar()})
    connect(bar, &QScrollBar::valueChanged, plOverlay, qOverload<>(&QWidget::update));
  inner->addWidget(sbxEdit, 1);
  gbxOption = new QGroupBox(gbxCaption);
  gbxOption->setObjectName(QStringLiteral("gbxOption"));
  auto* optRow = new QVBoxLayout(gbxOption);
  ckbShowgrid = new QCheckBox(QStringLiteral("ckbShowgrid"), gbxOption);
  ckbShowgrid->setObjectName(QStringLiteral("ckbShowgrid"));
  optRow->addWidget(ckbShowgrid);
  inner->addWidget(gbxOption);
  // The option box stays hidden, but Attach still sets the check box from the options.
  gbxOption->hide();
  column->addWidget(gbxCaption);
  TimerHint = new QTimer(this);
  TimerHint->setObjectName(QStringLiteral("TimerHint"));
  TimerHint->setInterval(1000);
  TimerHint->setSingleShot(true);
  // Fires 1 s after it is started. It shows the canvas hint at the pointer's last global position,
  // if there is one, and records where that was.
  connect(TimerHint, &QTimer::timeout, this, [this] {
    TimerHint->stop();
    if (!CanvasHint.isEmpty()) QToolTip::showText(HintPos, CanvasHint, ccEdit);
    LastHintPos = HintPos;
  });
  // clicked is emitted only for user clicks, not for setChecked, so Attach's setChecked never
  // writes back into the options.
  connect(ckbShowgrid, &QCheckBox::clicked, this, [this](bool on) {
    if (Options) Options->DrawLine400 = on ? 1 : 0;
    Refresh();
  });
}

TFrameEditScene::~TFrameEditScene() = default;

bool TFrameEditScene::Attach(TZmPersistent* object, TZmSceneEditOpt* options)
{
  TZmScene* scene = nullptr;
  TZmComponent* given = nullptr;
  // A scene is recognised by its exact class name. Any other component leads to the scene that
  // owns it, and that component is selected once the page is set up.
  if (object && std::string_view(object->ClassName()) == "TZmScene") scene = static_cast<TZmScene*>(object);
  else if (auto* c = dynamic_cast<TZmComponent*>(object)) {
    given = c;
    scene = c->OwnerScene();
  }
  const TZmModel* model = scene ? scene->Model() : nullptr;
  // Any missing piece (scene, model, a positive model size, options) leaves the page detached and
  // returns false.
  if (!scene || !model || model->Width() <= 0 || model->Height() <= 0 || !options) {
    Detach();
    return false;
  }
  Scene = scene;
  Model = model;
  Options = options;
  // Rebuilds the surfaces for this scene's size and empties every list before anything is drawn.
  Reset();
  // The zoom stays what the user made it; a new scene only lays out anew.
  Layout();
  ckbShowgrid->setChecked(Options->DrawLine400 != 0);
  if (given && given->OwnerScene() == Scene) Selection.Add(given);
  // Starts as if the pointer were off the panel, so the binding labels show until the mouse comes
  // in.
  MouseOutside = true;
  Refresh();
  return true;
}

void TFrameEditScene::Detach()
{
  // Each list is emptied and unbound from its scene, so none of them keeps pointers into a scene
  // that may go away.
  for (TZmComponentRefs* r : {&Selection, &BandList, &PickList, &HandleList}) {
    r->Clear();
    r->Scene = nullptr;
  }
  HandleObject = nullptr;
  PointCount = 0;
  TimerHint->stop();
  Scene = nullptr;
  Model = nullptr;
  SceneImage.reset();
  ScreenImage.reset();
  PickImage.reset();
  DragMode = BandMode = 0;
  Moved = false;
  ccEdit->update();
  imgEdit->update();
  plOverlay->update();
}

void TFrameEditScene::Reset()
{
  // Three surfaces of the scene's size. SceneImage holds the background, objects and labels.
  // ScreenImage receives a copy of SceneImage plus the handles and drag previews. PickImage holds
  // per-pixel codes for hit testing.
  const int32_t w = Scene->Width(), h = Scene->Height();
  SceneImage = std::make_unique<TZmDC>(w, h);
  ScreenImage = std::make_unique<TZmDC>(w, h);
  PickImage = std::make_unique<TZmDC>(w, h);
  PickImage->SolidGradients = true;
  for (TZmDC* dc : {SceneImage.get(), ScreenImage.get(), PickImage.get()}) TZmComponent::PrepareContext(*dc, Model);
  for (TZmComponentRefs* r : {&Selection, &BandList, &PickList, &HandleList}) {
    r->Clear();
    r->Scene = Scene;
  }
  BandMode = DragMode = 0;
  Moved = false;
  PointCount = 0;
  std::fill(Points.begin(), Points.end(), QPoint());
  HandleObject = nullptr;
  // Includes every object; the selection was just emptied anyway.
  RebuildSnap(false);
  // Also makes the next RebuildPick redraw the bodies instead of copying PickBase.
  PickBaseValid = false;  // another scene
  PasteCount = 0;
  // (-1,-1) stands for no hint position yet.
  HintPos = LastHintPos = QPoint(-1, -1);
  CanvasHint.clear();
}

bool TFrameEditScene::eventFilter(QObject* watched, QEvent* e)
{
  // Leaving the picture for the empty editing area shows the overlays.
  if ((watched == sbxEdit->viewport() || watched == sbxEdit->widget()) &&
      (e->type() == QEvent::Enter || e->type() == QEvent::Leave || e->type() == QEvent::MouseMove))
    TrackMouse(QCursor::pos());
  // A new size of the area (the window or the splitter changed) keeps the
  // zoom and the picture's place in the middle; only the first look at a
  // project fits the zoom to it.
  if (watched == sbxEdit->viewport() && e->type() == QEvent::Resize) {
    // FitPending fits the zoom to the area until MouseDown clears it; after that a resize only
    // lays the page out again.
    if (FitPending) FitToArea();
    else Layout();
  }
  // The base result is returned, so the watched widgets still get their events.
  return QWidget::eventFilter(watched, e);
}

void TFrameEditScene::SetReadout(const QString& text)
{
  ReadoutText = text;
  gbxCaption->setTitle(text);
  if (OnReadout) OnReadout(text);
}

QString TFrameEditScene::Readout() const { return ReadoutText; }

QPoint TFrameEditScene::ToScene(QPoint pos, bool snap) const
{
  // Returns an empty point when there is no scene or the canvas has no size. Example: an 800-wide
  // canvas for a 200-wide scene gives 4 widget pixels per scene pixel, so x 13 maps to 3.25 and is
  // truncated to 3.
  if (!Scene || ccEdit->width() <= 0 || ccEdit->height() <= 0) return {};
  const int32_t w = Scene->Width(), h = Scene->Height();
  const double fx = pos.x() / (double(ccEdit->width()) / w), fy = pos.y() / (double(ccEdit->height()) / h);
  // Clamped to the scene, so positions dragged past the canvas edge map to the border pixels.
  const QPoint p(std::clamp(static_cast<int32_t>(std::trunc(fx)), 0, w - 1), std::clamp(static_cast<int32_t>(std::trunc(fy)), 0, h - 1));
  return snap ? SnapPoint(p) : p;
}

// ---- drawing

void TFrameEditScene::DrawBackground(TZmDC& dc)
{
  dc.ColorFormat = Model->ColorFormat;
  dc.ResetClip();
  // Cleared with the model's palette background colour, worked out for this scene's Option.
  dc.Clear(Model->PaletteColor(static_cast<uint32_t>(Model->BGColorIndex), Scene->Option));
  if (!Options || !Options->ShowGrid) return;
  // Each step is at least 1, so a zero grid size cannot loop forever. Example: gx 8 puts dots at x
  // 0, 8, 16 and so on, up to the model's width.
  const int32_t gx = std::max(1, Options->GridSize.x()), gy = std::max(1, Options->GridSize.y());
  for (int32_t y = 0; y < Model->Height(); y += gy)
    for (int32_t x = 0; x < Model->Width(); x += gx) dc.SetPixel(x, y, Options->GridColor);
}

void TFrameEditScene::RedrawScene()
{
  DrawBackground(*SceneImage);
  Scene->PaintScene(*SceneImage, nullptr, 0);
  if (Options && Options->LabelMode) {
    TZmFontSpec font;
    font.Name = Options->LabelFont.family().toStdString();
    // A font given in pixels reports a point size of -1, so size 8 is used in that case.
    font.Size = Options->LabelFont.pointSize() > 0 ? Options->LabelFont.pointSize() : 8;
    // Below full opacity the labels go onto a copy that is then mixed in,
    // so the objects beneath stay visible.
    const int32_t opacity = std::clamp(Options->LabelOpacity, 0, 100);
    TZmDC* labels = nullptr;
    TZmDC* target = SceneImage.get();
    if (opacity < 100) {
      // One layer for the page's life, not a new surface per frame.
      if (!LabelImage || LabelImage->Width() != SceneImage->Width() || LabelImage->Height() != SceneImage->Height()) {
        LabelImage = std::make_unique<TZmDC>(SceneImage->Width(), SceneImage->Height());
        TZmComponent::PrepareContext(*LabelImage, Model);
      }
      labels = LabelImage.get();
      labels->ColorFormat = SceneImage->ColorFormat;
      // The labels are drawn onto a copy of the scene, so every pixel they leave alone still
      // equals the scene's pixel.
      CopySurface(*SceneImage, *labels);
      target = labels;
    }
    // With bit 4 set, only selected objects of this scene are labelled, each with its index in the
    // top group, or -1 when it is not a direct member.
    if (Options->LabelMode & 4) {
      // Each with its place in the scene, found once for all of them.
      std::unordered_map<const TZmComponent*, int32_t> place;
      const auto& members = Scene->ComponentGroup->Members;
      // The index map is built once, so each selected object's index is a lookup instead of a
      // search through the members.
      for (size_t i = 0; i < members.size(); ++i) place.emplace(members[i], static_cast<int32_t>(i));
      for (TZmComponent* c : Selection.Items)
        if (c->OwnerScene() == Scene) {
          const auto at = place.find(c);
          c->PaintInfo(*target, font, at == place.end() ? -1 : at->second, Options->LabelMode);
        }
    } else {
      Scene->PaintInfos(*target, font, Options->LabelMode);
    }
    // Only pixels the labels changed are mixed in, at the chosen opacity, to the scene. Index i
    // maps to x = i % w and y = i / w.
    if (labels) {
      const auto under = SceneImage->Pixels();
      const auto over = labels->Pixels();
      const int32_t w = SceneImage->Width();
      SceneImage->ResetClip();
      for (size_t i = 0; i < under.size() && i < over.size(); ++i)
        if (under[i] != over[i])
          SceneImage->SetPixel(static_cast<int32_t>(i % w), static_cast<int32_t>(i / w), Mix565(under[i], over[i], opacity));
    }
  }
  // ScreenImage starts each frame as the finished scene; the handles are drawn on top of it
  // afterwards.
  CopySurface(*SceneImage, *ScreenImage);
}

void TFrameEditScene::DrawObjectHandles(TZmComponent* c, bool highlighted)
{
  TZmHandlePoint pts[kMaxHandles];
  uint16_t kinds[kMaxHandles];
  // The count is clamped to the arrays, so a negative or oversized count from GetHandles never
  // reads past them.
  const int32_t n = std::clamp(c->GetHandles(pts, kinds, 0), 0, kMaxHandles);
  if (n == 0) return;
  uint32_t pen = 0xC08000, fill = 0xFFFF80;
  if (highlighted) std::swap(pen, fill);
  // Later rules override earlier ones: another scene's colours win over the locked colours, and
  // the locked colours win over the highlight swap.
  if (c->FLock || Scene->FLock) pen = 0x00C080, fill = 0x80FFFF;
  if (c->OwnerScene() != Scene) pen = 0x8000C0, fill = 0xFF80FF;
  for (int32_t i = 0; i < n; ++i) {
    // Handles of a rectangle stored at the end of the range saturate there.
    const int32_t l = SatAdd(pts[i].X, -3), t = SatAdd(pts[i].Y, -3), r = SatAdd(pts[i].X, 3), b = SatAdd(pts[i].Y, 3);
    ScreenImage->SetBlend(fill, 75);
    // A 7-by-7 square (±3) around each handle point, with the fill and the frame each blended at
    // 75.
    ScreenImage->BlendFill(l, t, r, b);
    ScreenImage->SetBlend(pen, 75);
    ScreenImage->BlendFrame(l, t, r, b);
  }
}

void TFrameEditScene::DrawHandles()
{
  // Shows the result the band would give: a removing band (mode 2) hides the handles of the
  // objects it covers, and an adding band (mode 1) adds the handles of the objects it covers.
  std::vector<TZmComponent*> drawn;
  for (TZmComponent* c : Selection.Items)
    if (!(BandMode == 2 && BandList.IndexOf(c) >= 0)) drawn.push_back(c);
  if (BandMode == 1)
    for (TZmComponent* c : BandList.Items)
      if (Selection.IndexOf(c) < 0) drawn.push_back(c);
  // The primary one stands out among those in the normal colours; locked
  // objects and those of other scenes keep their own colours.
  TZmComponent* last = nullptr;
  size_t normal = 0;
  for (TZmComponent* c : drawn) {
    DrawObjectHandles(c, false);
    if (!c->FLock && !Scene->FLock && c->OwnerScene() == Scene) ++normal, last = c;
  }
  // The primary object's handles are drawn again in the swapped colours over its normal ones, and
  // only when there are two or more normal objects.
  if (normal > 1) DrawObjectHandles(last, true);
}

void TFrameEditScene::RebuildPick(bool bodies)
{
  PickImage->ResetClip();
  // The bodies change only with the scene; a new selection only moves the
  // handles, so it starts from the bodies drawn last time.
  if (bodies || !PickBaseValid) {
    // The background is kNoPick. PaintScene writes each object's identity code and collects the
    // objects in PickList.
    PickImage->Clear(kNoPick);
    PickList.Clear();
    Scene->PaintScene(*PickImage, &PickList, 0, false);
    if (!PickBase || PickBase->Width() != PickImage->Width() || PickBase->Height() != PickImage->Height())
      PickBase = std::make_unique<TZmDC>(PickImage->Width(), PickImage->Height());
    // Kept as the base that handle-only rebuilds start from.
    PickBase->CopyPixelsFrom(*PickImage);
    PickBaseValid = true;
  } else {
    PickImage->CopyPixelsFrom(*PickBase);
  }
  HandleList.Clear();
  if (Selection.Count() == 0) return;
  for (TZmComponent* c : Selection.Items) {
    if (c->OwnerScene() != Scene) continue;
    TZmHandlePoint pts[kMaxHandles];
    uint16_t kinds[kMaxHandles];
    const int32_t n = std::clamp(c->GetHandles(pts, kinds, 0), 0, kMaxHandles);
    // At most 4096 entries, because a handle code holds the entry's index in its low 12 bits.
    if (n == 0 || HandleList.Count() >= 4096) continue;
    for (int32_t i = 0; i < n; ++i) {
      if (kinds[i] > 14) continue;
      // Example: entry 5 with kind 3 gives 3*4096 + 5 = 12293; HitTest gets the kind back as
      // 12293/4096 = 3 and the entry as 12293%4096 = 5. Skipping kinds above 14 keeps every handle
      // code below 0xF000, where the identity codes start.
      const uint16_t code = static_cast<uint16_t>(HandleList.Count() + kinds[i] * 4096u);
      // Counted in 64 bits: at the end of the range a 32-bit count never ends.
      for (int64_t y = SatAdd(pts[i].Y, -3); y <= SatAdd(pts[i].Y, 3); ++y)
        PickImage->HLine(SatAdd(pts[i].X, -3), SatAdd(pts[i].X, 3), static_cast<int32_t>(y), code);
    }
    HandleList.Items.push_back(c);  // a plain list: the same object may not move to the end
  }
}

void TFrameEditScene::RebuildSnap(bool exceptSelection)
{
  Snap.Reset(Scene->Width(), Scene->Height());
  // The selected objects can be left out, so a moving selection never snaps to its own edges.
  for (TZmComponent* c : Scene->ComponentGroup->Members)
    if (!exceptSelection || Selection.IndexOf(c) < 0) Snap.Add(c->GetBounds());
}

void TFrameEditScene::SelectionChanged()
{
  if (!Scene) return;
  // Only the handles and the pick codes for the handles are rebuilt; the scene's bodies are
  // unchanged.
  RefreshSelection();
  RebuildSnap(true);
  if (OnSelectionChanged) OnSelectionChanged();
}

void TFrameEditScene::RefreshSelection()
{
  if (!Scene) return;
  // Labels of the selected objects only depend on the selection.
  if (Options && (Options->LabelMode & 4)) RedrawScene();
  else CopySurface(*SceneImage, *ScreenImage);
  if (Selection.Count()) DrawHandles();
  ccEdit->update();
  imgEdit->update();
  plOverlay->update();
  RebuildPick(false);
}

void TFrameEditScene::Refresh()
{
  if (!Scene) return;
  RedrawScene();
  if (Selection.Count()) DrawHandles();
  ccEdit->update();
  imgEdit->update();
  plOverlay->update();
  // The objects may have changed, so the pick bodies are drawn again rather than copied from
  // PickBase.
  RebuildPick(true);
}

TZmComponent* TFrameEditScene::HitTest(QPoint p, int32_t& kind, bool forDown) const
{
  kind = kBody;
  if (!Scene || !PickImage) return nullptr;
  static const int kAround[9][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
  uint16_t code = kNoPick;
  // Checks the point itself, then its eight neighbours, and takes the first code it finds, so a
  // hit is accepted up to one pixel away.
  for (const auto& d : kAround) {
    const int32_t x = p.x() + d[0], y = p.y() + d[1];
    if (x < 0 || y < 0 || x >= PickImage->Width() || y >= PickImage->Height()) continue;
    code = PickImage->GetPixel(x, y);
    if (code != kNoPick) break;
  }
  TZmComponent* hit = nullptr;
  if (code != kNoPick && code < 0xF000) {
    kind = code / 4096;
    hit = HandleList.Item(code % 4096);
  } else if (code != kNoPick) {
    hit = PickList.FromIdentity(code);
  } else {
    // No code within one pixel: the topmost (last) member of the top group whose bounds contain
    // the point wins.
    const auto& m = Scene->ComponentGroup->Members;
    for (auto it = m.rbegin(); it != m.rend(); ++it) {
      TZmRectValue r = (*it)->GetBounds();
      if (p.x() >= r.Left && p.x() <= r.Right && p.y() >= r.Top && p.y() <= r.Bottom) {
        hit = *it;
        break;
      }
    }
  }
  // When the object or the scene is locked, a press on a handle counts as a press on the body, and
  // a locked object is not returned to a press at all. Clicks (forDown false) still get locked
  // objects.
  if (hit && forDown && (hit->FLock || Scene->FLock) && kind != kBody) kind = kBody;
  if (hit && forDown && hit->FLock) return nullptr;
  return hit;
}

// ---- selection tool

void TFrameEditScene::MouseDown(QPoint p, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
  if (!Scene) return;
  FitPending = false;  // the user works at the zoom the area has now
  if (ToolCode != -1) {
    // Any other tool handles the press itself, and only while the scene is unlocked.
    if (!Scene->FLock) ToolDown(p, buttons, mods);
    return;
  }
  BandMode = DragMode = 0;
  Moved = false;
  int32_t kind;
  TZmComponent* hit = HitTest(p, kind, true);
  if (!(buttons & Qt::LeftButton)) return;
  // The keypad flag is dropped so the exact comparisons below are unaffected by it; any other
  // combination, such as Shift+Ctrl, matches none of them.
  mods &= ~Qt::KeypadModifier;
  const bool left = buttons == Qt::LeftButton && mods == Qt::NoModifier;
  const bool shift = buttons == Qt::LeftButton && mods == Qt::ShiftModifier;
  const bool ctrl = buttons == Qt::LeftButton && mods == Qt::ControlModifier;
  // A press on a handle starts a resize (DragMode 3) whatever the modifiers.
  if (hit && kind != kBody) {
    HandleKind = kind;
    HandleObject = hit;
    DragMode = 3;
    Points[0] = p;
    return;
  }
  // On a selected object, a plain press or any other unmatched combination starts a move of the
  // selection, Shift adds the object again, and Ctrl removes it.
  if (hit && Selection.IndexOf(hit) >= 0) {
    if (left) {
      Selection.Add(hit);
      DragMode = 2;
      Points[0] = p;
    } else if (shift) {
      Selection.Add(hit);
    } else if (ctrl) {
      Selection.Remove(hit);
    } else {
      DragMode = 2;
      Points[0] = p;
    }
    SelectionChanged();
    return;
  }
  if (hit) {
    // On an unselected object, Shift adds it, Ctrl leaves the selection as it is, and a plain
    // press makes it the only selection; each then starts a move.
    if (shift) Selection.Add(hit);
    else if (!ctrl) {
      Selection.Clear();
      Selection.Add(hit);
    }
    SelectionChanged();
    DragMode = 2;
    Points[0] = p;
    return;
  }
  // On empty space, a plain press clears the selection and starts an adding band, Shift starts an
  // adding band that keeps the selection, and Ctrl starts a removing band.
  if (left) {
    Selection.Clear();
    BandList.Clear();
    BandMode = 1;
  } else if (shift) {
    BandMode = 1;
  } else if (ctrl) {
    BandMode = 2;
  } else {
    return;
  }
  DragMode = 1;
  // Repainted so the handles of a cleared selection go away at once.
  Refresh();
  Points[0] = p;
  if (OnSelectionChanged) OnSelectionChanged();
}

TZmRectValue TFrameEditScene::SelectionBounds() { return Selection.Bounds(); }

void TFrameEditScene::ShowRect(const TZmRectValue& r)
{
  SetReadout(QStringLiteral("[%1 , %2] [%3 x %4]").arg(r.Left).arg(r.Top).arg(SpanOf(r.Left, r.Right) + 1).arg(SpanOf(r.Top, r.Bottom) + 1));
}

void TFrameEditScene::Preview(int32_t handle, QPoint d, const TZmRectValue& shown, const std::vector<int32_t>& cols,
                              const std::vector<int32_t>& rows)
{
  // Built from the background each time. Fixed objects are painted as they are, and moving ones
  // through MoveHandle onto ScreenImage; SceneImage keeps the unmoved scene.
  DrawBackground(*ScreenImage);
  for (TZmComponent* c : Scene->ComponentGroup->Members) {
    const bool moves = Selection.IndexOf(c) >= 0 && !c->FLock && !Scene->FLock;
    if (!moves) {
      c->Paint(*ScreenImage, nullptr, 0, false);
      continue;
    }
    c->Dragging = true;
    c->MoveHandle(ScreenImage.get(), handle, d.x(), d.y());
    c->Dragging = false;
  }
  if (Options && Options->SnapToObjects) {
    ScreenImage->SetBlend(0x008000, 50);
    // Guides are drawn only for the columns and rows the snap matched, each stretched to cover
    // both the guide's own extent and the shown rectangle.
    for (int32_t x : cols)
      if (const auto* l = Snap.Column(x))
        ScreenImage->BlendVLine(std::min(shown.Top, l->Min), std::max(shown.Bottom, l->Max), x, 0xCCCCCCCC);
    for (int32_t y : rows)
      if (const auto* l = Snap.Row(y))
        ScreenImage->BlendHLine(std::min(shown.Left, l->Min), std::max(shown.Right, l->Max), y, 0xCCCCCCCC);
  }
  ccEdit->update();
  ShowRect(shown);
}

void TFrameEditScene::MouseMove(QPoint p, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
  if (!Scene) return;
  if (ToolCode != -1) {
    if (!Scene->FLock) ToolMove(p, buttons, mods);
    return;
  }
  mods &= ~Qt::KeypadModifier;
  // Any movement during a drag mode marks a drag, so MouseUp will not treat the release as a
  // click.
  if (DragMode != 0) Moved = true;
  CanvasHint.clear();
  // The left button is no longer held, for example after a release that never arrived, so the move
  // is dropped.
  if (DragMode == 2 && !(buttons & Qt::LeftButton)) {
    DragMode = BandMode = 0;
    Moved = false;
  }
  switch (DragMode) {
    case 1: {
      Points[1] = p;
      CopySurface(*SceneImage, *ScreenImage);
      const bool ctrl = buttons == Qt::LeftButton && mods == Qt::ControlModifier;
      // The band's kind follows Ctrl while it is dragged, and it is redrawn from SceneImage each
      // time.
      BandMode = ctrl ? 2 : 1;
      BandList.Clear();
      const TZmRectValue r = Normalised(Points[0], Points[1]);
      Scene->CollectInside(r, BandList);
      DrawHandles();
      ScreenImage->SetBlend(ctrl ? 0x0000FF : 0xFF0000, 30);
      ScreenImage->BlendFill(r.Left, r.Top, r.Right, r.Bottom);
      ScreenImage->BlendFrame(r.Left, r.Top, r.Right, r.Bottom);
      ccEdit->update();
      // Shows the band's start and inclusive size. Example: start (10,10) with the pointer at
      // (29,14) gives 20 x 5.
      SetReadout(QStringLiteral("[%1 , %2] [%3 x %4]")
                     .arg(Points[0].x()).arg(Points[0].y())
                     .arg(std::abs(p.x() - Points[0].x()) + 1).arg(std::abs(p.y() - Points[0].y()) + 1));
      ShowHint();
      return;
    }
    case 2:
    case 3: {
      const TZmRectValue b = SelectionBounds();
      if (b.Left > b.Right) return ShowHint();  // nothing movable
      std::vector<int32_t> cols, rows;
      QPoint d = p - Points[0];
      TZmRectValue shown = b;
      FreeDrag = (mods & Qt::AltModifier) != 0;  // Alt: no snapping while it is held
      if (DragMode == 2) {
        // The move is snapped first, then clamped to the scene.
        d = ClampMove(b, SnapMove(b, d, &cols, &rows));
        shown = {SatAdd(b.Left, d.x()), SatAdd(b.Top, d.y()), SatAdd(b.Right, d.x()), SatAdd(b.Bottom, d.y())};
        Preview(kBody, d, shown, cols, rows);
      } else {
        // Only the edges this handle moves change the shown rectangle.
        d = SnapResize(b, HandleKind, d, &cols, &rows);
        const Edges e = HandleEdges(HandleKind);
        if (e.L) shown.Left = SatAdd(shown.Left, d.x());
        if (e.T) shown.Top = SatAdd(shown.Top, d.y());
        if (e.R) shown.Right = SatAdd(shown.Right, d.x());
        if (e.B) shown.Bottom = SatAdd(shown.Bottom, d.y());
        Preview(HandleKind, d, shown, cols, rows);
      }
      return ShowHint();
    }
    default: {
      int32_t kind;
      TZmComponent* hit = HitTest(p, kind, true);
      // Sets the cursor for the hovered handle kind and keeps the object's hint text for the
      // timer.
      ccEdit->setCursor(hit ? HandleCursor(kind) : Qt::CrossCursor);
      CanvasHint = hit ? QString::fromStdString(hit->GetInfoText(2)) : QString();
      if (OnHover) {
        // What the pointer is on: its kind, and what it is bound to.
        QString status;
        if (hit) {
          const QString line = CanvasHint.section('\n', 0, 0);
          status = Text(hit->GetTypeTextID());
          if (!line.isEmpty()) status = status.isEmpty() ? line : status + QStringLiteral(" : ") + line;
        }
        OnHover(status);
      }
      SetReadout(QStringLiteral("%1 , %2").arg(p.x()).arg(p.y()));
      return ShowHint();
    }
  }
}

void TFrameEditScene::ApplyBand()
{
  // Mode 1 adds the band's objects to the selection; mode 2 removes them.
  if (BandMode == 1) Selection.AddAll(BandList);
  else if (BandMode == 2) Selection.RemoveAll(BandList);
}

void TFrameEditScene::MouseUp(QPoint p, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
  if (!Scene) return;
  if (ToolCode != -1) {
    if (!Scene->FLock) ToolUp(p, mods);
    return;
  }
  (void)buttons;
  if (Moved) {
    if (DragMode == 1) {
      ApplyBand();
      BandMode = 0;
      BandList.Clear();
      RefreshSelection();
      RebuildSnap(true);
    } else if (DragMode == 2 || DragMode == 3) {
      const TZmRectValue b = SelectionBounds();
      if (b.Left <= b.Right) {
        FreeDrag = (mods & Qt::AltModifier) != 0;
        QPoint d = p - Points[0];
        // The final delta is worked out the same way as the preview, so the committed move matches
        // what was shown for the same pointer position.
        if (DragMode == 2) d = ClampMove(b, SnapMove(b, d, nullptr, nullptr));
        else d = SnapResize(b, HandleKind, d, nullptr, nullptr);
        CommitMove(DragMode == 2 ? kBody : HandleKind, d);
      }
      // Repaints even when nothing was committed, which replaces the drag preview on ScreenImage.
      Refresh();
    }
  } else {
    // A click: the object under the pointer, locked ones included.
    int32_t kind;
    // This changes the selection only when the press set a band mode, that is, when it found
    // nothing. Since HitTest here includes locked objects, this is how a click selects a locked
    // object (or removes it with Ctrl).
    TZmComponent* hit = HitTest(p, kind, false);
    BandList.Clear();
    if (hit) {
      BandList.Add(hit);
      ApplyBand();
      BandList.Clear();
      RefreshSelection();
      RebuildSnap(true);
    }
  }
  // All drag state is cleared for every release, whether it ended a drag or a click.
  PointCount = 0;
  BandMode = DragMode = 0;
  Moved = false;
  FreeDrag = false;
  HandleObject = nullptr;
  ShowPage();
  if (OnSelectionChanged) OnSelectionChanged();
}

TZmSnapshot TFrameEditScene::BeginEdit()
{
  EditSelection = SelectionPlaces(nullptr).Places;
  return TZmUndoStack::Snapshot(Scene);
}

void TFrameEditScene::Commit(const TZmSnapshot& before)
{
  TZmSnapshot after = TZmUndoStack::Snapshot(Scene);
  // With no change, or nobody listening, no undo step is recorded.
  if (after == before || !OnEdited) return;
  TZmStepSelection selection;
  selection.Known = true;
  for (size_t at : EditSelection) selection.Before.push_back(static_cast<int32_t>(at));
  for (size_t at : SelectionPlaces(nullptr).Places) selection.After.push_back(static_cast<int32_t>(at));
  OnEdited(Scene, before, std::move(after), std::move(selection));
}

void TFrameEditScene::CommitMove(int32_t handle, QPoint d)
{
  if (d.isNull() || Scene->FLock) return;  // no distance, no edit
  const TZmSnapshot before = BeginEdit();
  for (TZmComponent* c : Selection.Items)
    if (!c->FLock && c->OwnerScene() == Scene) c->MoveHandle(nullptr, handle, d.x(), d.y());
  Refresh();
  RebuildSnap(true);
  Commit(before);
}

bool TFrameEditScene::KeyDown(int key, Qt::KeyboardModifiers mods)
{
  if (!Scene) return false;
  if (key == Qt::Key_Escape) {
    // Escape also ends the current tool and drops its points; it always counts as handled.
    if (Selection.BoundsCount() != 0) {
      Selection.Clear();
      RefreshSelection();
      if (OnSelectionChanged) OnSelectionChanged();
    }
    // Points collected so far are dropped with the tool.
    PointCount = 0;
    Moved = false;
    if (OnToolDone) OnToolDone();
    Refresh();
    return true;
  }
  mods &= ~Qt::KeypadModifier;
  const bool none = mods == Qt::NoModifier, shift = mods == Qt::ShiftModifier, ctrl = mods == Qt::ControlModifier;
  QPoint step;
  switch (key) {
    case Qt::Key_Left: step = {-1, 0}; break;
    case Qt::Key_Right: step = {1, 0}; break;
    case Qt::Key_Up: step = {0, -1}; break;
    case Qt::Key_Down: step = {0, 1}; break;
    default: break;
  }
  if (!step.isNull()) {
    const TZmRectValue b = SelectionBounds();
    if (b.Left > b.Right) return true;
    // A plain arrow moves one pixel and Shift moves one grid step, both clamped to the scene; Ctrl
    // passes the raw step with handle 2. The arrows count as handled even when nothing moves, so
    // they never leave the canvas.
    if (none) CommitMove(kBody, ClampMove(b, step));
    else if (shift && Options)
      CommitMove(kBody, ClampMove(b, {step.x() * Options->GridSize.x(), step.y() * Options->GridSize.y()}));
    else if (ctrl) CommitMove(2, step);
    return true;
  }
  switch (key) {
    case Qt::Key_Delete:
      if (none) Delete();
      return true;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      // Both key codes of each key are accepted, so the key works whether or not it reports the
      // shifted character.
      if (none) Order(2);
      else if (shift) Order(0);
      return true;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
      if (none) Order(3);
      else if (shift) Order(1);
      return true;
    default:
      // Other keys go back to the canvas, which passes them to its base class.
      return false;
  }
}

void TFrameEditScene::ShowPage()
{
  if (!OnShowObject || !Scene) return;
  // One selected object shows its own page, none shows the scene's page, and several show none.
  if (Selection.Count() == 1) OnShowObject(Selection.Item(0));
  else OnShowObject(Selection.Count() == 0 ? Scene : nullptr);
}
