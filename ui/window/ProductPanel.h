#pragma once
// panProduct, the product panel at the top right: logo, name, maker, web link, donate button. Where
// the window is narrow it gives way to the scan panel: first the donate button's caption goes,
// then the texts, then the whole panel.
#include "GradientPanel.h"
#include "LinkLabel.h"

#include <QToolButton>

namespace tarvelo {

struct TProductPanel {
  TGradientPanel* panProduct;
  QLabel* imLogo;
  QWidget* Texts;  // holds lblTarvelo, lblMaker and lblWebSite
  QLabel* lblTarvelo;
  QLabel* lblMaker;
  TLinkLabel* lblWebSite;
  QToolButton* btnDonate;
};

TProductPanel BuildProductPanel(QWidget* parent, const QString& webSite);
// Shows as much of the panel as fits in width and returns the width it then takes (0: hidden).
int FitProductPanel(const TProductPanel& p, int width);
// The width of its smallest form: the logo, and the donate button without its caption.
int SmallestProductPanel(const TProductPanel& p);

}  // namespace tarvelo
