#pragma once
// A label: its text with font, size, alignment, flashing, inverse video,
// word wrap and scrolling, and its frame picked from the bevels.
#include <memory>

#include "app/pages/ObjectPage.h"

class QLabel;
class TZmCellGrid;
class TZmLabel;
class TZmTextControls;

class TFrameLabel : public TFrameObject {
  Q_OBJECT
public:
  explicit TFrameLabel(QWidget* parent = nullptr);
  ~TFrameLabel() override;
  TZmLabel* Label() const;

  std::unique_ptr<TZmTextControls> Texts;
  QLabel* lblBevel;
  TZmCellGrid* dgBevel;

protected:
  bool Takes(TZmComponent* c) const override { return IsClass(c, "TZmLabel"); }
  void BindObject() override;
};

// The bevel picker of framed objects: the 15 frames of the library, drawn
// in the model's colours; a pick sets the low 16 bits of the bevel's ID.
TZmCellGrid* MakeBevelPicker(TFrameObject* page, std::function<class TZmBevelInf*()> bevel);
