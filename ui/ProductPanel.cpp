/*
 * Builds the product panel from widgets at fixed places and returns plain pointers to them. The
 * panel belongs to the parent and the other widgets to the panel, so the pointers are valid only
 * as long as those live. Image1 is placed here without a picture.
 */
#include "ProductPanel.h"

#include "PanelLayout.h"
#include "Pictures.h"
#include "ProductInfo.h"

#include <QUrl>

namespace tarvelo {

namespace {

// An address without a scheme parses as a path with no host, and is then shown whole.
QString WebSiteCaption(const QString& address) {
  const QUrl url(address);
  return url.host().isEmpty() ? address : url.host();
}

}  // namespace

TProductPanel BuildProductPanel(QWidget* parent, const QString& webSite) {
  TProductPanel p{};
  p.Panel2 = new TGradientPanel(Qt::white, QColor::fromRgb(WindowColour), false, parent);
  p.Panel2->setObjectName(QStringLiteral("Panel2"));
  p.Panel2->setFixedWidth(382);
  QWidget* w = p.Panel2;

  p.Image1 = Place(new QLabel(w), "Image1", 5, 4, 64, 64);
  p.lblTarvelo = new QLabel(ProductCaption, w);
  QFont title = p.lblTarvelo->font();
  title.setBold(true);
  title.setPixelSize(13);
  // The font must be set before Place, which measures the text for the label's size.
  p.lblTarvelo->setFont(title);
  Place(p.lblTarvelo, "lblTarvelo", 74, 11);
  p.Label3 = PlaceLabel(w, "Label3", MakerLine, 74, 31);
  p.lblWebSite = Place(new TLinkLabel(WebSiteCaption(webSite), w), "lblWebSite", 74, 51);

  p.btnDonate = Place(new QToolButton(w), "btnDonate", 223, 1, 148, 70);
  p.btnDonate->setText(QStringLiteral("Help us make Tarvelo better!"));
  p.btnDonate->setToolTip(QStringLiteral("Help support Tarvelo development by making a donation"));
  p.btnDonate->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  p.btnDonate->setIcon(QIcon(Picture(QStringLiteral("donate"), 40)));
  p.btnDonate->setIconSize(QSize(40, 40));
  QFont small = p.btnDonate->font();
  small.setPixelSize(9);
  p.btnDonate->setFont(small);
  return p;
}

}  // namespace tarvelo
