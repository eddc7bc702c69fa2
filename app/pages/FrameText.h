#pragma once
// A text display: how the characters lie in the registers, how many there
// are, the first register, and the font, alignment, inverse video, wrap and
// scrolling.
#include <memory>

#include "app/pages/ObjectPage.h"

class QComboBox;
class TZmText;
class TZmTextControls;

class TFrameText : public TFrameObject {
  Q_OBJECT
public:
  explicit TFrameText(QWidget* parent = nullptr);
  ~TFrameText() override;
  TZmText* TextObject() const;

  QComboBox *cbxFormat, *cbxStrLen;
  TZmAddressField* edtRead;
  std::unique_ptr<TZmTextControls> Texts;

protected:
  bool Takes(TZmComponent* c) const override { return IsClass(c, "TZmText"); }
  void BindObject() override;
  void Fit();
};
