#pragma once
// The scene editor page: the panel model's front picture with the scene
// canvas inside it. The canvas shows the scene through our own drawing
// context, pixel for pixel what the panel shows, enlarged by the zoom.
// Objects are selected, moved and resized here; every committed change is
// reported with the scene's stored form before and after it (undo).
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/shell/UndoStack.h"
#include "graphics/DC.h"
#include "base/Persistent.h"
#include "model/Component.h"
#include "app/editor/SceneSnap.h"
#include "app/editor/SceneCanvas.h"

class QCheckBox;
class QGroupBox;
class QScrollArea;
class QPainter;
class QTimer;
class TZmBtnSystem;
class TZmDC;
class TZmModel;
class TZmScene;
struct TZmModelKey;
struct TZmSceneEditOpt;

// The private clipboard format of copied screen objects.
extern const char* const kSceneClipboardMime;


// The arrangements of the selection, in the order of the Arrange menu.
enum TZmArrange : int {
  arrAlignLeft,
  arrAlignCenter,
  arrAlignRight,
  arrAlignTop,
  arrAlignMiddle,
  arrAlignBottom,
  arrDistributeH,
  arrDistributeV,
  arrSameWidth,
  arrSameHeight,
  arrSameSize,
  arrCount
};

// Where the selection stands in a scene, to keep it when the scene is read
// anew: the object counts, the selected objects' places, and the place of
// the key binding whose page shows (-1 none).
struct TZmSelectionPlaces {
  size_t Members = 0, Keys = 0;
  std::vector<size_t> Places;
  int KeyPlace = -1;
};

class TFrameEditScene : public QWidget {
  Q_OBJECT
public:
  explicit TFrameEditScene(QWidget* parent = nullptr);
  ~TFrameEditScene() override;

  // Page contract: a scene, or a screen object whose scene is edited with
  // the object selected. False (page empty) for anything else or a scene
  // whose model is not installed.
  bool Attach(TZmPersistent* object, TZmSceneEditOpt* options);
  // Lets go of the scene (it is about to be destroyed or the project closes).
  void Detach();
  TZmScene* EditedScene() const { return Scene; }

  // Commands of the main window.
  void Cut();
  void Copy();
  // False when nothing was pasted; `error` says why when the data was bad.
  // With `at` (a scene point) the pasted objects' top-left corner goes there.
  bool Paste(QString* error = nullptr, const QPoint* at = nullptr);
  void Delete();
  void SelectAll();
  void Order(int kind);
  void Group();
  void Ungroup();
  bool CanCopy() const;
  bool CanPaste() const;
  bool CanOrder() const;
  bool SceneLocked() const;
  // Align, distribute and make the same size (TZmArrange), each one step
  // of undo. Aligning refers to the selection's bounds, sizes to the
  // primary (last selected) object; distributing keeps the outermost objects.
  bool CanArrange(int kind) const;
  void Arrange(int kind);
  // The selected objects an arrangement moves: unlocked ones of this scene.
  std::vector<TZmComponent*> Arrangeable() const;

  void Refresh();
  void SelectObject(TZmComponent* c);
  // Where the selection stands now (pageObject: the object whose page shows).
  TZmSelectionPlaces SelectionPlaces(const TZmPersistent* pageObject) const;
  // The scene was rewritten from a snapshot: the old objects are gone. The
  // objects at the kept places are selected again when the scene has as
  // many objects as before.
  void SceneReplaced(const TZmSelectionPlaces& keep = {});
  // A screen object (and what it holds) is about to be destroyed from
  // outside: every reference to it goes; the view is redrawn once it is gone.
  void ObjectDestroyed(TZmComponent* c);

  // Editing, in scene pixels without snapping (the canvas converts its
  // mouse events; drawing tools snap to the grid themselves).
  void MouseDown(QPoint p, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);
  void MouseMove(QPoint p, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);
  void MouseUp(QPoint p, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);
  bool KeyDown(int key, Qt::KeyboardModifiers mods);
  // A right click at p: the object under it is selected unless it is part
  // of the selection already; on empty canvas the selection goes.
  void ContextClick(QPoint p);
  // The zoom changes only here, by the user's command (or the first fit of
  // a project): `anchor`, a point of the editing area's viewport, keeps the
  // scene point under it where it is.
  void SetZoom(int32_t zoom, QPoint anchor = QPoint(-1, -1));
  void ZoomStep(int steps, QPoint anchor = QPoint(-1, -1));
  // The largest whole zoom at which the picture fits the editing area.
  void FitToArea();
  // Fit as soon as the editing area has its size (the first look at a
  // project); the user's first zoom or click ends the waiting.
  void RequestFit();
  bool FitPending = false;
  QPoint ToScene(QPoint canvasPos, bool snap) const;
  // A scene point moved to the nearest grid point when snapping to the grid is on.
  QPoint SnapPoint(QPoint p) const;
  // Hit test: the object at p and the handle kind (15 for the body).
  TZmComponent* HitTest(QPoint p, int32_t& kind, bool forDown) const;

  // What the canvas shows (scene pixels, RGB565) and the pick map.
  const TZmDC* Screen() const { return ScreenImage.get(); }
  const TZmDC* Pick() const { return PickImage.get(); }
  QString Readout() const;

