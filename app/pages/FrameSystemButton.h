#pragma once
// What a key of the panel does on a screen: the action, and on the tab of
// that action its settings (the bit, the value written, the screen, the
// function, the key code, the press and release values, the password
// screen). The page takes the height its action needs.
#include <memory>

#include "app/pages/ObjectPage.h"

class QComboBox;
class QStackedWidget;
class QWidget;
class TFrameSafe;
class TZmBtnSystem;
class TZmNumberControls;

class TFrameSystemButton : public TFrameObject {
  Q_OBJECT
public:
  explicit TFrameSystemButton(QWidget* parent = nullptr);
  ~TFrameSystemButton() override;
  TZmBtnSystem* Button() const;
  // The panel key it binds, and its action.
  QString GetCaption() override;
  // The height the page takes for an action, and its tab (-1: none).
  static int HeightFor(uint32_t type);
  static int TabFor(uint32_t type);
  // The page's height without the tabs.
  static constexpr int kBaseHeight = 52;

  QComboBox* cbxType;
  QStackedWidget* pcTabs;
  QWidget *tbsSetON, *tbsSetValue, *tbsJumpScreen, *tbsFun, *tbsKey, *tbsSetStatus, *tbsPwdPage;
  TZmAddressField* edtSetONAddress;
  std::unique_ptr<TZmNumberControls> SetValue;
  TZmAddressField *edtSetValueAddress, *edtSetValueRule, *edtSetValueMaxValue, *edtSetValueMinValue;
  QComboBox *cbxJumpScene, *cbxFun, *cbxKeyNormal, *cbxScene, *cbxPwdFormat;
  TZmAddressField *edtPressWriteAddr, *edtPressWriteValue, *edtReleaseWriteAddr, *edtReleaseWriteValue;
  TZmAddressField* edtPwdRead;
  TFrameSafe* SafeRow;

protected:
  bool Takes(TZmComponent* c) const override { return IsClass(c, "TZmBtnSystem"); }
  void BindObject() override;
  // The tab and height of the current action.
  void ShowForType();
  void Relayout();
};
