#pragma once
// A number display: the type and address of its value, how the number is
// shown (format, digits, leading zeros) and its font, alignment, inverse
// video, wrap and scrolling. The number entry's page builds on it.
#include <memory>

#include "app/pages/ObjectPage.h"

class QGridLayout;
class TZmDisplayNumInf;
class TZmMultiText;
class TZmNumberControls;
class TZmNum;
class TZmReadValue;
class TZmTextControls;

class TFrameNum : public TFrameObject {
  Q_OBJECT
public:
  explicit TFrameNum(QWidget* parent = nullptr);
  ~TFrameNum() override;
  TZmNum* Num() const;

  std::unique_ptr<TZmNumberControls> Number;
  std::unique_ptr<TZmTextControls> Texts;
  TZmAddressField* edtRead;

protected:
  // formatList: the data types offered.
  TFrameNum(const char* name, int designHeight, int formatList, QWidget* parent);
  bool Takes(TZmComponent* c) const override { return IsClass(c, "TZmNum"); }
  void BindObject() override;
  // What the page edits of its object.
  virtual TZmReadValue* Value() const;
  virtual TZmDisplayNumInf* NumberFormat() const;
  virtual TZmMultiText* Entry() const;
  virtual std::string Sample() const;
  // The number's text grows the object to fit (the "#" sample in its font).
  void Fit();
  QGridLayout* Grid;
};
