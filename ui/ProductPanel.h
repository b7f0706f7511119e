#pragma once
// Panel2, the product panel at the top right: logo, name, maker, web link, donate button.
#include "GradientPanel.h"
#include "LinkLabel.h"

#include <QToolButton>

namespace tarvelo {

struct TProductPanel {
  TGradientPanel* Panel2;
  QLabel* Image1;
  QLabel* lblTarvelo;
  QLabel* Label3;
  TLinkLabel* lblWebSite;
  QToolButton* btnDonate;
};

TProductPanel BuildProductPanel(QWidget* parent, const QString& webSite);

}  // namespace tarvelo