  // The active tool: -1 selection, else the type code of what is placed.
  // Changing it drops the points a tool collected so far.
  void SetTool(int32_t code);
  int32_t ToolCode = -1;
  // The mouse left or entered the model picture (global position).
  void TrackMouse(QPoint globalPos);
  // As if the pointer rested on the panel (no binding texts) or away from it.
  void SetPointerOnPanel(bool on);
  // A physical key of the model picture was clicked: its binding in this
  // scene is shown, made first when there is none.
  void KeyClicked(const TZmModelKey& key);
  TZmBtnSystem* FindKeyButton(int32_t keyCode) const;
  const TZmModelKey* KeyAt(QPoint picturePos) const;
  // Runs after a committed edit with the scene's record before and after,
  // and the objects selected before and after it.
  std::function<void(TZmScene*, TZmSnapshot before, TZmSnapshot after, TZmStepSelection selection)> OnEdited;
  // Runs when the selection changed (the main window updates its commands).
  std::function<void()> OnSelectionChanged;
  // Runs when a tool finished placing an object (back to the selection tool).
  std::function<void()> OnToolDone;
  // Runs for each object the editor is about to destroy (deleted, or a
  // group dissolved), while it still exists: other views let go of it.
  std::function<void(TZmPersistent*)> OnAboutToDestroy;
  // Runs when the read-out (zoom, coordinates, sizes, key names) changes,
  // and with the hint of the object under the pointer (empty when none).
  std::function<void(const QString&)> OnReadout;
  std::function<void(const QString&)> OnHover;
  // Runs when pasting failed, with the reason.
  std::function<void(const QString&)> OnPasteError;
  // Runs after the zoom changed, with the new zoom.
  std::function<void(int32_t)> OnZoomChanged;
  // Runs on a right click, with the scene point and the global position.
  std::function<void(QPoint, QPoint)> OnContextMenu;
  // Runs when the property page should show another object (a selected
  // object, a key binding, or the scene itself).
  std::function<void(TZmPersistent*)> OnShowObject;

  TZmScene* Scene = nullptr;
  const TZmModel* Model = nullptr;
  int32_t Zoom = 200;
  TZmSceneEditOpt* Options = nullptr;
  std::unique_ptr<TZmDC> SceneImage, ScreenImage, PickImage;
  std::unique_ptr<TZmDC> LabelImage;
  std::unique_ptr<TZmDC> PickBase;  // the pick map's bodies, without handles
  bool PickBaseValid = false;  // labels below full opacity are drawn here, then mixed in
  TZmComponentRefs Selection, BandList, PickList, HandleList;
  TZmObjectSnap Snap;
  int32_t BandMode = 0, DragMode = 0;
  bool Moved = false;
  int32_t PointCount = 0;
  std::vector<QPoint> Points = std::vector<QPoint>(1024);
  int32_t PasteCount = 0;
  int32_t HandleKind = 0;
  TZmComponent* HandleObject = nullptr;
  bool FreeDrag = false;  // Alt held while dragging: the selection moves without snapping
  uint32_t ClipboardOwner = 0;  // an id of this window, written into copies
  // Where the canvas hint should appear and where it was last shown (screen).
  QPoint HintPos{-1, -1}, LastHintPos{-1, -1};
  QString CanvasHint;
  QTimer* TimerHint;
  // The mouse is outside the model picture: object and key texts are shown.
  bool MouseOutside = true;

  QGroupBox *gbxCaption, *gbxOption;
  QScrollArea* sbxEdit;
  TZmModelPicture* imgEdit;
  TZmSceneCanvas* ccEdit;
  TZmBindingOverlay* plOverlay;
  QCheckBox* ckbShowgrid;
  // Where the model picture's top-left corner lies in the editing area's
  // content (the picture is centred when the area is the larger).
  QPoint PictureOrigin() const;

protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  friend class TZmSceneCanvas;
  friend class TZmModelPicture;
  void Reset();
  void Layout();
  void ApplyZoom(int32_t zoom, QPoint anchor);
  void SetReadout(const QString& text);
  void DrawBackground(TZmDC& dc);
  void RedrawScene();
  void DrawHandles();
  void DrawObjectHandles(TZmComponent* c, bool highlighted);
  // Draws the pick map: the bodies anew (the scene changed), or the bodies of
  // last time with the handles of a new selection.
  void RebuildPick(bool bodies);
  // Redraws what a new selection changes: the handles, over the scene as it was.
  void RefreshSelection();
  void SelectionChanged();
  void RebuildSnap(bool exceptSelection);
  void ApplyBand();
  TZmRectValue SelectionBounds();
  QPoint SnapMove(const TZmRectValue& b, QPoint d, std::vector<int32_t>* cols, std::vector<int32_t>* rows) const;
  QPoint SnapResize(const TZmRectValue& b, int32_t kind, QPoint d, std::vector<int32_t>* cols, std::vector<int32_t>* rows) const;
  QPoint ClampMove(const TZmRectValue& b, QPoint d) const;
  void Preview(int32_t handle, QPoint d, const TZmRectValue& shown, const std::vector<int32_t>& cols,
               const std::vector<int32_t>& rows);
  void CommitMove(int32_t handle, QPoint d);
  // The scene's record before an edit; the selection then is kept for the step.
  TZmSnapshot BeginEdit();
  void Commit(const TZmSnapshot& before);
  void ShowRect(const TZmRectValue& r);
  // Drawing tools.
  void ToolDown(QPoint p, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);
  void ToolMove(QPoint p, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);
  void ToolUp(QPoint p, Qt::KeyboardModifiers mods);
  void StartDrawing();
  void ToolPreview(int32_t n);
  void ToolPlace(int32_t n, bool backToCursor);
  std::vector<TZmDCPoint> ToolPoints(int32_t n) const;
  void ShowHint();
  // The page for the selection: the one selected object, the scene when
  // none is selected, nothing for several.
  void ShowPage();

  QString ReadoutText;
  std::vector<size_t> EditSelection;  // the selection when the edit began
  // The binding texts of every object and bound key, placed apart.
  friend class TZmBindingOverlay;
  QSize PreviewSize;  // of the object a drawing tool shows, for the read-out
};
