/*
 * Builds the about box: a picture painted at run time, the name and version in a doubled bold
 * font, a wrapped text label, an underlined link label and an OK button that accepts. The link
 * label holds plain text, so the dialog filters that label's events and hands a mouse release to
 * OpenLink. OpenLink opens the address from the same text number the label shows.
 * TranslateComponent runs last, after every named child exists.
 */
#include "app/dialogs/About.h"

#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/shell/LanguageUi.h"

namespace {
// Number of the language text holding the web address; the link label and OpenLink both read it,
// so the shown and the opened address match.
enum : int { kWebAddress = 1107 };

// The program's picture: a panel with a screen and two rows of keys.
QPixmap AboutPicture()
{
  // The same 105 by 105 as the label that shows it, so the picture fills the label exactly.
  QPixmap pm(105, 105);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(QColor(40, 45, 55), 2));
  p.setBrush(QColor(70, 75, 85));
  p.drawRoundedRect(QRectF(6, 14, 93, 78), 8, 8);
  p.setBrush(QColor(200, 220, 250));
  p.drawRect(QRectF(16, 22, 73, 40));
  p.setPen(QPen(QColor(40, 140, 60), 3));
  p.drawLine(QPointF(22, 52), QPointF(38, 38));
  p.drawLine(QPointF(38, 38), QPointF(52, 46));
  p.drawLine(QPointF(52, 46), QPointF(82, 30));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(215, 220, 230));
  // Five keys per row, 15 apart and 11 wide, leaving 4-pixel gaps; the last key ends at 16 + 4 *
  // 15 + 11 = 87, inside the screen's right edge at 89.
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i < 5; ++i) p.drawRoundedRect(QRectF(16 + i * 15, 68 + row * 11, 11, 7), 2, 2);
  p.end();
  return pm;
}
}  // namespace

TFormAbout::TFormAbout(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FormAbout"));
  MarkFormOwner(this);
  setModal(false);
  setFixedSize(514, 171);
  QFont f = font();
  f.setFamily(QStringLiteral("Tahoma"));
  setFont(f);
  auto* row = new QHBoxLayout(this);
  imgAbout = new QLabel(this);
  imgAbout->setObjectName(QStringLiteral("imgAbout"));
  imgAbout->setPixmap(AboutPicture());
  imgAbout->setFixedSize(105, 105);
  row->addWidget(imgAbout, 0, Qt::AlignTop);
  auto* column = new QVBoxLayout;
  lblMain = new QLabel(this);
  lblMain->setObjectName(QStringLiteral("lblMain"));
  QFont big = lblMain->font();
  big.setPointSize(big.pointSize() * 2);
  big.setBold(true);
  lblMain->setFont(big);
  // The version shows as 1.23: the minor number is printed as two hex digits.
  lblMain->setText(QString::asprintf("Kestrava v%d.%02x", 1, 35));
  column->addWidget(lblMain);
  lblText = new QLabel(this);
  lblText->setObjectName(QStringLiteral("lblText"));
  lblText->setWordWrap(true);
  column->addWidget(lblText);
  lblLink = new QLabel(this);
  lblLink->setObjectName(QStringLiteral("lblLink"));
  QFont link = lblLink->font();
  link.setUnderline(true);
  lblLink->setFont(link);
  lblLink->setStyleSheet(QStringLiteral("QLabel { color: #1a4fb0; }"));
  lblLink->setCursor(Qt::PointingHandCursor);
  lblLink->setText(Text(kWebAddress));
  // The label is plain text; a click (or a key on it) opens the address.
  lblLink->installEventFilter(this);
  column->addWidget(lblLink);
  column->addStretch(1);
  btnOK = new QPushButton(this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  column->addWidget(btnOK, 0, Qt::AlignRight);
  row->addLayout(column, 1);
  TranslateComponent(this);
}

void TFormAbout::OpenLink()
{
  const QUrl url(Text(kWebAddress), QUrl::StrictMode);
  // Only text that parses strictly as an address with an http or https scheme is opened; any other
  // text, empty included, does nothing.
  if (url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
    QDesktopServices::openUrl(url);
}

bool TFormAbout::eventFilter(QObject* watched, QEvent* e)
{
  // Only a mouse-button release on the link is taken, and it is consumed; every other event goes
  // to the base filter.
  if (watched == lblLink && e->type() == QEvent::MouseButtonRelease) {
    OpenLink();
    return true;
  }
  return QDialog::eventFilter(watched, e);
}
