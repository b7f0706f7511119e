#pragma once
// The About page: product, maker, what the program does, and the maker's other software.
#include "LinkLabel.h"

#include <QList>

namespace tarvelo {

struct TAboutPage {
  QWidget* panAbout;
  QLabel* Image2;
  QLabel* lblTarvelo2;
  QLabel* Label4;
  TLinkLabel* Label8;
  QLabel* Label21;
  TLinkLabel* OtherSoftwareImage;
  QList<TLinkLabel*> OtherSoftwareLinks;  // the maker's web pages, picture included
};

// Lays the page out inside tsAbout, scrolling when the window is small.
TAboutPage BuildAboutPage(QWidget* tsAbout, const QString& webSite);

}  // namespace tarvelo
