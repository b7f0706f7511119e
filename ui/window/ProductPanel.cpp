/*
 * Builds the product panel once and then refits it to whatever width it is given. The build puts
 * logo, texts and donate button in one row, whose margins and spacing are read back when the
 * widths are worked out. Fitting and the smallest width share that calculation, so they agree on
 * what the last form needs. The fixed button sizes make the sums hold for both states of the
 * caption.
 */
#include "ProductPanel.h"

#include "PanelLayout.h"
#include "Pictures.h"
#include "ProductInfo.h"

#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>

namespace tarvelo {

namespace {

constexpr int Margin = 5;
constexpr int LogoSize = 64;
constexpr int FullWidth = 382;  // all of it, as designed
constexpr QSize DonateSize(148, 70), DonateIconOnly(56, 70);

QString WebSiteCaption(const QString& address) {
  const QUrl url(address);
  // An address without a scheme parses as a bare path with an empty host, so it is shown whole.
  return url.host().isEmpty() ? address : url.host();
}

void SetDonateCaption(QToolButton* button, bool caption) {
  button->setToolButtonStyle(caption ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
  button->setFixedSize(caption ? DonateSize : DonateIconOnly);
}

}  // namespace

TProductPanel BuildProductPanel(QWidget* parent, const QString& webSite) {
  TProductPanel p{};
  p.panProduct = new TGradientPanel(Qt::white, QColor::fromRgb(WindowColour), false, parent);
  p.panProduct->setObjectName(QStringLiteral("panProduct"));
  QWidget* w = p.panProduct;

  p.imLogo = new QLabel(w);
  p.imLogo->setObjectName(QStringLiteral("imLogo"));
  p.imLogo->setFixedSize(LogoSize, LogoSize);
  // A container of their own lets one setVisible call hide or show all three lines.
  p.Texts = new QWidget(w);
  p.Texts->setObjectName(QStringLiteral("ProductTexts"));
  p.lblTarvelo = new QLabel(ProductCaption, p.Texts);
  p.lblTarvelo->setObjectName(QStringLiteral("lblTarvelo"));
  QFont title = p.lblTarvelo->font();
  title.setBold(true);
  title.setPixelSize(13);
  p.lblTarvelo->setFont(title);
  // The zero positions here and below do not last: the layout that takes the labels places them.
  p.lblMaker = PlaceLabel(p.Texts, "lblMaker", MakerLine, 0, 0);
  p.lblWebSite = Place(new TLinkLabel(WebSiteCaption(webSite), p.Texts), "lblWebSite", 0, 0);
  auto* texts = new QVBoxLayout(p.Texts);
  texts->setContentsMargins(0, 7, 0, 0);  // the name at y 11, the lines 20 apart
  texts->setSpacing(0);
  for (QLabel* l : {p.lblTarvelo, p.lblMaker, static_cast<QLabel*>(p.lblWebSite)}) {
    l->setFixedHeight(20);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    texts->addWidget(l);
  }
  texts->addStretch(1);

  p.btnDonate = new QToolButton(w);
  p.btnDonate->setObjectName(QStringLiteral("btnDonate"));
  p.btnDonate->setText(QStringLiteral("Help us make Tarvelo better!"));
  p.btnDonate->setToolTip(QStringLiteral("Help support Tarvelo development by making a donation"));
  p.btnDonate->setIcon(QIcon(Picture(QStringLiteral("donate"), 40)));
  p.btnDonate->setIconSize(QSize(40, 40));
  SetDonateCaption(p.btnDonate, true);
  QFont small = p.btnDonate->font();
  small.setPixelSize(9);
  p.btnDonate->setFont(small);

  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(Margin, 1, Margin + 6, 0);
  row->setSpacing(Margin);
  row->addWidget(p.imLogo, 0, Qt::AlignTop);
  row->addWidget(p.Texts, 0);
  row->addStretch(1);
  row->addWidget(p.btnDonate, 0, Qt::AlignTop);
  p.imLogo->setContentsMargins(0, 3, 0, 0);
  return p;
}

namespace {

struct TPanelParts {
  int Logo, Texts, ShortDonate, Full;
  bool Donate;
};

TPanelParts PartsOf(const TProductPanel& p) {
  const QMargins m = p.panProduct->layout()->contentsMargins();
  const int spacing = p.panProduct->layout()->spacing();
  TPanelParts parts;
  // The logo's share carries both outer margins: 5 + 64 + 11 = 80. The other shares each add one
  // spacing of 5.
  parts.Logo = m.left() + LogoSize + m.right();
  parts.Texts = p.Texts->sizeHint().width() + spacing;
  // isHidden tells of the button's own state, so it still counts while the panel around it is
  // hidden.
  parts.Donate = !p.btnDonate->isHidden();
  parts.ShortDonate = parts.Donate ? DonateIconOnly.width() + spacing : 0;
  parts.Full = parts.Donate ? std::max(FullWidth, parts.Logo + parts.Texts + DonateSize.width() + spacing)
                            : parts.Logo + parts.Texts;
  return parts;
}

}  // namespace

int SmallestProductPanel(const TProductPanel& p) {
  const TPanelParts parts = PartsOf(p);
  return parts.Logo + parts.ShortDonate;
}

int FitProductPanel(const TProductPanel& p, int width) {
  const TPanelParts parts = PartsOf(p);
  const int logo = parts.Logo, texts = parts.Texts, full = parts.Full, shortDonate = parts.ShortDonate;
  const bool donate = parts.Donate;
  struct TChoice {
    int Width;
    bool Texts, Caption;
  };
  // Widest first, so the first that fits shows the most. With texts 130 wide and the button
  // present, the widths are 382 (the floor, as 80 + 135 + 153 is 368), 276 and 141; a width of 300
  // gives the texts and the bare icon. Without the button, the first two are equal.
  const TChoice choices[] = {
      {full, true, true}, {logo + texts + shortDonate, true, false}, {logo + shortDonate, false, false}};
  for (const TChoice& c : choices) {
    if (c.Width > width) continue;
    p.Texts->setVisible(c.Texts);
    if (donate) SetDonateCaption(p.btnDonate, c.Caption);
    p.panProduct->show();
    return c.Width;
  }
  p.panProduct->hide();
  return 0;
}

}  // namespace tarvelo
