#pragma once
// The picture library as the picture pages show it: one tab per group, the
// group's pictures as thumbnails in a grid of a given number of columns
// with as many rows as the group needs. A click on a picture hands it to
// the page, which imports it.
#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

class QScrollArea;
class QTabBar;
class TZmCellGrid;
class TZmPictureItem;

class TZmPictureChooser : public QWidget {
  Q_OBJECT
public:
  TZmPictureChooser(QWidget* parent, const char* tabsName, const char* gridName, int columns);
  // Reads the groups of the library anew (the data folder was loaded again).
  void Fill();
  void ShowGroup(int group);
  // As a click on picture `index` of the shown group.
  void Pick(int index);
  int Group() const;

  QTabBar* tsGroups;
  QScrollArea* sbxPictures;
  TZmCellGrid* dgPictures;
  int Columns;
  std::function<void(const TZmPictureItem&)> OnPick;

private:
  std::vector<QImage> Thumbnails;  // of the shown group
};
