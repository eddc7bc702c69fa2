/*
 * Shows the global picture library as a tab bar of groups above a scrolling grid of thumbnails.
 * Changing tabs calls ShowGroup, which loads and shrinks each picture of that group and sizes the
 * grid to hold them. The grid's DrawCell paints from the Thumbnails vector, and its OnPick goes
 * through Pick to the chooser's own OnPick with the library item. Tabs are built only in Fill, so
 * Fill must run again when the library's groups change.
 */
#include "app/pages/PictureChooser.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QVBoxLayout>

#include "app/pages/CellGrid.h"
#include "graphics/Picture.h"
#include "graphics/PictureLibrary.h"

namespace {
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
// Each cell is the thumbnail side plus 4 pixels, leaving room around the centered thumbnail.
constexpr int kCell = kThumbnailSide + 4;
}  // namespace

TZmPictureChooser::TZmPictureChooser(QWidget* parent, const char* tabsName, const char* gridName, int columns)
    : QWidget(parent), Columns(columns)
{
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  tsGroups = new QTabBar(this);
  tsGroups->setObjectName(QLatin1String(tabsName));
  tsGroups->setExpanding(false);
  tsGroups->setDrawBase(true);
  // A group with more pictures than the page has room for scrolls.
  sbxPictures = new QScrollArea(this);
  sbxPictures->setFrameShape(QFrame::NoFrame);
  sbxPictures->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sbxPictures->setWidgetResizable(false);
  sbxPictures->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The grid is made without a parent; setWidget gives ownership to the scroll area. With
  // widgetResizable off, the grid keeps its own size and scrolls vertically.
  dgPictures = new TZmCellGrid(nullptr, gridName, columns, 0, QSize(kCell, kCell));
  sbxPictures->setWidget(dgPictures);
  // Room for every column, one frame pixel and the vertical scroll bar, so no column is cut off
  // while the horizontal bar is off.
  sbxPictures->setMinimumWidth(columns * kCell + 1 + sbxPictures->verticalScrollBar()->sizeHint().width());
  sbxPictures->setMinimumHeight(kCell + 1);
  column->addWidget(tsGroups);
  column->addWidget(sbxPictures, 1);
  dgPictures->DrawCell = [this](QPainter& p, const QRect& r, int n) {
    // An index past the loaded images, or a picture that failed to load, leaves its cell blank.
    if (n < 0 || static_cast<size_t>(n) >= Thumbnails.size() || Thumbnails[n].isNull()) return;
    const QImage& t = Thumbnails[n];
    p.drawImage(r.left() + (r.width() - t.width()) / 2, r.top() + (r.height() - t.height()) / 2, t);
  };
  dgPictures->OnPick = [this](int n) { Pick(n); };
  connect(tsGroups, &QTabBar::currentChanged, this, [this](int g) { ShowGroup(g); });
  Fill();
}

void TZmPictureChooser::Fill()
{
  // Tab signals are blocked so removing and adding tabs does not run ShowGroup on each change;
  // ShowGroup is called once at the end.
  const QSignalBlocker block(tsGroups);
  while (tsGroups->count() > 0) tsGroups->removeTab(0);
  const TZmPictureLibrary& lib = TZmPictureLibrary::Global();
  for (size_t g = 0; g < lib.GroupCount(); ++g) tsGroups->addTab(Q(lib.Group(static_cast<int32_t>(g))->Name));
  tsGroups->setVisible(tsGroups->count() > 0);
  ShowGroup(tsGroups->count() > 0 ? 0 : -1);
}

int TZmPictureChooser::Group() const { return tsGroups->currentIndex(); }

void TZmPictureChooser::ShowGroup(int group)
{
  Thumbnails.clear();
  const TZmPictureGroup* g = TZmPictureLibrary::Global().Group(group);
  const int count = g ? static_cast<int>(g->ItemCount()) : 0;
  for (int i = 0; i < count; ++i) {
    TZmPictureData picture, thumbnail;
    std::string error;
    QImage image;
    if (LoadPictureFile(TZmPictureLibrary::Global().FullPath(*g->Item(i)), picture, error)) {
      ThumbnailOf(picture, thumbnail);
      // .copy() detaches the image from thumbnail's buffer, which is freed at the end of each
      // iteration. A failed load pushes a null image, so indexes stay aligned with the group's
      // items.
      image = QImage(reinterpret_cast<const uchar*>(thumbnail.Pixels.data()), thumbnail.Width, thumbnail.Height,
                     thumbnail.Width * 4, QImage::Format_ARGB32)
                  .copy();
    }
    Thumbnails.push_back(image);
  }
  // As many rows as the group needs to show every picture.
  dgPictures->SetGrid(Columns, (count + Columns - 1) / Columns);
  // The scroll area does not resize its widget, so the grid is resized to its hint after SetGrid
  // changes the row count.
  dgPictures->resize(dgPictures->sizeHint());
  dgPictures->SetCount(count);
  dgPictures->SetSelected(-1);
}

void TZmPictureChooser::Pick(int index)
{
  // The index is resolved against the current tab's group; with no item or no handler, nothing
  // happens.
  const TZmPictureGroup* g = TZmPictureLibrary::Global().Group(Group());
  const TZmPictureItem* item = g ? g->Item(index) : nullptr;
  if (item && OnPick) OnPick(*item);
}
