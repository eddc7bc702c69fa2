#pragma once
// The property-page contract. A page is made once per class, reused for
// every object of its kind, and shown in a host of the main window: Attach
// binds it to an object (and the tree node showing it), Bind fills the
// controls, and each control writes its change straight into the object as
// one undo step (Edit, EditScene). Update puts the page's caption on its
// group box and, when the page came from the tree, on the node, so renaming
// on a page renames the node at once.
#include <QList>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

class QAction;
class QGroupBox;
class QLineEdit;
class QTreeWidgetItem;
class TZmHMI;
class TZmPersistent;
class TZmScene;
class TFrameBase;

// What a page needs of the window that hosts it.
class TZmPageSite {
public:
  virtual ~TZmPageSite() = default;
  virtual TZmHMI* Project() = 0;
  // Runs a change of the project as one undo step and marks the project
  // modified. Consecutive changes with the same non-empty key (typing in
  // one field) make one step.
  virtual void PageEdit(const std::string& key, const std::function<void()>& change) = 0;
  // The same for a change that stays inside one scene.
  virtual void PageSceneEdit(TZmScene* scene, const std::string& key, const std::function<void()>& change) = 0;
  // A change made outside PageEdit: the project is marked modified.
  virtual void MarkModified() = 0;
  // The scene editor shows the scene anew when it is showing it.
  virtual void SceneChanged(TZmScene* scene) = 0;
  // A project object the page created: its node is made, selected and
  // scrolled to the top, so the new object's pages show.
  virtual void ObjectCreated(TZmPersistent* object) = 0;
  // A project object is about to be destroyed: every view lets go of it and
  // its node goes.
  virtual void AboutToDestroy(TZmPersistent* object) = 0;
  virtual bool SelectNode(TZmPersistent* object) = 0;
  // The page changed its design height while shown: the host follows.
  virtual void PageResized(TFrameBase* page) = 0;
  // The shared address picker for an address field; true when it wrote one.
  virtual bool PickAddress(QLineEdit* edit) = 0;
  // The shared scaling calculator; true with both results when confirmed.
  // The data type (0 to 7) sets the raw range the calculator allows.
  virtual bool Calculate(QString& offset, QString& scale, int32_t dataType) = 0;
  // The project's file; empty while it has none (never saved).
  virtual QString ProjectFile() { return {}; }
};

class TFrameBase : public QWidget {
  Q_OBJECT
public:
  // name: the page's path name in the form texts ("FrameHMI").
  TFrameBase(const char* name, int designHeight, QWidget* parent = nullptr);

  int DesignHeight = 0;
  int DesignWidth = 0;
  TZmPersistent* Bound = nullptr;
  QTreeWidgetItem* Node = nullptr;
  bool Loading = false;
  TZmPageSite* Site = nullptr;
  QGroupBox* gbxCaption;

  // The group box caption (and node text): the node's text by default.
  virtual QString GetCaption();
  // The node's picture; -1 keeps it.
  virtual int GetImageIndex() { return -1; }
  // Reads Bound into the controls; false refuses the object.
  virtual bool Bind() = 0;
  // After a change of the object: project pages show the new caption.
  virtual void Changed() { Update(); }
  // The commands of the page the tree's context menu offers for its node.
  virtual QList<QAction*> NodeActions() { return {}; }
  // The field that names the object (the tree's Rename goes there).
  virtual QWidget* NameField() { return nullptr; }
  // Enabled states of the page's commands.
  virtual void UpdateActions() {}

  void Update();
  // Binds the page to an object in a host; false (page unbound) when Bind refuses.
  bool Attach(QWidget* host, TZmPersistent* object, QTreeWidgetItem* node);
  // Hides the page and lets go of its object.
  void Detach();
  // Tells the window the project changed (nothing while Bind fills the controls).
  void MarkModified(bool modified);
  void SceneChanged(TZmScene* scene);
  // A change of the object from a control, as one undo step; nothing while
  // Bind fills the controls or when no object is bound.
  void Edit(const std::string& key, const std::function<void()>& change);
  void EditScene(TZmScene* scene, const std::string& key, const std::function<void()>& change);
  // The project the bound object belongs to.
  TZmHMI* Project() const;
  // The height the host gives the page: its design height, or what its
  // controls need in a larger language font.
  int HostHeight() const;

  // Runs f with Loading set, so controls filled meanwhile write nothing.
  template <typename F>
  void Load(F&& f)
  {
    const bool was = Loading;
    Loading = true;
    f();
    Loading = was;
  }
};
