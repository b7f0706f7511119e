#pragma once
// The About page: product, maker, what the program does, and the maker's other software.
#include "LinkLabel.h"

#include <QList>

namespace tarvelo {

struct TAboutPage {
  QWidget* panAbout;
  QLabel* imAboutLogo;
  QLabel* lblTarvelo2;
  QLabel* lblAboutMaker;
  TLinkLabel* lblAboutWebSite;
  QLabel* lblDonateNote;
  QWidget* OtherSoftware;  // the section below the separator line, the line included
  TLinkLabel* OtherSoftwareImage;
  QList<TLinkLabel*> OtherSoftwareLinks;  // the maker's web pages, picture included
};

// Lays the page out inside tsAbout, scrolling when the window is small. Without a web site
// the page names none: its link and the other-software section stay hidden.
TAboutPage BuildAboutPage(QWidget* tsAbout, const QString& webSite);
// Shows the links that lead somewhere: the web site's, and the paragraph about the donate
// button only when there is a donation page.
void ShowWebLinks(TAboutPage& page, bool webSite, bool donation);

}  // namespace tarvelo
