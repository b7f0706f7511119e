/*
 * Builds the scan panel at fixed pixel positions and hands back plain pointers, through which the
 * window later wires and updates the controls. Panel1 is created first because it is the parent of
 * what is placed on it, and Qt deletes child widgets with their parent. The returned struct
 * therefore owns nothing and may be copied freely. The texts set here are starting values.
 */
#include "ScanPanel.h"

#include "ElidedLabel.h"
#include "PanelLayout.h"

namespace tarvelo {

TScanPanel BuildScanPanel(QWidget* parent) {
  TScanPanel p{};
  p.Panel1 = new TGradientPanel(Qt::white, QColor::fromRgb(WindowColour), true, parent);
  p.Panel1->setObjectName(QStringLiteral("Panel1"));
  QWidget* w = p.Panel1;

  p.Label2 = PlaceLabel(w, "Label2", QStringLiteral("Select:"), 6, 10);
  p.cbDrive = Place(new QComboBox(w), "cbDrive", 45, 7, 196, 22);
  p.cbDrive->setIconSize(QSize(16, 16));
  p.btnScan = Place(new QPushButton(QStringLiteral("Scan"), w), "btnScan", 247, 6, 55, 25);
  // Cancel takes the very rectangle of Scan, so just one of the two may be visible at a time. It
  // starts hidden because nothing runs yet.
  p.btnCancel = Place(new QPushButton(QStringLiteral("Cancel"), w), "btnCancel", 247, 6, 55, 25);
  p.btnCancel->hide();
  // Errors and the live updates' notes can be longer than the line: their end gives way.
  p.lblStatus = static_cast<TElidedLabel*>(
      PlaceLabel(new TElidedLabel(QStringLiteral("Ready..."), Qt::ElideRight, w), "lblStatus", 6, 39, 300));
  // Ends at 302 (8 + 294), the right edge of the buttons above (247 + 55), 8 pixels short of
  // Bevel3 at 310.
  p.ProgressBar1 = Place(new QProgressBar(w), "ProgressBar1", 8, 58, 294, 13);
  p.ProgressBar1->setTextVisible(false);
  p.ProgressBar1->setValue(0);

  p.Bevel3 = Place(new QFrame(w), "Bevel3", 310, 0, 7, 75);
  p.Bevel3->setFrameShape(QFrame::VLine);
  p.Bevel3->setFrameShadow(QFrame::Sunken);

  const QString na = QStringLiteral("n/a");
  p.Label6 = PlaceLabel(w, "Label6", QStringLiteral("Selection:"), 317, 4);
  // Mount points are longer than drive letters: the middle gives way.
  p.lblDrive = static_cast<TElidedLabel*>(
      PlaceLabel(new TElidedLabel(na, Qt::ElideMiddle, w), "lblDrive", 432, 4, 56, true, true));
  p.lblDriveSerial = PlaceLabel(w, "lblDriveSerial", na, 497, 4, 250, false, true);
  p.Label5 = PlaceLabel(w, "Label5", QStringLiteral("Total Space:"), 317, 22);
  // The values end at 488 (382 + 106), as lblDrive does (432 + 56); the second column starts at
  // 497.
  p.lblTotalSpace = PlaceLabel(w, "lblTotalSpace", na, 382, 22, 106, true, true);
  p.Label7 = PlaceLabel(w, "Label7", QStringLiteral("Space Used:"), 317, 40);
  p.lblSpaceUsed = PlaceLabel(w, "lblSpaceUsed", na, 382, 40, 106, true, true);
  p.lblSpaceUsedPerc = PlaceLabel(w, "lblSpaceUsedPerc", na, 497, 40, 81, false, true);
  p.Label9 = PlaceLabel(w, "Label9", QStringLiteral("Space Free:"), 317, 58);
  p.lblSpaceFree = PlaceLabel(w, "lblSpaceFree", na, 382, 58, 106, true, true);
  p.lblSpaceFreePerc = PlaceLabel(w, "lblSpaceFreePerc", na, 497, 58, 81, false, true);
  return p;
}

}  // namespace tarvelo
