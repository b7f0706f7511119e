/*
 * Creates the search panel's widgets with their start values and lines them up in one row. The
 * widgets are made without a parent; adding them to the layout of panSearch gives them one, so Qt
 * deletes them with the panel and TSearchPanel just points at them. No signals are connected here.
 */
#include "SearchPanel.h"

#include <QHBoxLayout>

namespace tarvelo {

namespace {

template <class T>
T* Named(T* widget, const char* name, int width) {
  widget->setObjectName(QString::fromLatin1(name));
  // At least the width of the layout; more when the font needs it.
  widget->setMinimumWidth(width);
  return widget;
}

}  // namespace

TSearchPanel BuildSearchPanel(QWidget* parent) {
  TSearchPanel p{};
  p.panSearch = new QWidget(parent);
  p.panSearch->setObjectName(QStringLiteral("panSearch"));
  // Without this a plain child widget does not paint its palette's Window colour.
  p.panSearch->setAutoFillBackground(true);
  QPalette white = p.panSearch->palette();
  white.setColor(QPalette::Window, Qt::white);
  p.panSearch->setPalette(white);
  p.panSearch->setFixedHeight(29);

  p.lblSearch = Named(new QLabel(QStringLiteral("File Search Filter:")), "lblSearch", 89);
  p.edFileSearch = Named(new QLineEdit, "edFileSearch", 140);
  p.edFileSearch->setFixedSize(140, 21);
  p.edFileSearch->setAccessibleName(QStringLiteral("Search"));
  p.lblSearch->setBuddy(p.edFileSearch);
  p.btnClear = Named(new QPushButton(QStringLiteral("Clear")), "btnClear", 41);
  p.btnClear->setFixedSize(41, 21);
  p.rbMatchFilename = Named(new QRadioButton(QStringLiteral("Match file name only")), "rbMatchFilename", 119);
  p.rbMatchPath = Named(new QRadioButton(QStringLiteral("Match entire path")), "rbMatchPath", 114);
  p.rbMatchPath->setChecked(true);
  p.lblMaxFiles = Named(new QLabel(QStringLiteral("Max files to display:")), "lblMaxFiles", 104);
  p.cbMaxFiles = Named(new QComboBox, "cbMaxFiles", 68);
  p.cbMaxFiles->setFixedHeight(21);
  // Plain digits with "ALL" first, since PrepareMaxFilesEntries gives entry 0 the value 0 and
  // reads the others with toInt.
  p.cbMaxFiles->addItems({"ALL", "100", "1000", "10000", "100000"});
  p.cbMaxFiles->setCurrentIndex(2);
  p.lblTotFiles = Named(new QLabel(QStringLiteral("Total Files:")), "lblTotFiles", 123);
  p.lblTotFiles->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  p.lblTotFiles->hide();

  // From the left at x 8: label, edit at 97, Clear at 243, the radio buttons at 294 and 419,
  // the cap at 533 / 637; the file count right-aligned 15 pixels from the right edge.
  auto* row = new QHBoxLayout(p.panSearch);
  row->setContentsMargins(8, 0, 15, 0);
  // With no spacing of its own, the row adds up from widths and gaps: 8 + 89 = 97, 97 + 140 + 6 =
  // 243, 243 + 41 + 10 = 294. A label widened by its font moves the rest to the right.
  row->setSpacing(0);
  row->addWidget(p.lblSearch);
  row->addWidget(p.edFileSearch);
  row->addSpacing(6);
  row->addWidget(p.btnClear);
  row->addSpacing(10);
  row->addWidget(p.rbMatchFilename);
  row->addSpacing(6);
  row->addWidget(p.rbMatchPath);
  row->addWidget(p.lblMaxFiles);
  row->addWidget(p.cbMaxFiles);
  row->addStretch(1);
  row->addWidget(p.lblTotFiles);
  return p;
}

}  // namespace tarvelo
