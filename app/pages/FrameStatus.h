#pragma once
// The state list of a lamp, a button or a multi-state input, embedded in
// the object's page: the states with their conditions and texts, adding,
// deleting, copying and ordering them, and a side panel with the selected
// state's picture (a file or the picture library) and text settings. Every
// edit goes through the owning page as one undo step.
#include <QWidget>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class TFrameObject;
class TZmDynamicPanel;
class TZmPictureChooser;
class TZmStatusInf;
class TZmStatusInfs;
class TZmTextControls;

class TFrameStatus : public QWidget {
  Q_OBJECT
public:
  // Buttons: two states at most, no conditions. Lamps: any number, with
  // condition and value. Multi-state inputs: any number, value only.
  enum Mode { Buttons = 0, Lamps = 1, MultiState = 2 };
  // The side panel's width when open.
  static constexpr int kSideWidth = 400;

  explicit TFrameStatus(TFrameObject* owner, QWidget* parent = nullptr);
  ~TFrameStatus() override;
  // Shows the list (none: empty and disabled).
  void Bind(TZmStatusInfs* list, Mode mode);
  TZmStatusInf* Selected() const;
  int SelectedIndex() const;
  void Select(int index);

  void Add();
  void Delete();
  void CopyState();
  void Move(int by);
  void CopyText();
  // Opens the side panel on a tab (0 picture, 1 text); -1 closes it.
  void ShowSide(int tab);
  // The selected state's picture: files imported in order, cleared, inverted.
  void LoadImages(const QStringList& files);
  void ClearImage();
  void InvertImage();
  void UpdateActions();

  TFrameObject* OwnerPage;
  TZmStatusInfs* List = nullptr;
  Mode ListMode = Buttons;

  QToolBar* tbStatus;
  QAction *actAdd, *actDel, *actImage, *actText, *actCopy, *actMoveUp, *actMoveDown;
  QTreeWidget* lvStatus;
  QLabel *lblQuickText, *lblCondition;
  QLineEdit *edtQuickText, *edtConditionVar;
  QComboBox* cbxCondition;
  TZmDynamicPanel* dplSide;
  QTabWidget* pcSide;
  QWidget *tbsImage, *tbsText;
  QToolButton* btnCloseSide;
  QPushButton *btnLoad, *btnClear, *btnInverse, *btnCopyText;
  QLabel *lblImageLeft, *lblImageTop;
  QSpinBox *speImageLeft, *speImageTop;
  TZmPictureChooser* Pictures;
  std::unique_ptr<TZmTextControls> TextTab;

private:
  void Fill();
  void FillRow(int index);
  void ShowState();
  void Write(const std::string& key, const std::function<void()>& change);
  void ConditionValueEdited(const QString& text);
  void SelectionClicked();
  bool Loading = false;
  std::string ValueKept;  // the state's value when this run of typing began
};
