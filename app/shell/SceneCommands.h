#pragma once
// The scene editor's commands in the main window: the View menu (zoom, the
// grid and snapping), the Arrange submenu of the Edit menu (align,
// distribute, same size), their tool bar, and the canvas's context menu.
// The zoom belongs to the user: it changes only by these commands (and is
// fitted once, the first time a project is looked at); it is remembered per
// project in the settings, as are the grid and snapping choices.
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <vector>

#include "app/editor/SceneEditor.h"

class QAction;
class QActionGroup;
class QMenu;
class QToolBar;
class QToolButton;
class TFormMain;
struct TZmAppSettings;

class TZmSceneCommands : public QObject {
  Q_OBJECT
public:
  explicit TZmSceneCommands(TFormMain* window);

  // The editor page was made: its zoom and right clicks come here.
  void Attach(TFrameEditScene* editor);
  // The editor shows a scene: the project's first gets its zoom.
  void SceneShown();
  // Enabled and checked states.
  void Update();
  // The context menu of the canvas at a scene point (where Paste puts the
  // clipboard) and a global position.
  void ShowCanvasMenu(QPoint scenePos, QPoint globalPos);
  // Builds the menu without showing it (what ShowCanvasMenu shows).
  QMenu* CanvasMenu(QPoint scenePos);
  // Puts the keyboard focus on the first field of the shown property page.
  void FocusPage();
  void WriteSettings(TZmAppSettings& settings);

  // The zoom remembered for a project file; 0 when none.
  int RememberedZoom(const QString& project) const;
  void RememberZoom(const QString& project, int zoom);
  // At most this many projects keep their zoom.
  static constexpr int kZoomsKept = 20;

  QAction *actZoomIn, *actZoomOut, *actZoom100, *actZoomFit;
  QAction *actShowGrid, *actSnapToGrid, *actSnapToObjects;
  std::vector<QAction*> GridSizes;  // actGrid2 .. actGrid20, data: the size
  QAction* Arrange[arrCount];
  QAction *actPasteHere, *actProperties, *actSceneProperties;
  QMenu *miView, *miGridSize, *miArrange, *pmCanvas;
  QToolBar* tbScene;
  QToolButton *btnAlign, *btnSameSize;

private:
  TFrameEditScene* Editor() const;
  void SetGrid(int size);
  void ApplyOptions();

  TFormMain* W;
  QActionGroup* GridGroup;
  QPoint MenuPoint;           // the scene point of the last right click
  bool ZoomChosen = false;    // the open project's zoom has been set
  bool UserZoom = false;      // the user changed it since
  QString ZoomFile;           // the file the zoom is remembered under
  QStringList Zooms;          // "zoom|path", the latest first
};
