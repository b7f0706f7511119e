#include "ScanPanel.h"

#include "ElidedLabel.h"
#include "PanelLayout.h"

#include <QGridLayout>
#include <QHBoxLayout>

namespace tarvelo {

namespace {

constexpr int ScanPartWidth = 310;  // the source box, Scan, status line and progress bar
constexpr int SummaryRowPitch = 18;

// The summary of the selected drive beside the scan part: captions, figures right-aligned in
// the column of the widest, and the name and shares after them, which take the spare width.
void LayOutSummary(TScanPanel& p, QHBoxLayout* row) {
  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 4, 6, 0);
  grid->setHorizontalSpacing(9);
  grid->setVerticalSpacing(0);
  // Room for the usual figures, so that the columns do not move with every selection; longer
  // ones widen their column.
  const QFontMetrics bold = p.lblTotalSpace->fontMetrics();
  for (QLabel* l : {p.lblTotalSpace, p.lblSpaceUsed, p.lblSpaceFree})
    l->setMinimumWidth(bold.horizontalAdvance(QStringLiteral("8,888.8 GB")));
  for (QLabel* l : {p.lblSpaceUsedPerc, p.lblSpaceFreePerc})
    l->setMinimumWidth(bold.horizontalAdvance(QStringLiteral("(88.88%)")));
  QLabel* rows[4][3] = {{p.lblSelection, p.lblDrive, p.lblDriveSerial},
                        {p.lblTotalSpaceCaption, p.lblTotalSpace, p.lblChange},
                        {p.lblSpaceUsedCaption, p.lblSpaceUsed, p.lblSpaceUsedPerc},
                        {p.lblSpaceFreeCaption, p.lblSpaceFree, p.lblSpaceFreePerc}};
  for (int r = 0; r < 4; ++r) {
    grid->setRowMinimumHeight(r, SummaryRowPitch);
    for (int c = 0; c < 2; ++c)
      if (QLabel* l = rows[r][c]) grid->addWidget(l, r, c, Qt::AlignTop);
  }
  for (int r = 0; r < 4; ++r) {
    if (r != 2) {
      grid->addWidget(rows[r][2], r, 2, Qt::AlignTop);
      continue;
    }
    // The used space's share, and after it what of the used space the scan did not find.
    auto* used = new QHBoxLayout;
    used->setContentsMargins(0, 0, 0, 0);
    used->setSpacing(12);
    used->addWidget(rows[r][2], 0, Qt::AlignTop);
    used->addWidget(p.lblNotFound, 0, Qt::AlignTop);
    used->addStretch(1);
    grid->addLayout(used, r, 2, Qt::AlignTop);
  }
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(4, 1);
  row->addLayout(grid, 1);
}

}  // namespace

TScanPanel BuildScanPanel(QWidget* parent) {
  TScanPanel p{};
  p.panScan = new TGradientPanel(Qt::white, QColor::fromRgb(WindowColour), true, parent);
  p.panScan->setObjectName(QStringLiteral("panScan"));
  // The scan part keeps its places; the summary beside it is laid out.
  auto* scanPart = new QWidget(p.panScan);
  scanPart->setObjectName(QStringLiteral("ScanPart"));
  scanPart->setFixedWidth(ScanPartWidth);
  QWidget* w = scanPart;

  p.lblSelect = PlaceLabel(w, "lblSelect", QStringLiteral("Select:"), 6, 10);
  p.cbDrive = Place(new QComboBox(w), "cbDrive", 45, 7, 196, 22);
  p.cbDrive->setIconSize(QSize(16, 16));
  p.btnScan = Place(new QPushButton(QStringLiteral("Scan"), w), "btnScan", 247, 6, 55, 25);
  p.btnCancel = Place(new QPushButton(QStringLiteral("Cancel"), w), "btnCancel", 247, 6, 55, 25);
  p.btnCancel->hide();
  // Errors and the live updates' notes can be longer than the line: their end gives way.
  p.lblStatus = static_cast<TElidedLabel*>(
      PlaceLabel(new TElidedLabel(QStringLiteral("Ready..."), Qt::ElideRight, w), "lblStatus", 6, 39, 300));
  p.pbProgress = Place(new QProgressBar(w), "pbProgress", 8, 58, 294, 13);
  p.pbProgress->setTextVisible(false);
  p.pbProgress->setValue(0);

  p.bvlSeparator = new QFrame(p.panScan);
  p.bvlSeparator->setObjectName(QStringLiteral("bvlSeparator"));
  p.bvlSeparator->setFixedWidth(7);
  p.bvlSeparator->setFrameShape(QFrame::VLine);
  p.bvlSeparator->setFrameShadow(QFrame::Sunken);

  QWidget* s = p.panScan;
  const QString na = QStringLiteral("n/a");
  p.lblSelection = PlaceLabel(s, "lblSelection", QStringLiteral("Selection:"), 0, 0);
  // Mount points and paths can be longer than the room: their middle gives way.
  p.lblDrive = static_cast<TElidedLabel*>(
      PlaceLabel(new TElidedLabel(na, Qt::ElideMiddle, s), "lblDrive", 0, 0, -1, true, true));
  p.lblDriveSerial = static_cast<TElidedLabel*>(
      PlaceLabel(new TElidedLabel(na, Qt::ElideMiddle, s), "lblDriveSerial", 0, 0, -1, false, true));
  p.lblTotalSpaceCaption = PlaceLabel(s, "lblTotalSpaceCaption", QStringLiteral("Total Space:"), 0, 0);
  p.lblTotalSpace = PlaceLabel(s, "lblTotalSpace", na, 0, 0, -1, true, true);
  p.lblSpaceUsedCaption = PlaceLabel(s, "lblSpaceUsedCaption", QStringLiteral("Space Used:"), 0, 0);
  p.lblSpaceUsed = PlaceLabel(s, "lblSpaceUsed", na, 0, 0, -1, true, true);
  p.lblSpaceUsedPerc = PlaceLabel(s, "lblSpaceUsedPerc", na, 0, 0, -1, false, true);
  p.lblSpaceFreeCaption = PlaceLabel(s, "lblSpaceFreeCaption", QStringLiteral("Space Free:"), 0, 0);
  p.lblSpaceFree = PlaceLabel(s, "lblSpaceFree", na, 0, 0, -1, true, true);
  p.lblSpaceFreePerc = PlaceLabel(s, "lblSpaceFreePerc", na, 0, 0, -1, false, true);
  p.lblNotFound = PlaceLabel(s, "lblNotFound", QString(), 0, 0, -1, false, true);
  p.lblNotFound->hide();
  p.lblChange = static_cast<TElidedLabel*>(
      PlaceLabel(new TElidedLabel(QString(), Qt::ElideMiddle, s), "lblChange", 0, 0, -1, false, true));

  auto* row = new QHBoxLayout(p.panScan);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(scanPart);
  row->addWidget(p.bvlSeparator);
  LayOutSummary(p, row);
  return p;
}

}  // namespace tarvelo
