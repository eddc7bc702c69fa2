/*
 * Lets the picture's image come from files or from the global picture library, and lets it be
 * inverted or cleared. Each change to the image runs inside Write, so it is one step. A failed
 * load shows a warning naming the file or library item with the error text. ImportPictureFiles is
 * a free function, so any page holding a bitmap can use it.
 */
#include "app/pages/FramePicture.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QTabBar>

#include "app/pages/PageSupport.h"
#include "app/pages/PictureChooser.h"
#include "app/shell/LanguageUi.h"
#include "app/shell/Prompts.h"
#include "devices/Model.h"
#include "graphics/Bitmap.h"
#include "graphics/PictureLibrary.h"
#include "model/Controls.h"
#include "model/Scenes.h"

namespace {
enum : int { kCaption = 1000, kPictureFailed = 2075, kPictureFilter = 2076 };
std::string Utf8(const QString& s) { return s.toUtf8().toStdString(); }
}  // namespace

void ImportPictureFiles(TFrameObject* page, TZmBitmap* bitmap, const QStringList& files)
{
  // Nothing happens without a page, bitmap, scene, model and at least one file. All files load
  // inside one Write, so a batch is a single step.
  TZmScene* scene = page ? page->ObjectScene() : nullptr;
  const TZmModel* model = page ? page->Model() : nullptr;
  if (!bitmap || !scene || !model || files.isEmpty()) return;
  std::string failed, why;
  page->Write({}, [&] {
    for (const QString& f : files) {
      std::string error;
      // Each file is tried even after a failure, but only the first failure's name and error are
      // kept. For example, if the second and fourth files fail, only the second is reported.
      if (!bitmap->LoadImage(Utf8(f), model->ColorFormat, scene->Width(), scene->Height(), error) && failed.empty()) {
        failed = Utf8(f);
        why = error;
      }
    }
  });
  // The warning is shown after Write has returned.
  if (!failed.empty()) MessageBoxText(FormatText(kPictureFailed, {failed, why}), kCaption, ZmMb::Ok | ZmMb::IconWarning);
}

TFramePicture::TFramePicture(QWidget* parent) : TFrameObject("FramePicture", 150, parent)
{
  QGridLayout* g = PageGrid(gbxCaption);
  btnLoad = new QPushButton(gbxCaption);
  btnLoad->setObjectName(QStringLiteral("btnLoad"));
  btnInverse = new QPushButton(gbxCaption);
  btnInverse->setObjectName(QStringLiteral("btnInverse"));
  btnClear = new QPushButton(gbxCaption);
  btnClear->setObjectName(QStringLiteral("btnClear"));
  Pictures = new TZmPictureChooser(gbxCaption, "tsPictures", "dgPictures", 16);
  g->addWidget(btnLoad, 0, 0);
  g->addWidget(btnInverse, 1, 0);
  g->addWidget(btnClear, 2, 0);
  g->addWidget(Pictures, 0, 1, 4, 1, Qt::AlignLeft | Qt::AlignTop);
  g->setColumnStretch(2, 1);
  g->setRowStretch(3, 1);
  connect(btnLoad, &QPushButton::clicked, this, [this] {
    // With no picture bound, Load does nothing. A cancelled dialog passes an empty list, which
    // ImportPictureFiles ignores.
    if (!Picture()) return;
    LoadImages(Prompts().OpenFileNames(this, QString(), Text(kPictureFilter)));
  });
  connect(btnInverse, &QPushButton::clicked, this, [this] {
    if (TZmPicture* p = Picture()) Write({}, [&] { p->Image->InvertImage(); });
  });
  connect(btnClear, &QPushButton::clicked, this, [this] {
    if (TZmPicture* p = Picture()) Write({}, [&] { p->Image->ClearImage(); });
  });
  Pictures->OnPick = [this](const TZmPictureItem& item) {
    TZmPicture* p = Picture();
    // A pick is ignored while Loading is set, or when the picture, scene or model is missing.
    if (Loading || !p || !Scene || !Model()) return;
    std::string error;
    bool ok = true;
    // ok is set inside the step; the message for a failed pick is shown after it.
    Write({}, [&] { ok = TZmPictureLibrary::Global().Pick(item, *p->Image, Model()->ColorFormat, Scene->Width(), Scene->Height(), error); });
    if (!ok)
      MessageBoxText(FormatText(kPictureFailed, {TZmPictureLibrary::Global().FullPath(item), error}), kCaption,
                     ZmMb::Ok | ZmMb::IconWarning);
  };
}

TZmPicture* TFramePicture::Picture() const { return dynamic_cast<TZmPicture*>(Bound); }

void TFramePicture::LoadImages(const QStringList& files) { ImportPictureFiles(this, Picture() ? Picture()->Image : nullptr, files); }

void TFramePicture::BindObject()
{
  // The chooser is refilled only when its group count differs from the library's, so an unchanged
  // library is not rebuilt on every bind.
  if (Pictures->tsGroups->count() != static_cast<int>(TZmPictureLibrary::Global().GroupCount())) Pictures->Fill();
}
