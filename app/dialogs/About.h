#pragma once
// The about box: the program's picture, name and version. Made on first
// use, kept, and shown without modality.
#include <QDialog>

class QLabel;
class QPushButton;

class TFormAbout : public QDialog {
  Q_OBJECT
public:
  explicit TFormAbout(QWidget* parent = nullptr);
  // Opens the maker's web address with the platform's handler.
  void OpenLink();
  QLabel *imgAbout, *lblMain, *lblText, *lblLink;
  QPushButton* btnOK;

protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
};
