/*
 * Builds the About page as a widget tree inside a given tab and returns pointers to the parts a
 * caller may change later. BuildAboutPage sets up the scroll area, the logo at the left and a text
 * column at the right; two helpers fill that column and note their widgets in the same TAboutPage.
 * ShowWebLinks runs last, since it uses pointers that both helpers set. The struct owns nothing:
 * the layouts give the widgets their parents under tsAbout, and the pointers hold only while those
 * widgets live.
 */
#include "AboutPage.h"

#include "ProductInfo.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tarvelo {

namespace {

// The label is made without a parent; the layout that the caller adds it to takes it over.
QLabel* Paragraph(const QString& text, bool bold = false) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  if (bold) {
    // font() gives a read-only font, so a copy is changed and set back on the label.
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
  }
  return label;
}

// The order of the addWidget calls is the order on the page, top to bottom. The link label is made
// even for an empty webSite, so that ShowWebLinks has a widget to hide.
void AddTextColumn(QVBoxLayout* column, TAboutPage& p, const QString& webSite) {
  p.lblTarvelo2 = Paragraph(ProductCaption, true);
  p.lblTarvelo2->setObjectName(QStringLiteral("lblTarvelo2"));
  p.lblAboutMaker = Paragraph(MakerLine);
  p.lblAboutMaker->setObjectName(QStringLiteral("lblAboutMaker"));
  p.lblAboutWebSite = new TLinkLabel(webSite);
  p.lblAboutWebSite->setObjectName(QStringLiteral("lblAboutWebSite"));
  p.lblDonateNote =
      Paragraph(QStringLiteral("Tarvelo is free for home use. If you use it at work, or if it saved you time, please "
                               "support its development with the \"Help us make Tarvelo better!\" button."));
  p.lblDonateNote->setObjectName(QStringLiteral("lblDonateNote"));
  p.lblDonateNote->setStyleSheet(QStringLiteral("color: blue"));
  // The casts give the braced list a single element type; QLabel and TLinkLabel pointers mixed
  // would not compile here.
  for (QWidget* w : {static_cast<QWidget*>(p.lblTarvelo2), static_cast<QWidget*>(p.lblAboutMaker),
                     static_cast<QWidget*>(p.lblAboutWebSite), static_cast<QWidget*>(p.lblDonateNote)})
    column->addWidget(w);
  column->addSpacing(8);
  column->addWidget(Paragraph(QStringLiteral("What is Tarvelo?"), true));
  column->addWidget(
      Paragraph(QStringLiteral("Tarvelo is a fast disk space analyser. It shows which files and folders use the most "
                               "space on your drives, sorted by size, so that you can see at once where the space has "
                               "gone and clean up.")));
  column->addWidget(
      Paragraph(QStringLiteral("WARNING: Take care not to remove any files that are required for the correct operation "
                               "of your PC! ")));
  column->addSpacing(8);
  column->addWidget(Paragraph(QStringLiteral("What makes Tarvelo so fast?"), true));
  column->addWidget(Paragraph(
      QStringLiteral("On NTFS drives Tarvelo reads the Master File Table directly from the disk, bypassing the "
                     "operating system, and rebuilds the whole folder tree from it in seconds instead of "
                     "visiting every folder one by one.")));
  column->addWidget(
      Paragraph(QStringLiteral("As of version 2.0, Tarvelo can now also scan non NTFS hard drives, network drives, USB "
                               "drives, and individual directories.")));
}

// One container holds the separator line and the row below it, so hiding OtherSoftware hides both
// at once.
void AddOtherSoftware(QVBoxLayout* column, TAboutPage& p, const QString& webSite) {
  p.OtherSoftware = new QWidget;
  p.OtherSoftware->setObjectName(QStringLiteral("OtherSoftware"));
  auto* section = new QVBoxLayout(p.OtherSoftware);
  section->setContentsMargins(0, 8, 0, 0);
  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  section->addWidget(line);
  auto* row = new QHBoxLayout;
  p.OtherSoftwareImage = new TLinkLabel;
  // The fixed size keeps the picture's place in the row whatever the label shows.
  p.OtherSoftwareImage->setFixedSize(48, 48);
  auto* heading = new TLinkLabel(QStringLiteral("More free tools from the Tarvelo developers"));
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  // With an empty webSite this sentence ends after "visit", which nobody sees because ShowWebLinks
  // then hides the section.
  auto* text = new TLinkLabel(QStringLiteral("Small utilities for keeping your disks tidy: visit ") + webSite);
  p.OtherSoftwareLinks = {p.OtherSoftwareImage, heading, text};
  auto* texts = new QVBoxLayout;
  texts->addWidget(heading);
  texts->addWidget(text);
  // Takes the spare height, so that both labels stay at the top beside the picture.
  texts->addStretch(1);
  row->addWidget(p.OtherSoftwareImage);
  row->addLayout(texts, 1);
  section->addLayout(row);
  column->addWidget(p.OtherSoftware);
}

}  // namespace

TAboutPage BuildAboutPage(QWidget* tsAbout, const QString& webSite) {
  // The braces set the pointers to null until the helpers fill them.
  TAboutPage p{};
  auto* scroll = new QScrollArea;
  auto* page = new QVBoxLayout(tsAbout);
  page->setContentsMargins(0, 0, 0, 0);
  page->addWidget(scroll);
  scroll->setFrameShape(QFrame::NoFrame);
  // Lets panAbout follow the width of the scroll area, so that the paragraphs wrap instead of
  // running out at the side.
  scroll->setWidgetResizable(true);
  p.panAbout = new QWidget;
  p.panAbout->setObjectName(QStringLiteral("panAbout"));
  p.panAbout->setBackgroundRole(QPalette::Base);
  // A plain child widget does not paint its background role unless it fills its background itself.
  p.panAbout->setAutoFillBackground(true);
  scroll->setWidget(p.panAbout);

  auto* row = new QHBoxLayout(p.panAbout);
  row->setContentsMargins(16, 16, 16, 16);
  row->setSpacing(16);
  p.imAboutLogo = new QLabel;
  p.imAboutLogo->setObjectName(QStringLiteral("imAboutLogo"));
  p.imAboutLogo->setFixedSize(80, 80);
  row->addWidget(p.imAboutLogo, 0, Qt::AlignTop);
  auto* column = new QVBoxLayout;
  column->setSpacing(4);
  AddTextColumn(column, p, webSite);
  AddOtherSoftware(column, p, webSite);
  column->addStretch(1);
  // The factor 1 gives the spare width to the text, while the logo keeps its 80 pixels. This call
  // also gives the column's widgets their parent.
  row->addLayout(column, 1);
  // Must follow addLayout: a widget made visible while it has no parent would open as a window of
  // its own. The donation note starts visible; a caller without a donation page has to call
  // ShowWebLinks again.
  ShowWebLinks(p, !webSite.isEmpty(), true);
  return p;
}

void ShowWebLinks(TAboutPage& page, bool webSite, bool donation) {
  page.lblAboutWebSite->setVisible(webSite);
  page.OtherSoftware->setVisible(webSite);
  page.lblDonateNote->setVisible(donation);
}

}  // namespace tarvelo
