#pragma once
// The base of the pages of screen objects. A page edits one object of its
// class that lies on a scene: every control writes straight into the
// object as one undo step of that scene, and the scene editor shows the
// change at once. Shared here: the address fields (an edit box with the
// picker's button) that store a text only when it will compile, so the
// object keeps its last good binding, and the rule that grows an object to
// fit its text.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/pages/FrameBase.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class TZmComponent;
class TZmModel;
class TZmMultiText;

// What an address field takes.
enum class TZmAddressKind {
  Value,   // a value read: an address, a constant or an expression
  Target,  // where a value is written: one address
  Text,    // the first register of a text: one word address
};

struct TZmAddressField {
  QLineEdit* Edit = nullptr;
  QToolButton* Button = nullptr;
  TZmAddressKind Kind = TZmAddressKind::Value;
  // The stored text in the bound object, its data type and (for texts) the
  // number of registers it covers.
  std::function<std::string*()> Text;
  std::function<int32_t()> DataType;
  std::function<int32_t()> Count;
  // A write field that follows this read field while both show one text.
  TZmAddressField* Follower = nullptr;
  QString Shown;     // the text before the edit being handled
  std::string Kept;  // what the object held when this run of typing began
  std::string Key;
};

class TFrameObject : public TFrameBase {
  Q_OBJECT
public:
  TFrameObject(const char* name, int designHeight, QWidget* parent);
  QString GetCaption() override;
  // Refuses objects of other classes and objects outside a scene; then the
  // page fills its controls (BindObject).
  bool Bind() override;
  TZmComponent* Component() const;
  TZmScene* ObjectScene() const { return Scene; }
  const TZmModel* Model() const;

  // A change of the object as one undo step of its scene. Changes with the
  // same non-empty key in a row (typing into one field) make one step.
  void Write(const std::string& key, const std::function<void()>& change);
  // Grows the object's rectangle so that the entry's text (or `shown` in
  // its place) fits with `margin` on each side; never shrinks it.
  void FitToText(TZmMultiText* entry, int32_t margin, const std::string& shown = {});

  // An address field with its label, edit box and picker button.
  TZmAddressField* AddressField(const char* edit, const char* button, TZmAddressKind kind,
                                std::function<std::string*()> text, std::function<int32_t()> dataType);
  // An address field of an edit box and a picker button made elsewhere (an
  // embedded part of the page).
  TZmAddressField* AdoptAddressField(QLineEdit* edit, QToolButton* button, TZmAddressKind kind,
                                     std::function<std::string*()> text, std::function<int32_t()> dataType);
  // The same with the edit's label, placed in a row of `g` from `column`:
  // label, edit, button. The button is named like the edit, "btn" for "edt".
  TZmAddressField* AddressRow(QGridLayout* g, int row, int column, const char* edit, TZmAddressKind kind,
                              std::function<std::string*()> text, std::function<int32_t()> dataType);
  // A data type box from a numbered list writing *type.
  QComboBox* TypeBox(const char* name, int list, std::function<uint32_t*()> type);
  // `write` follows `read` while both show the same text.
  static void Follow(TZmAddressField* read, TZmAddressField* write) { read->Follower = write; }
  // Every address field shows what the object holds.
  void LoadAddresses();
  // Whether a text compiles in a field; `bad` the part that does not.
  bool Compiles(const TZmAddressField& field, const std::string& text, std::string* bad) const;
  std::vector<std::unique_ptr<TZmAddressField>> Addresses;

protected:
  // The page's class of object.
  virtual bool Takes(TZmComponent* c) const = 0;
  virtual void BindObject() = 0;
  void AddressEdited(TZmAddressField& field, const QString& text);
  void ShowAddress(TZmAddressField& field, const QString& text);
  // After a change of a data type: a text a field holds back that compiles
  // now is stored, and every field shows whether its text compiles.
  void RecheckAddresses();
  // Fills the type boxes from the object.
  void LoadTypeBoxes();
  struct TypeBinding {
    QComboBox* Box;
    int List;
    std::function<uint32_t*()> Type;
  };
  std::vector<TypeBinding> TypeBoxes;

  TZmScene* Scene = nullptr;
};

// True when the object is exactly of the named class.
bool IsClass(const TZmComponent* c, const char* className);
// An edit box that turns what is typed into upper case.
void UpperCaseField(QLineEdit* edit);
