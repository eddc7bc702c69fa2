#pragma once
// A picture: its image from files or from the picture library, inverted or
// cleared.
#include "app/pages/ObjectPage.h"

class QPushButton;
class TZmPicture;
class TZmPictureChooser;

class TFramePicture : public TFrameObject {
  Q_OBJECT
public:
  explicit TFramePicture(QWidget* parent = nullptr);
  TZmPicture* Picture() const;
  // Files imported in order: the first becomes the image, the others
  // further images of its size.
  void LoadImages(const QStringList& files);

  QPushButton *btnLoad, *btnInverse, *btnClear;
  TZmPictureChooser* Pictures;

protected:
  bool Takes(TZmComponent* c) const override { return IsClass(c, "TZmPicture"); }
  void BindObject() override;
};

// Imports files into a bitmap of an object on `page` (scene-sized at most,
// in the model's format) as one step; says which file could not be read.
void ImportPictureFiles(TFrameObject* page, class TZmBitmap* bitmap, const QStringList& files);
