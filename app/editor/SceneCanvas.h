#pragma once
// The widgets of the scene editor page: the canvas and the model picture.
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <vector>

class TFrameEditScene;

// ccEdit: the scene at the current zoom; mouse and keys go to the page.
class TZmSceneCanvas : public QWidget {
  Q_OBJECT
public:
  explicit TZmSceneCanvas(TFrameEditScene* page, QWidget* parent);

protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  bool event(QEvent* e) override;
  bool focusNextPrevChild(bool) override { return false; }  // arrow and tab keys stay here

private:
  TFrameEditScene* Page;
};

// imgEdit: the model's edit picture, with its keys.
class TZmModelPicture : public QWidget {
  Q_OBJECT
public:
  explicit TZmModelPicture(TFrameEditScene* page, QWidget* parent);

protected:
  void paintEvent(QPaintEvent*) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;

private:
  TFrameEditScene* Page;
};


// What every object and bound key of the scene is bound to, as short texts
// laid over the whole editing area while the pointer is off the panel and
// nothing is selected. The texts are placed apart from each other inside
// the visible part of the area, each near its object with a line to it
// when it had to move away. The mouse passes through.
class TZmBindingOverlay : public QWidget {
  Q_OBJECT
public:
  explicit TZmBindingOverlay(TFrameEditScene* page, QWidget* parent);
  struct Label {
    QRect Box;      // where the text is drawn (editing-area content)
    QRect Anchor;   // the object or key it belongs to
    QStringList Lines;
  };
  // The texts as they are placed now (what paintEvent draws).
  std::vector<Label> Labels() const;
  // Places boxes of the given sizes near their anchors inside `area`,
  // apart from each other where the room allows; in anchor order.
  static std::vector<QRect> PlaceApart(const std::vector<QRect>& anchors, const std::vector<QSize>& sizes, const QRect& area);

protected:
  void paintEvent(QPaintEvent*) override;

private:
  TFrameEditScene* Page;
};
